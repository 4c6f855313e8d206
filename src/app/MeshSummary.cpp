/*
 * Gathers the counts and the worst element of a mesh and prints them as the command's closing
 * report. summarizeMesh walks the element list once. It counts elements by dimension and kind, and
 * keeps the lowest quality among the measured elements of the highest dimension seen so far.
 * printSummary formats that record together with the elapsed time and the written path. kindName
 * gives the plural names for the counts; printSummary trims the same names to the singular for the
 * worst element.
 */
#include "app/MeshSummary.h"

#include "mesh/model/Element.h"
#include "mesh/model/ElementQuality.h"
#include "mesh/model/Mesh.h"

#include <cstdio>

MeshSummary summarizeMesh(const Mesh& mesh)
{
    MeshSummary summary;
    summary.nodes = mesh.getNodeCount();
    summary.elements = mesh.getElementCount();
    // The dimension of the element currently held as worst. Starting at 0 lets the first measured
    // element of a higher dimension take the place.
    int measuredDimension = 0;
    for (const auto& element : mesh.elementList()) {
        // std::map's operator[] creates a missing entry at zero, so counting needs no lookup
        // first.
        ++summary.countsByDimension[element->getDimension()][element->getType()];
        const auto quality = elementQuality(*element);
        if (!quality || element->getDimension() < measuredDimension)
            continue;
        // Triangles count only while no tetrahedron has been measured: in a
        // volume mesh the boundary triangles say little of its quality.
        if (element->getDimension() > measuredDimension || *quality < *summary.worstQuality) {
            summary.worstQuality = *quality;
            summary.worstElementId = element->getId();
            summary.worstElementType = element->getType();
            measuredDimension = element->getDimension();
        }
    }
    return summary;
}

std::string kindName(ElementTypes type)
{
    switch (type) {
    case LINE:
        return "lines";
    case TRI:
        return "triangles";
    case QUAD:
        return "quadrilaterals";
    case TETRA:
        return "tetrahedra";
    case HEXA:
        return "hexahedra";
    case PRISM:
        return "prisms";
    case PYRA:
        return "pyramids";
    case LINE2:
        return "second-order lines";
    case TRI2:
        return "second-order triangles";
    case TETRA2:
        return "second-order tetrahedra";
    }
    // Types not listed fall out of the switch and are named by their number.
    return "elements of type " + std::to_string(static_cast<int>(type));
}

void printSummary(std::ostream& out, const MeshSummary& summary, double seconds, const std::string& writtenPath)
{
    out << "Mesh: " << summary.nodes << " nodes, " << summary.elements << " elements\n";
    // Maps iterate in key order, so dimensions print in ascending order and kinds in the order of
    // their enum values.
    for (const auto& [dimension, counts] : summary.countsByDimension) {
        out << "  " << dimension << "D:";
        const char* separator = " ";
        for (const auto& [type, count] : counts) {
            out << separator << count << ' ' << kindName(type);
            separator = ", ";
        }
        out << '\n';
    }
    if (summary.worstQuality) {
        std::string singular = kindName(summary.worstElementType);
        // The two tetrahedra names get their own singular. Other names drop their last letter, so
        // "triangles" becomes "triangle".
        singular = singular == "tetrahedra" ? "tetrahedron" : singular == "second-order tetrahedra"
                                                                  ? "second-order tetrahedron"
                                                                  : singular.substr(0, singular.size() - 1);
        char quality[32];
        // Three decimals: a quality of 0.41237 prints as 0.412.
        std::snprintf(quality, sizeof(quality), "%.3f", *summary.worstQuality);
        out << "Worst element quality: " << quality << " (" << singular << ' ' << summary.worstElementId
            << "; 1 is regular)\n";
    }
    char time[32];
    std::snprintf(time, sizeof(time), "%.1f", seconds);
    out << "Time: " << time << " s\n";
    // std::endl flushes, so the report appears at once even when the output is a pipe.
    out << "Written: " << writtenPath << std::endl;
}
