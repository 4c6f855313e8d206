/*
 * Writes a Netgen mesh as Gmsh 2.2 ASCII through a C FILE stream held by a unique_ptr, so the file
 * is closed when an exception is thrown. writeNetgenMeshAsGmsh emits the header, then writeNodes,
 * then writeElements. writeElements numbers elements consecutively: deduplicated segments first,
 * then surface elements, then volume elements. Point numbers are written as Netgen's 1-based
 * indices, and element node lists use the same numbers, so they refer directly to the $Nodes
 * lines.
 */
#include "NetgenMshWriter.h"

#include <mystdlib.h>
#include <meshing.hpp>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <set>
#include <stdexcept>
#include <tuple>
#include <vector>

namespace {

// Deleter for the unique_ptr, so the stream is closed when the File leaves scope.
struct FileCloser
{
    void operator()(std::FILE* file) const { std::fclose(file); }
};

using File = std::unique_ptr<std::FILE, FileCloser>;

// Netgen keeps an edge segment once per face that the edge bounds.
std::vector<std::tuple<int, int, int>> uniqueSegments(const netgen::Mesh& mesh)
{
    // The key is the ordered pair (min, max), so segments a-b and b-a count once. The first
    // occurrence's direction and edge number are the ones kept.
    std::set<std::pair<int, int>> seen;
    std::vector<std::tuple<int, int, int>> segments;
    for (int i = 1; i <= int(mesh.GetNSeg()); ++i) {
        const netgen::Segment& s = mesh.LineSegment(i);
        const int a = s[0], b = s[1];
        if (seen.emplace(std::min(a, b), std::max(a, b)).second)
            segments.emplace_back(a, b, s.edgenr);
    }
    return segments;
}

void writeNodes(std::FILE* out, const netgen::Mesh& mesh)
{
    std::fprintf(out, "$Nodes\n%d\n", int(mesh.GetNP()));
    for (int i = 1; i <= int(mesh.GetNP()); ++i) {
        const netgen::Point<3>& p = mesh.Point(i);
        // %.17g prints enough digits for a double to be read back unchanged.
        std::fprintf(out, "%d %.17g %.17g %.17g\n", i, p(0), p(1), p(2));
    }
    std::fprintf(out, "$EndNodes\n");
}

void writeElements(std::FILE* out, const netgen::Mesh& mesh)
{
    const auto segments = uniqueSegments(mesh);
    // Gmsh puts the count before the list, so it is summed beforehand, using the deduplicated
    // segment count.
    const long count = long(segments.size()) + long(mesh.GetNSE()) + long(mesh.GetNE());
    std::fprintf(out, "$Elements\n%ld\n", count);
    long number = 0;
    for (const auto& [a, b, edge] : segments)
        std::fprintf(out, "%ld 1 2 %d %d %d %d\n", ++number, edge, edge, a, b);
    for (int i = 1; i <= int(mesh.GetNSE()); ++i) {
        const netgen::Element2d& element = mesh.SurfaceElement(i);
        const int face = mesh.GetFaceDescriptor(element.GetIndex()).SurfNr() + 1;
        // Type 2 (triangle) for three points and type 3 (quadrangle) otherwise. SurfNr is shifted
        // by one so face tags start at 1.
        std::fprintf(out, "%ld %d 2 %d %d", ++number, element.GetNP() == 3 ? 2 : 3, face, face);
        for (int j = 0; j < element.GetNP(); ++j)
            std::fprintf(out, " %d", int(element[j]));
        std::fprintf(out, "\n");
    }
    for (int i = 1; i <= int(mesh.GetNE()); ++i) {
        const netgen::Element& element = mesh.VolumeElement(i);
        if (element.GetNP() != 4)
            throw std::runtime_error("volume element " + std::to_string(i) + " has " + std::to_string(element.GetNP())
                                     + " points: only tetrahedra are written");
        // Netgen's tetrahedra turn the other way round than Gmsh's.
        const int domain = element.GetIndex();
        // Writing points 1 and 2 in swapped order reverses the orientation.
        std::fprintf(out, "%ld 4 2 %d %d %d %d %d %d\n", ++number, domain, domain, int(element[0]), int(element[2]),
                     int(element[1]), int(element[3]));
    }
    std::fprintf(out, "$EndElements\n");
}

} // namespace

void writeNetgenMeshAsGmsh(const netgen::Mesh& mesh, const std::string& path)
{
    File out(std::fopen(path.c_str(), "w"));
    if (!out)
        throw std::runtime_error("cannot write " + path);
    std::fprintf(out.get(), "$MeshFormat\n2.2 0 8\n$EndMeshFormat\n");
    writeNodes(out.get(), mesh);
    writeElements(out.get(), mesh);
    // ferror reports any earlier failed write; the fclose at scope exit is not checked.
    if (std::ferror(out.get()))
        throw std::runtime_error("error writing " + path);
}
