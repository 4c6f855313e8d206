#pragma once

#include "mesh/model/Mesh.h"

#include <array>
#include <vector>

// Volumes of tetrahedra, pyramids and prisms in Gmsh's corner order, each by
// its own formula, for checking layered meshes.
namespace volumes {

using Corner = std::array<double, 3>;

// The element's volume: a tetrahedron's determinant; a pyramid's mean of
// the two ways to cut its (possibly warped) base; a prism's Jacobian
// integrated exactly over the reference wedge. Negative for an element
// turned inside out.
double elementVolume(const std::vector<Corner>& corners);

// Positive when the element is valid at every corner: the Jacobian at each
// corner of a prism, each corner's tetrahedron of a pyramid (base corner,
// its two base neighbours, apex), the tetrahedron itself, all above 1e-12 of
// the element's size cubed.
bool isPositive(const std::vector<Corner>& corners);

std::vector<Corner> cornersOf(const Element& element);

// Over all volume elements of the mesh.
struct VolumeReport
{
    long tetrahedra = 0, pyramids = 0, prisms = 0;
    long notPositive = 0;
    double volume = 0;
};
VolumeReport inspectVolumes(const Mesh& mesh);

} // namespace volumes
