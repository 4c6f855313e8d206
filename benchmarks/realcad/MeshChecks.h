#pragma once

#include "MshText.h"

// The checks that the real-CAD benchmark makes of every mesh, whichever
// mesher wrote it. They look at element corners only.

// How the faces (edges) of the elements of one dimension are shared.
struct SharingTally
{
    long overshared = 0;   // used by more than two elements
    long once = 0;         // used by one element: on the mesh's boundary
    long unmatched = 0;    // used once and no element of the dimension below (counted when the file has any)
};

// Volume meshes (any element of dimension 3). Element faces are compared by
// their sorted corner numbers, so that two elements meet conformingly exactly
// when they name the same nodes.
struct VolumeFindings
{
    long volumeElements = 0;
    long surfaceElements = 0;
    SharingTally faces;       // of the volume elements, matched against the surface elements
    long stray = 0;           // surface elements that are no face of a volume element
    long inverted = 0;        // volume elements of volume <= 0 (prisms, pyramids, hexahedra split into tetrahedra)
    double volume = 0;        // sum of the element volumes

    // No face of more than two elements, every boundary face matched by a
    // surface element and every surface element a face of the volume mesh,
    // when the file has surface elements (else the first condition alone).
    bool conforming() const { return faces.overshared == 0 && faces.unmatched == 0 && stray == 0; }
};

VolumeFindings checkVolumeMesh(const MshMesh& mesh);

// Surface meshes (elements of dimension 2 at most). Element edges are
// compared by their sorted corner numbers.
struct SurfaceFindings
{
    long surfaceElements = 0;
    long lineElements = 0;
    SharingTally edges;    // of the surface elements, matched against the line elements

    // No edge of more than two elements, and every open edge on a model edge
    // (a line element) when the file has line elements.
    bool conforming() const { return edges.overshared == 0 && edges.unmatched == 0; }
};

SurfaceFindings checkSurfaceMesh(const MshMesh& mesh);

// True when the mesh has an element of dimension 3.
bool hasVolumeElements(const MshMesh& mesh);

// Diagonal of the nodes' bounding box: shows a mesh written in another unit.
double nodeDiagonal(const MshMesh& mesh);
