#pragma once

#include <map>
#include <memory>
#include <string>

class Mesh;
class MeshEntity;

// The entity meshes a Gmsh file defines, as the reader finds them.
//
// Gmsh numbers physical groups per dimension (a file may hold a physical
// surface 7 and a physical volume 7), writes names only for the groups that
// have one, and writes physical tag 0 with the elementary tag when a model
// defines no physical group at all. Every such group becomes an entity mesh of
// its own: named groups under their name, unnamed physical groups as
// "Physical_<Kind>_<tag>", elementary entities as "<Kind>_<tag>" (Kind:
// Point, Curve, Surface, Volume by dimension). An entity's id is its physical
// tag where that id is free; a group whose tag is taken, and every elementary
// entity, gets the next free id instead.
//
// Elements find their entity through Mesh::getEntityById; only the groups
// whose id is not their tag are looked up here.
class GmshEntityTable
{
public:
    explicit GmshEntityTable(Mesh& mesh);

    // A physical group named in $PhysicalNames. dimension is -1 for this
    // module's own form, which gives none: such a group takes elements of any
    // dimension.
    void addNamed(int dimension, int tag, const std::string& name);
    // The entity mesh of an element of that dimension with these tags
    // (elementary -1 when the element has only one tag): its physical group,
    // or its elementary entity when the physical tag is 0 and the elementary
    // tag is not. Created, with a
    // generated name, when the file named no such group.
    std::shared_ptr<MeshEntity> entityFor(int dimension, int physical, int elementary);

private:
    struct Group
    {
        bool elementary;
        int dimension;
        int tag;
        bool operator<(const Group& other) const;
        bool operator==(const Group& other) const;
    };
    std::shared_ptr<MeshEntity> lookUp(const Group& group) const;
    std::shared_ptr<MeshEntity> create(const Group& group, const std::string& name);
    static std::string generatedName(const Group& group);

    Mesh& mesh;
    // What each entity made here stands for, by entity id.
    std::map<int, Group> groupOfId;
    // Groups whose entity id is not their tag.
    std::map<Group, int> renumbered;
    int nextId = 1;
    // Consecutive elements mostly share their entity.
    Group lastGroup{false, 0, 0};
    std::shared_ptr<MeshEntity> lastEntity;
};
