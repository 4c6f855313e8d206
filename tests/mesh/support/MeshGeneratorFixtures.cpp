/*
 * Builds small meshing setups for tests: a box shape, and a generator with its solids, edges and
 * faces registered under name prefixes plus a default size record. Its lookups turn registered
 * entities and mesh elements back into names for assertions, so entityNamed only finds what
 * registeredGenerator registered.
 */
#include "MeshGeneratorFixtures.h"

#include "ScenarioShapes.h"
#include "ScenarioSupport.h"

#include "mesh/model/Mesh.h"
#include "topology/MeshParameters.h"

#include <gtest/gtest.h>

namespace generatorFixtures {

TopoDS_Shape box()
{
    return makeTestBox(32, 55, 12);
}

std::unique_ptr<MeshGenerator> registeredGenerator(const TopoDS_Shape& shape, double maxh, double minh)
{
    auto generator = std::make_unique<MeshGenerator>(shape);
    registerSubShapes(*generator, shape, TopAbs_SOLID, {"Solid_"});
    registerSubShapes(*generator, shape, TopAbs_EDGE, {"Edge_"});
    registerSubShapes(*generator, shape, TopAbs_FACE, {"Face_"});
    auto parameters = std::make_shared<MeshParameters>();
    parameters->setMaxH(maxh);
    parameters->setMinH(minh);
    generator->setDefaultParameters(parameters);
    return generator;
}

std::shared_ptr<TopoEntity> entityNamed(const MeshGenerator& generator, const std::string& name)
{
    for (const auto& entity : generator.getEntities())
        if (entity->getName() == name)
            return entity;
    // ADD_FAILURE is non-fatal, so the test goes on and the caller receives nullptr, which it has
    // to check before use.
    ADD_FAILURE() << "no entity named " << name;
    return nullptr;
}

std::vector<std::string> entityNamesOf(const Mesh& mesh, int dimension)
{
    std::vector<std::string> names;
    for (const auto& element : mesh.elementList())
        if (element->getDimension() == dimension)
            names.push_back(element->getEntity()->getName());
    return names;
}

} // namespace generatorFixtures
