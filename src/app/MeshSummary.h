#pragma once

#include "mesh/model/ElementTypes.h"

#include <cstdint>
#include <map>
#include <optional>
#include <ostream>
#include <string>

class Mesh;

// The one summary the command prints at the end.
struct MeshSummary
{
    std::uint64_t nodes = 0;
    std::uint64_t elements = 0;
    // dimension -> element kind -> count
    std::map<int, std::map<ElementTypes, std::uint64_t>> countsByDimension;
    // The lowest elementQuality of the mesh's triangles and tetrahedra (of
    // the highest dimension that has a measure), with the element it belongs
    // to; none when no element has a measure.
    std::optional<double> worstQuality;
    int worstElementId = 0;
    ElementTypes worstElementType = TRI;
};

MeshSummary summarizeMesh(const Mesh& mesh);

// Plural name of a kind: "lines", "triangles", "tetrahedra", ...
std::string kindName(ElementTypes type);

// Writes:
//   Mesh: <n> nodes, <m> elements
//     1D: <count> <kind>[, <count> <kind>...]
//     2D: ...
//   Worst element quality: <q> (<kind> <id>; 1 is regular)
//   Time: <t> s
//   Written: <path>
void printSummary(std::ostream& out, const MeshSummary& summary, double seconds, const std::string& writtenPath);
