#pragma once

// Measures of one shape, filled by getShapeStatistics (ShapeMeasures.h). Only
// the fields of the shape's main type are set: the length of edges, the area
// and axial volume of faces, the volume of solids; a vertex sets only the
// centre. Everything starts at 0.
struct ShapeStatistics
{
    double maxX = 0.0, maxY = 0.0, maxZ = 0.0;
    double minX = 0.0, minY = 0.0, minZ = 0.0;
    double centreX = 0.0, centreY = 0.0, centreZ = 0.0;
    double length = 0.0;
    double area = 0.0;
    double volume = 0.0;
    double axialVolume = 0.0;
};
