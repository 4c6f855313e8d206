/*
 * Combines lists of OCCT shapes: fuseShapes and fuseAndWriteStep run the general fuse on a copy
 * ordered by sortShapesByType, glueShapes runs it in glue mode on the shapes of a single type, and
 * getDomainShapes picks the entity shapes that make up the domain. Each builder is set
 * non-destructive, so argument shapes are not modified.
 */
#include "topology/ShapeAlgorithms/ShapeFusion.h"

#include "misc/Environment.h"
#include "tavin_exception.h"
#include "topology/ShapeAlgorithms/CadFiles.h"

#include <BOPAlgo_GlueEnum.hxx>
#include <BRepAlgoAPI_BuilderAlgo.hxx>
#include <BRep_Builder.hxx>
#include <TopoDS_Compound.hxx>

#include <algorithm>
#include <iostream>

namespace {

constexpr double glueTolerance = 1e-7;

// Works on a copy so the caller's list is neither reordered nor pruned.
TopTools_ListOfShape sorted(const TopTools_ListOfShape& shapes)
{
    TopTools_ListOfShape copy(shapes);
    sortShapesByType(copy);
    return copy;
}

TopoDS_Shape generalFuse(const TopTools_ListOfShape& arguments, bool parallel)
{
    BRepAlgoAPI_BuilderAlgo fuse;
    fuse.SetRunParallel(parallel);
    fuse.SetArguments(arguments);
    fuse.SetNonDestructive(Standard_True);
    fuse.Build();
    return fuse.Shape();
}

TopoDS_Compound emptyCompound()
{
    TopoDS_Compound compound;
    BRep_Builder().MakeCompound(compound);
    return compound;
}

} // namespace

void sortShapesByType(TopTools_ListOfShape& shapes)
{
    TopTools_ListOfShape ordered;
    // One pass per type in this order; a shape of any other type matches no pass and is dropped,
    // and null shapes are skipped.
    for (TopAbs_ShapeEnum type : {TopAbs_SOLID, TopAbs_FACE, TopAbs_EDGE, TopAbs_VERTEX}) {
        for (const TopoDS_Shape& shape : shapes) {
            if (!shape.IsNull() && shape.ShapeType() == type)
                ordered.Append(shape);
        }
    }
    shapes = ordered;
}

TopoDS_Shape fuseShapes(const TopTools_ListOfShape& shapes)
{
    // A single shape is returned unsorted, so even a compound or a null shape passes through
    // unchanged.
    if (shapes.Extent() == 1)
        return shapes.First();
    return generalFuse(sorted(shapes), true);
}

// GEOM's gluer is not available here; OCCT's general fuse in glue mode does
// the same job: each shape is an argument of its own, so coincident sub-shapes
// of different shapes are merged (within the fuzzy value) while nothing is
// intersected, and non-solids stay in the result.
TopoDS_Shape glueShapes(const TopTools_ListOfShape& shapes)
{
    if (shapes.Extent() == 1)
        return shapes.First();
    if (shapes.IsEmpty())
        return emptyCompound();
    // TopAbs_ShapeEnum orders more complex types lower (COMPOUND before SOLID before FACE before
    // VERTEX, SHAPE last), so the minimum is the most complex type present; for one solid and two
    // faces it is SOLID and the faces are left out.
    TopAbs_ShapeEnum lowest = TopAbs_SHAPE;
    for (const TopoDS_Shape& shape : shapes) {
        if (!shape.IsNull())
            lowest = std::min(lowest, shape.ShapeType());
    }
    TopTools_ListOfShape arguments;
    for (const TopoDS_Shape& shape : shapes) {
        if (!shape.IsNull() && shape.ShapeType() == lowest)
            arguments.Append(shape);
    }
    if (arguments.IsEmpty())
        return emptyCompound();
    BRepAlgoAPI_BuilderAlgo gluer;
    gluer.SetRunParallel(Standard_True);
    gluer.SetArguments(arguments);
    // Glue mode merges coincident sub-shapes of different arguments within the fuzzy value of 1e-7
    // without intersecting them.
    gluer.SetGlue(BOPAlgo_GlueShift);
    gluer.SetFuzzyValue(glueTolerance);
    gluer.SetNonDestructive(Standard_True);
    gluer.Build();
    if (gluer.HasErrors() || gluer.Shape().IsNull())
        throw tavin_exception("Could not glue shapes");
    return gluer.Shape();
}

TopTools_ListOfShape getDomainShapes(const std::vector<std::shared_ptr<TopoEntity>>& entities)
{
    // The highest kind is taken over every entity, primary or not, by its integer value; for
    // example, kinds 1, 2, 2 keep only primary entities of kind 2.
    int highest = TopoEntity::UNDEFINED;
    for (const auto& entity : entities)
        highest = std::max(highest, static_cast<int>(entity->getType()));
    // Under "VORLAXEN" the kind filter is off and every primary entity's shape is used.
    bool everyKind = getApplicationType() == "VORLAXEN";
    TopTools_ListOfShape domains;
    for (const auto& entity : entities) {
        if (entity->isPrimary() && (everyKind || entity->getType() == highest))
            domains.Append(entity->getShape());
    }
    return domains;
}

void fuseAndWriteStep(const TopTools_ListOfShape& shapes, const std::string& path)
{
    // Runs the fuse without parallelism, unlike fuseShapes.
    TopoDS_Shape fused = generalFuse(sorted(shapes), false);
    if (fused.IsNull()) {
        std::cout << "shape is null" << std::endl;
        return;
    }
    writeStepFile(fused, path);
}
