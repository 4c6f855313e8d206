/*
 * Decides whether a shape needs gluing or sewing before meshing and, if so, rebuilds it as a
 * compound. piecesOf splits the shape into distinct solids, faces outside them and non-degenerated
 * edges outside faces. anyTouch and hasFreeEdges then judge from those pieces whether gluing or
 * sewing could change anything. glued and sewn do that work, and on failure fall back to
 * compoundOf with a logged warning. prepareForMeshing ties these together and returns the input
 * untouched when neither step is needed.
 */
#include "topology/ShapeAlgorithms/ShapePreparation.h"

#include "topology/ShapeAlgorithms/ShapeFusion.h"
#include "topology/ShapeAlgorithms/OcctFailure.h"
#include "topology/ShapeAlgorithms/ShapeMeasures.h"
#include "topology/ShapeAlgorithms/ShapeQueries.h"

#include <BRepBndLib.hxx>
#include <BRepBuilderAPI_Sewing.hxx>
#include <BRep_Builder.hxx>
#include <Bnd_Box.hxx>
#include <Standard_Failure.hxx>
#include <TopExp.hxx>
#include <TopExp_Explorer.hxx>
#include <TopTools_IndexedDataMapOfShapeListOfShape.hxx>
#include <TopTools_IndexedMapOfShape.hxx>
#include <TopTools_ListOfShape.hxx>
#include <TopoDS_Compound.hxx>
#include <easylogging++.h>

#include <exception>
#include <string>
#include <vector>

