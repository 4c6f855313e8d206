#pragma once

#include "mesh/generator/MeshGenerator.h"
#include "topology/TopoEntity.h"

#include <TopoDS_Shape.hxx>

#include <memory>
#include <string>
#include <vector>

// Generators set up the way the meshing scenarios set them up, small enough
// for unit tests.
namespace generatorFixtures {

// The box of the box scenario (32 x 55 x 12 on z = 0).
TopoDS_Shape box();

// A generator on the shape with every solid ("Solid_"), edge ("Edge_") and
// face ("Face_") registered, numbered in explorer order, and a default record
// with the given sizes.
std::unique_ptr<MeshGenerator> registeredGenerator(const TopoDS_Shape& shape, double maxh, double minh);

// The registered entity of that name; fails the test when there is none.
std::shared_ptr<TopoEntity> entityNamed(const MeshGenerator& generator, const std::string& name);

// Names of the elements' entities, one per element of the given dimension.
std::vector<std::string> entityNamesOf(const Mesh& mesh, int dimension);

} // namespace generatorFixtures
