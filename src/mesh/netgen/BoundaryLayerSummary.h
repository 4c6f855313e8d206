#pragma once

// What growing three-dimensional boundary layers did, for the caller to
// report. No Netgen here.

#include <string>

struct BoundaryLayerSummary
{
    int requestedLayers = 0;
    double requestedStack = 0;
    // Surface points that grew a stack, and those of them whose stack is
    // lower than requested (fewer or thinner layers, or none where a wall
    // ends the layers).
    int growingPoints = 0;
    int compressedPoints = 0;
    // The lowest stack that was grown.
    double thinnestStack = 0;
    int prisms = 0;
    int pyramids = 0;
    int tetrahedra = 0;
};

// "Boundary layers compressed to fit at N of M surface points (thinnest
// stack X of the requested Y)"; empty when nothing was compressed.
std::string compressionWarning(const BoundaryLayerSummary& summary);
