/*
 * Turns the tags Gmsh elements carry into entity meshes added to the mesh, creating each at first
 * use. entityFor picks the physical or elementary group, answers from its one-entry cache, then
 * from lookUp, then from create. create keeps the tag as the entity id when that id is free;
 * otherwise it takes nextId and records the group in renumbered. groupOfId tells lookUp which
 * group each created id was made for.
 */
#include "mesh/io/GmshEntityTable.h"

#include "mesh/model/Mesh.h"

#include <algorithm>
#include <tuple>

namespace {

// Dimension 3, and any value outside 0..2, reads as Volume.
const char* kindOf(int dimension)
{
    switch (dimension) {
    case 0:
        return "Point";
    case 1:
        return "Curve";
    case 2:
        return "Surface";
    default:
        return "Volume";
    }
}

} // namespace

bool GmshEntityTable::Group::operator<(const Group& other) const
{
    // Lexicographic order on all three fields, which renumbered needs for its keys.
    return std::tie(elementary, dimension, tag) < std::tie(other.elementary, other.dimension, other.tag);
}

bool GmshEntityTable::Group::operator==(const Group& other) const
{
    return elementary == other.elementary && dimension == other.dimension && tag == other.tag;
}

GmshEntityTable::GmshEntityTable(Mesh& mesh) : mesh(mesh)
{
    // Starts new ids above every entity the mesh already holds, so created entities never take one
    // of their ids.
    for (const auto& entity : mesh.entityList())
        nextId = std::max(nextId, entity->getId() + 1);
}

void GmshEntityTable::addNamed(int dimension, int tag, const std::string& name)
{
    create(Group{false, dimension, tag}, name);
}

std::shared_ptr<MeshEntity> GmshEntityTable::entityFor(int dimension, int physical, int elementary)
{
    // Gmsh's elementary tags start at 1; this module writes the entity id in
    // both tags, 0 included.
    Group group = (physical == 0 && elementary > 0) ? Group{true, dimension, elementary}
                                                    : Group{false, dimension, physical};
    // Consecutive elements of the same group reuse the previous answer without a map lookup.
    if (lastEntity && group == lastGroup)
        return lastEntity;
    auto entity = lookUp(group);
    if (!entity)
        entity = create(group, generatedName(group));
    lastGroup = group;
    lastEntity = entity;
    return entity;
}

std::shared_ptr<MeshEntity> GmshEntityTable::lookUp(const Group& group) const
{
    if (!group.elementary) {
        if (auto entity = mesh.getEntityById(group.tag)) {
            auto made = groupOfId.find(group.tag);
            // An entity the mesh held before this file, or one named without
            // a dimension, takes the element as it is.
            if (made == groupOfId.end() || made->second.elementary)
                return made == groupOfId.end() ? entity : nullptr;
            // Example: physical surface 7 and physical volume 7; the surface gets id 7, so the
            // volume misses here and is found through renumbered.
            if (made->second.dimension == -1 || made->second.dimension == group.dimension)
                return entity;
        }
    }
    auto moved = renumbered.find(group);
    return moved == renumbered.end() ? nullptr : mesh.getEntityById(moved->second);
}

std::shared_ptr<MeshEntity> GmshEntityTable::create(const Group& group, const std::string& name)
{
    // A physical tag becomes the id only when no entity holds it; elementary groups and negative
    // tags take nextId.
    bool tagIsFree = !group.elementary && group.tag >= 0 && !mesh.getEntityById(group.tag);
    int id = tagIsFree ? group.tag : nextId;
    if (!tagIsFree)
        renumbered[group] = id;
    nextId = std::max(nextId, id + 1);
    groupOfId[id] = group;
    auto entity = std::make_shared<MeshEntity>(name, id);
    mesh.addEntity(entity);
    return entity;
}

std::string GmshEntityTable::generatedName(const Group& group)
{
    std::string kind = kindOf(group.dimension);
    std::string tag = std::to_string(group.tag);
    // Example: dimension 2, tag 7 gives Surface_7 for an elementary group and Physical_Surface_7
    // for a physical one.
    return group.elementary ? kind + "_" + tag : "Physical_" + kind + "_" + tag;
}
