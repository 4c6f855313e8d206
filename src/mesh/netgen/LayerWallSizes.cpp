/*
 * Caps Netgen's local mesh size over a curved face by sampling its principal curvatures on a grid
 * over its UV bounds. The grid is walked twice. The first pass, at coarse spacing, only lowers
 * `finest`, the smallest size any sample asks for. The second pass uses a spacing derived from
 * that size and writes each sample's size into the tree.
 */
#include "mesh/netgen/LayerWallSizes.h"

#include <BRepAdaptor_Surface.hxx>
#include <BRepBndLib.hxx>
#include <BRepTools.hxx>
#include <BRepTopAdaptor_FClass2d.hxx>
#include <BRepLProp_SLProps.hxx>
#include <Bnd_Box.hxx>
#include <TopoDS_Face.hxx>

#include <algorithm>
#include <cmath>

namespace {

constexpr int kMostSamples = 200;

double diagonalOf(const TopoDS_Face& face)
{
    Bnd_Box box;
    BRepBndLib::Add(face, box);
    if (box.IsVoid())
        return 0;
    return std::sqrt(box.SquareExtent());
}

} // namespace

void restrictSizesToFollowWall(netgen::Mesh& mesh, const TopoDS_Face& face, double deviation, double minh)
{
    // Zero, negative and NaN deviations all fail this test and restrict nothing.
    if (!(deviation > 0))
        return;
    const BRepAdaptor_Surface surface(face);
    if (surface.GetType() == GeomAbs_Plane)
        return;
    double u0, u1, v0, v1;
    BRepTools::UVBounds(face, u0, u1, v0, v1);
    BRepTopAdaptor_FClass2d inside(face, 1e-9);
    BRepLProp_SLProps properties(surface, 2, 1e-9);
    // The finest size the deviation could ask for on this face decides the
    // sampling: a first pass at coarse spacing finds the sharpest bend.
    const double diagonal = diagonalOf(face);
    double finest = diagonal;
    for (int pass = 0; pass < 2; ++pass) {
        // Intervals per direction. In pass 0 finest equals the diagonal, so ceil(2) + 1 = 3,
        // raised to 8. If pass 0 found finest = 0.5 on a face of diagonal 10, pass 1 takes
        // ceil(40) + 1 = 41. The 1e-300 floor keeps a zero size from dividing by zero.
        const int samples = std::clamp(int(std::ceil(2 * diagonal / std::max(finest, 1e-300))) + 1, 8, kMostSamples);
        for (int i = 0; i <= samples; ++i)
            for (int j = 0; j <= samples; ++j) {
                const double u = u0 + (u1 - u0) * i / samples, v = v0 + (v1 - v0) * j / samples;
                // Only parameters outside the trimmed face are skipped; points on its boundary are
                // still sampled.
                if (inside.Perform(gp_Pnt2d(u, v)) == TopAbs_OUT)
                    continue;
                properties.SetParameters(u, v);
                if (!properties.IsCurvatureDefined())
                    continue;
                const double bend = std::max(std::abs(properties.MaxCurvature()), std::abs(properties.MinCurvature()));
                if (!(bend > 0))
                    continue;
                // Example: deviation 0.01 at curvature 1 (radius 1) gives sqrt(0.08) ≈ 0.28,
                // raised to minh if that is larger.
                const double h = std::max(minh, std::sqrt(8 * deviation / bend));
                finest = std::min(finest, h);
                if (pass == 1) {
                    const gp_Pnt p = properties.Value();
                    mesh.RestrictLocalH(netgen::Point<3>(p.X(), p.Y(), p.Z()), h);
                }
            }
    }
}
