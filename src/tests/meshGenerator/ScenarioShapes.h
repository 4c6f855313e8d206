#pragma once

#include <TopoDS_Face.hxx>
#include <TopoDS_Shape.hxx>

#include <string>

// The shapes the meshing scenarios mesh.

// A planar face in z = 0: a 50 x 30 rectangle centred on the origin with two
// slots (5 wide, 12 deep) cut into its lower side, separated by a tongue 7
// wide centred on x = 0; one wire of twelve straight edges.
TopoDS_Face makeTestProfile();

// A box between (-a/2, -b/2, 0) and (a/2, b/2, c): centred on the z axis,
// standing on z = 0.
TopoDS_Shape makeTestBox(double a, double b, double c);

// A sphere of radius 20 around the origin.
TopoDS_Shape makeTestSphere();

// The single shape of all transferred roots of a STEP file, its cached
// triangulations removed. A missing or unreadable file gives an empty shape,
// which the mesh generator refuses.
TopoDS_Shape readScenarioStep(const std::string& path);
