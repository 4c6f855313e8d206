#pragma once

#include <TopoDS_Shape.hxx>

// Meshing by Netgen's own complete OCC pipeline (edges, faces and volume in
// one call, Netgen's default parameters apart from the sizes): the reference
// that our own pipeline is measured against.

struct NetgenReferenceResult
{
    int status = -1;            // OCCGenerateMesh's return value, 0 on success
    double seconds = 0;         // wall time of the meshing call alone
    int points = 0;
    int segments = 0;           // edge segments
    int surfaceElements = 0;
    int volumeElements = 0;

    int elements() const { return segments + surfaceElements + volumeElements; }
};

// Meshes the shape with maxh and minh as the only non-default parameters.
NetgenReferenceResult meshWithNetgen(const TopoDS_Shape& shape, double maxh, double minh);

// Stops Netgen's progress messages on standard output, so that the figures
// are readable (process-wide).
void silenceNetgenMessages();
