#pragma once

// Surface sizes for walls that grow boundary layers. Only for .cpp files of
// src/mesh (includes Netgen).

#include <mystdlib.h>
#include <meshing.hpp>

class TopoDS_Face;

// Restricts the mesh's local-size tree over a curved face so that its
// triangles, chords of the face, stay within `deviation` of it: a triangle
// of size h on a surface of curvature radius R bulges by about h^2 / (8 R)
// below it, so h is held to sqrt(8 R deviation), never below `minh`. Flat
// faces and places where that is no finer than the tree already asks for
// are left alone. The face is sampled on a grid of its parameters, about two
// samples per allowed size, at most 200 each way.
void restrictSizesToFollowWall(netgen::Mesh& mesh, const TopoDS_Face& face, double deviation, double minh);
