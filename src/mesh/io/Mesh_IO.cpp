#include "mesh/Mesh_IO.h"

#include "mesh/Element.h"
#include "mesh/MeshEntity.h"
#include "tavin_exception.h"

int Mesh_IO::entityIdOf(const Element& element)
{
    auto entity = element.getEntity();
    if (!entity)
        throw tavin_exception("Element " + std::to_string(element.getId()) + " has no entity mesh");
    return entity->getId();
}
