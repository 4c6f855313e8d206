/*
 * Computes face normals, scaled copies and the axial volume of planar faces. getAxialVolume walks
 * a shape's faces, filters them through isAxialFace and sums revolvedVolume of those that pass;
 * both the filter and getFaceNormal take the normal from the underlying surface at parameters (0,
 * 0).
 */
#include "topology/ShapeAlgorithms/ShapeGeometry.h"

#include "tavin_exception.h"

#include <BOPTools_AlgoTools3D.hxx>
#include <BRepBuilderAPI_Transform.hxx>
#include <BRepGProp.hxx>
#include <BRepPrimAPI_MakeRevol.hxx>
#include <BRep_Tool.hxx>
#include <GProp_GProps.hxx>
#include <GeomLib_IsPlanarSurface.hxx>
#include <Geom_Surface.hxx>
#include <Standard_Failure.hxx>
#include <TopExp_Explorer.hxx>
#include <TopoDS.hxx>
#include <easylogging++.h>
#include <gp_Ax1.hxx>
#include <gp_Trsf.hxx>

namespace {

constexpr double planarityTolerance = 1e-7;
constexpr double axialAngleTolerance = 0.05;

gp_Dir surfaceNormalAtOrigin(const Handle(Geom_Surface)& surface)
{
    // Starts as +z, which is what a null surface returns.
    gp_Dir normal(0.0, 0.0, 1.0);
    if (!surface.IsNull())
        BOPTools_AlgoTools3D::GetNormalToSurface(surface, 0.0, 0.0, normal);
    return normal;
}

bool isAxialFace(const TopoDS_Face& face, double centreZ)
{
    Handle(Geom_Surface) surface = BRep_Tool::Surface(face);
    if (surface.IsNull())
        return false;
    bool planar = GeomLib_IsPlanarSurface(surface, planarityTolerance).IsPlanar();
    gp_Dir normal = surfaceNormalAtOrigin(surface);
    gp_Dir z(0.0, 0.0, 1.0);
    // Either sense of z is accepted, within 0.05 rad.
    bool alongZ = normal.IsEqual(z, axialAngleTolerance) || normal.IsOpposite(z, axialAngleTolerance);
    // centreZ is compared with zero exactly, so a centre at z = 1e-12 makes every face non-axial.
    return planar && centreZ == 0.0 && alongZ;
}

double revolvedVolume(const TopoDS_Face& face)
{
    gp_Ax1 axis(gp_Pnt(0.0, 0.0, 0.0), gp_Dir(0.0, 1.0, 0.0));
    // No angle is given, so the face is swept a full turn about the y axis through the origin.
    BRepPrimAPI_MakeRevol revolution(face, axis, Standard_False);
    GProp_GProps properties;
    // The mass of volume properties is the volume; open results are not excluded.
    BRepGProp::VolumeProperties(revolution.Shape(), properties, Standard_False, Standard_False, Standard_False);
    return properties.Mass();
}

} // namespace

gp_Dir getFaceNormal(const TopoDS_Shape& shape)
{
    if (shape.IsNull() || shape.ShapeType() != TopAbs_FACE)
        throw tavin_exception("Face normal requested for shape that is not face");
    return surfaceNormalAtOrigin(BRep_Tool::Surface(TopoDS::Face(shape)));
}

TopoDS_Shape scaleShape(const TopoDS_Shape& shape, double factor)
{
    if (shape.IsNull())
        throw tavin_exception("Empty shape passed to scaleShape()");
    gp_Trsf scaling;
    scaling.SetScale(gp_Pnt(0.0, 0.0, 0.0), factor);
    // A scale cannot be held in a location, so the transform builds new geometry; for example a
    // factor of 0.001 turns millimetre coordinates into metres.
    return BRepBuilderAPI_Transform(shape, scaling, Standard_False).Shape();
}

double getAxialVolume(const TopoDS_Shape* shape, const double centreZ)
{
    double sum = 0.0;
    if (shape == nullptr)
        return sum;
    for (TopExp_Explorer explorer(*shape, TopAbs_FACE); explorer.More(); explorer.Next()) {
        const TopoDS_Face& face = TopoDS::Face(explorer.Current());
        if (!isAxialFace(face, centreZ))
            continue;
        // A failing face is logged and skipped; the sum keeps the other faces.
        try {
            sum += revolvedVolume(face);
        } catch (const Standard_Failure&) {
            LOG(ERROR) << "Could not compute axial volume for shape during getShapeStatistics";
        } catch (const std::exception&) {
            LOG(ERROR) << "Could not compute axial volume for shape during getShapeStatistics";
        }
    }
    return sum;
}