namespace {

// Sewing tolerance as a fraction of the bounding-box diagonal: a diagonal of 100 gives a tolerance
// of 0.001.
constexpr double relativeSewingTolerance = 1e-5;

// The distinct solids, the faces outside them and the edges outside faces.
struct Pieces
{
    // Indexed maps hold each sub-shape once, however many ancestors share it, and are iterated
    // from 1 to Extent().
    TopTools_IndexedMapOfShape solids;
    TopTools_IndexedMapOfShape looseFaces;
    TopTools_IndexedMapOfShape looseEdges;
};

Pieces piecesOf(const TopoDS_Shape& shape)
{
    Pieces pieces;
    TopExp::MapShapes(shape, TopAbs_SOLID, pieces.solids);
    // facesOfSolids and edgesOfFaces accumulate over all iterations and serve only for membership
    // tests.
    TopTools_IndexedMapOfShape facesOfSolids, allFaces, edgesOfFaces, allEdges;
    for (int i = 1; i <= pieces.solids.Extent(); ++i)
        TopExp::MapShapes(pieces.solids(i), TopAbs_FACE, facesOfSolids);
    TopExp::MapShapes(shape, TopAbs_FACE, allFaces);
    for (int i = 1; i <= allFaces.Extent(); ++i) {
        // A face is loose when no solid holds it; its edges still go into edgesOfFaces, so the
        // edges of a loose face never become loose edges.
        if (!facesOfSolids.Contains(allFaces(i)))
            pieces.looseFaces.Add(allFaces(i));
        TopExp::MapShapes(allFaces(i), TopAbs_EDGE, edgesOfFaces);
    }
    TopExp::MapShapes(shape, TopAbs_EDGE, allEdges);
    // Degenerated edges outside faces are left out of looseEdges, so a rebuilt compound does not
    // carry them.
    for (int i = 1; i <= allEdges.Extent(); ++i)
        if (!edgesOfFaces.Contains(allEdges(i)) && !isDegeneratedEdge(allEdges(i)))
            pieces.looseEdges.Add(allEdges(i));
    return pieces;
}

Bnd_Box boxOf(const TopoDS_Shape& shape)
{
    Bnd_Box box;
    // The box comes from the geometry, not from a triangulation; it can be larger than the shape,
    // so meeting boxes only suggest contact.
    BRepBndLib::Add(shape, box, Standard_False);
    return box;
}

// True when the bounding boxes of some two solids meet: only then can two
// of them share a face.
bool anyTouch(const TopTools_IndexedMapOfShape& solids)
{
    std::vector<Bnd_Box> boxes;
    for (int i = 1; i <= solids.Extent(); ++i)
        boxes.push_back(boxOf(solids(i)));
    // Every pair is tested, quadratic in the number of solids, and the first pair whose boxes
    // overlap or merely touch ends the search.
    for (std::size_t i = 0; i < boxes.size(); ++i)
        for (std::size_t j = i + 1; j < boxes.size(); ++j)
            if (!boxes[i].IsOut(boxes[j]))
                return true;
    return false;
}

// True when there are several faces and an edge of them bounds only one,
// and another edge too: two free edges might lie on each other.
bool hasFreeEdges(const TopTools_IndexedMapOfShape& faces)
{
    // With fewer than two faces there is nothing to sew a face to.
    if (faces.Extent() < 2)
        return false;
    // Maps each edge to the loose faces that contain it; an edge with a single face in its list is
    // free.
    TopTools_IndexedDataMapOfShapeListOfShape facesOfEdges;
    for (int i = 1; i <= faces.Extent(); ++i)
        TopExp::MapShapesAndAncestors(faces(i), TopAbs_EDGE, TopAbs_FACE, facesOfEdges);
    // Example: two separate squares have eight free edges, so they are sewn; one free edge alone
    // is not enough, since sewing joins free edges in pairs.
    int free = 0;
    for (int i = 1; i <= facesOfEdges.Extent(); ++i)
        if (facesOfEdges(i).Extent() == 1 && !isDegeneratedEdge(facesOfEdges.FindKey(i)))
            ++free;
    return free > 1;
}

void addAll(BRep_Builder& builder, TopoDS_Compound& compound, const TopTools_IndexedMapOfShape& shapes)
{
    for (int i = 1; i <= shapes.Extent(); ++i)
        builder.Add(compound, shapes(i));
}

// The pieces, apart, as one compound.
TopoDS_Shape compoundOf(const TopTools_IndexedMapOfShape& shapes)
{
    BRep_Builder builder;
    TopoDS_Compound compound;
    builder.MakeCompound(compound);
    addAll(builder, compound, shapes);
    return compound;
}

// The solids glued, or as they were when gluing fails.
TopoDS_Shape glued(const TopTools_IndexedMapOfShape& solids)
{
    // Each solid is an argument of its own, so glueShapes never fuses two solids into one.
    TopTools_ListOfShape arguments;
    for (int i = 1; i <= solids.Extent(); ++i)
        arguments.Append(solids(i));
    try {
        // glueShapes may throw an OCCT failure or a standard exception; both are logged and end in
        // the unglued compound below.
        return glueShapes(arguments);
    } catch (const Standard_Failure& failure) {
        LOG(WARNING) << "The touching solids could not be glued (" << describeOcctFailure(failure)
                     << "); they are meshed apart";
    } catch (const std::exception& error) {
        LOG(WARNING) << "The touching solids could not be glued (" << error.what() << "); they are meshed apart";
    }
    // Reached only after a caught failure.
    return compoundOf(solids);
}

// The faces sewn, or as they were when sewing fails.
TopoDS_Shape sewn(const TopTools_IndexedMapOfShape& faces, double tolerance)
{
    try {
        // The tolerance is absolute here; the caller derives it from the diagonal.
        BRepBuilderAPI_Sewing sewing(tolerance);
        for (int i = 1; i <= faces.Extent(); ++i)
            sewing.Add(faces(i));
        sewing.Perform();
        // An empty result counts as failure; a non-empty one is returned even if sewing joined
        // nothing.
        const TopoDS_Shape result = sewing.SewedShape();
        if (!result.IsNull())
            return result;
        LOG(WARNING) << "Sewing the faces gave nothing; they are meshed apart";
    } catch (const Standard_Failure& failure) {
        LOG(WARNING) << "The faces could not be sewn (" << describeOcctFailure(failure) << "); they are meshed apart";
    }
    return compoundOf(faces);
}

} // namespace

TopoDS_Shape prepareForMeshing(const TopoDS_Shape& shape)
{
    // A null shape is returned as given, before any pieces are computed.
    if (shape.IsNull())
        return shape;
    const Pieces pieces = piecesOf(shape);
    // The && skips the box pass when there are fewer than two solids.
    const bool glue = pieces.solids.Extent() > 1 && anyTouch(pieces.solids);
    const bool sew = hasFreeEdges(pieces.looseFaces);
    // The caller then gets the very shape it passed, with its original structure and any
    // degenerated loose edges, not a rebuilt compound.
    if (!glue && !sew)
        return shape;

    BRep_Builder builder;
    TopoDS_Compound prepared;
    builder.MakeCompound(prepared);
    // Pieces that need no work are added one by one, so the result is a flat compound of glued or
    // separate solids, sewn or separate faces and loose edges.
    if (glue)
        builder.Add(prepared, glued(pieces.solids));
    else
        addAll(builder, prepared, pieces.solids);
    if (sew)
        builder.Add(prepared, sewn(pieces.looseFaces, relativeSewingTolerance * getBoundingBoxDiagonal(shape)));
    else
        addAll(builder, prepared, pieces.looseFaces);
    // Loose edges are added as they are; nothing joins them to faces or to each other.
    addAll(builder, prepared, pieces.looseEdges);
    return prepared;
}
