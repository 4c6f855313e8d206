#pragma once

#include <TopoDS_Shape.hxx>

#include <string>

// What the asset generator reports about each shape it writes.
struct ShapeSummary
{
    bool valid = false;  // BRepCheck_Analyzer accepts the shape
    int solids = 0;      // distinct sub-shapes of each kind
    int faces = 0;
    int edges = 0;
    int degeneratedEdges = 0;  // the scenarios refuse these as entities
    double shortestEdge = 0;   // length of the shortest non-degenerated edge
    double volume = 0;
    double xMin = 0, yMin = 0, zMin = 0, xMax = 0, yMax = 0, zMax = 0;
};

// Validity, distinct sub-shape counts, volume and bounding box of the shape.
ShapeSummary summarizeShape(const TopoDS_Shape& shape);

// One line: validity, counts, shortest edge, volume and box.
std::string describeSummary(const ShapeSummary& summary);
