/*
 * Checks an imported shape with BRepCheck_Analyzer and heals a deep copy when the check fails.
 * pre_process_cad is the entry point and hands the copy to repairInvalid. repairInvalid tries
 * ShapeFix_Shape, ShapeFix_Wireframe, removal of degenerated edges and ShapeFix_Shape again,
 * checking validity after each and returning at the first valid result. Each helper wraps one OCCT
 * tool and returns that tool's resulting shape.
 */
#include "ShapeRepair.h"

#include "tavin_exception.h"

#include <easylogging++.h>

#include <BRepBuilderAPI_Copy.hxx>
#include <BRepCheck_Analyzer.hxx>
#include <BRepTools_ReShape.hxx>
#include <BRep_Tool.hxx>
#include <ShapeFix_Shape.hxx>
#include <ShapeFix_Wireframe.hxx>
#include <TopExp_Explorer.hxx>
#include <TopoDS.hxx>

#include <iostream>
#include <vector>

namespace {

bool isValid(const TopoDS_Shape& shape)
{
    // The check includes geometric controls, not only topology.
    BRepCheck_Analyzer analyzer(shape, Standard_True, Standard_False);
    return analyzer.IsValid();
}

TopoDS_Shape fix_basic(const TopoDS_Shape& shape)
{
    Handle(ShapeFix_Shape) fixer = new ShapeFix_Shape(shape);
    fixer->Perform();
    return fixer->Shape();
}

TopoDS_Shape fix_basic_wireframe(const TopoDS_Shape& shape)
{
    Handle(ShapeFix_Wireframe) fixer = new ShapeFix_Wireframe(shape);
    // Small edges are merged before wire gaps are closed.
    fixer->FixSmallEdges();
    fixer->FixWireGaps();
    return fixer->Shape();
}

std::vector<TopoDS_Edge> degeneratedEdges(const TopoDS_Shape& shape)
{
    std::vector<TopoDS_Edge> edges;
    for (TopExp_Explorer explorer(shape, TopAbs_EDGE); explorer.More(); explorer.Next()) {
        const TopoDS_Edge& edge = TopoDS::Edge(explorer.Current());
        if (BRep_Tool::Degenerated(edge))
            edges.push_back(edge);
    }
    return edges;
}

TopoDS_Shape removeEdges(const TopoDS_Shape& shape, const std::vector<TopoDS_Edge>& edges)
{
    // Removals are collected and applied in one pass; TopAbs_SHAPE lets them act at every level of
    // the shape.
    Handle(BRepTools_ReShape) reshape = new BRepTools_ReShape();
    for (const TopoDS_Edge& edge : edges)
        reshape->Remove(edge);
    return reshape->Apply(shape, TopAbs_SHAPE);
}

TopoDS_Shape repairInvalid(TopoDS_Shape working)
{
    working = fix_basic(working);
    if (isValid(working)) {
        LOG(INFO) << "pre_process_cad: Shape after fix_basic is valid";
        return working;
    }
    LOG(INFO) << "pre_process_cad: resultShape after fix_basic is not valid";
    working = fix_basic_wireframe(working);
    if (isValid(working)) {
        LOG(INFO) << "pre_process_cad: Shape after fix_basic_wireframe is valid";
        return working;
    }
    LOG(INFO) << "pre_process_cad: Shape after ShapeFix_Wireframe is not valid";
    std::vector<TopoDS_Edge> degenerated = degeneratedEdges(working);
    // With no degenerated edges the shape stays as it is, and the check below gives the same
    // invalid result again.
    if (!degenerated.empty())
        working = removeEdges(working, degenerated);
    if (isValid(working)) {
        LOG(INFO) << "pre_process_cad: Shape after removing degenerated_edges is valid";
        return working;
    }
    LOG(INFO) << "pre_process_cad: Shape after removing degenerated_edges is invalid";
    // The last ShapeFix_Shape result is returned whether it is valid or not.
    working = fix_basic(working);
    if (isValid(working))
        LOG(INFO) << "pre_process_cad: Shape after fix_basic is valid";
    else
        LOG(INFO) << "pre_process_cad: resultShape after fix_basic is not valid, no further modifications will be done";
    return working;
}

} // namespace

namespace ShapeRepair {

TopoDS_Shape pre_process_cad(TopoDS_Shape shape)
{
    if (shape.IsNull())
        throw tavin_exception("pre_process_cad: an empty shape cannot be checked or repaired");
    // A valid input is returned as the same shape, without a copy.
    if (isValid(shape)) {
        LOG(INFO) << "pre_process_cad: Shape is valid, it will not be modified";
        return shape;
    }
    std::cout << "Some issues have been detected for the imported geometry. See log for details" << std::endl;
    LOG(INFO) << "pre_process_cad: Shape is invalid, beginning repair";
    // The healing tools adjust tolerances of the sub-shapes they are given in
    // place; working on a deep copy keeps the caller's shape untouched.
    return repairInvalid(BRepBuilderAPI_Copy(shape, Standard_True, Standard_False).Shape());
}

} // namespace ShapeRepair
