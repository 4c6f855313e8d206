/*
 * Gives writers the entity id each written element needs, refusing an element that has no entity.
 */
#include "mesh/io/Mesh_IO.h"

#include "mesh/model/Element.h"
#include "mesh/model/MeshEntity.h"
#include "tavin_exception.h"

int Mesh_IO::entityIdOf(const Element& element)
{
    auto entity = element.getEntity();
    if (!entity)
        throw tavin_exception("Element " + std::to_string(element.getId()) + " has no entity mesh");
    return entity->getId();
}
