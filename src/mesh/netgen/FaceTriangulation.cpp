/*
 * Triangulates the shape the way Netgen's local size setup would, so that setup never meets a face
 * without a triangulation. It touches nothing when every face already has a triangulation, and
 * reports the faces still lacking one.
 */
#include "mesh/netgen/FaceTriangulation.h"

#include <BRepMesh_IncrementalMesh.hxx>
#include <BRepTools.hxx>
#include <BRep_Tool.hxx>
#include <Poly_Triangulation.hxx>
#include <TopLoc_Location.hxx>
#include <TopoDS.hxx>

namespace {

std::vector<int> facesWithoutTriangulation(const netgen::OCCGeometry& geometry)
{
    std::vector<int> missing;
    for (int k = 1; k <= geometry.fmap.Extent(); ++k) {
        TopLoc_Location location;
        if (BRep_Tool::Triangulation(TopoDS::Face(geometry.fmap(k)), location).IsNull())
            missing.push_back(k);
    }
    return missing;
}

} // namespace

std::vector<int> triangulateFacesAsNetgen(netgen::OCCGeometry& geometry)
{
    if (facesWithoutTriangulation(geometry).empty())
        return {};
    BRepTools::Clean(geometry.shape);
    // Arguments: deflection 0.01, relative, angle 0.5, not in parallel.
    BRepMesh_IncrementalMesh(geometry.shape, 0.01, true, 0.5, false);
    return facesWithoutTriangulation(geometry);
}
