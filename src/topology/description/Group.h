#pragma once

#include "topology/ShapeAlgorithms/ShapeStatistics.h"
#include "topology/TopoEntity.h"

#include <TopoDS_Shape.hxx>
#include <nlohmann/json.hpp>

#include <memory>
#include <string>
#include <vector>

// A named set of entities of a geometry description: a domain (volume-level
// region) or a boundary (surface between or around regions), or, as a plain
// Group, one of the groups a merged group was made from. Held by
// std::shared_ptr; names are unique among all domains and boundaries of a
// description (the description checks that).
class Group
{
public:
    using EntityList = std::vector<std::shared_ptr<TopoEntity>>;

    // Empty texts, id 0, no entities, null shape, preview due.
    Group();

    // Reads a group record: "name" (required string), "label" (default the
    // name), "id" (default 0), "entities" (required array of entity names),
    // "mergedFrom" (optional array of records, read recursively as plain
    // groups whose entities join this group's), "role" (absent or null: "").
    // The members are the entities of the list whose names are wanted, in the
    // list's order; then update(). Missing keys and wrong types raise the JSON
    // library's errors; a record naming no entity of the list raises update's
    // error.
    Group(const nlohmann::json& record, const EntityList& entities);

    virtual ~Group() = default;
    Group(const Group&) = delete;
    Group& operator=(const Group&) = delete;

    std::string getName() const { return name; }
    void setName(const std::string& value) { name = value; }
    std::string getLabel() const { return label; }
    void setLabel(const std::string& value) { label = value; }
    std::string getRole() const { return role; }
    void setRole(const std::string& value) { role = value; }
    int getId() const { return id; }
    void setId(int value) { id = value; }
    bool isPreviewDue() const { return previewDue; }
    void setPreviewDue(bool value) { previewDue = value; }

    // The fusion of the members' shapes as of the last update(); null before.
    TopoDS_Shape getShape() const { return shape; }

    EntityList getEntities() const { return entities; }
    void clearEntities() { entities.clear(); }
    // Appends without checking for repeats.
    void addEntity(const std::shared_ptr<TopoEntity>& entity) { entities.push_back(entity); }

    std::vector<std::shared_ptr<Group>> getMergedFrom() const { return mergedFrom; }

    // Rebuilds the shape as the fusion of the members' shapes, in member
    // order, and takes the first member's id when the id is 0. Raises
    // "There are no entities assigned to group <name>. This is internal error.
    // Please contact support!" when the group has no members.
    void update();

    // Shape statistics of the group shape (all zero for a null shape).
    ShapeStatistics getStatistics() const;

    // {"name", "label", "id", "entities" (member names), "role",
    //  "previewPath": "vtk/<name>.vtk", "mergedFrom": [records]}.
    virtual nlohmann::json toJson() const;

    // When the preview is due, writes the group shape to
    // directory + "/vtk/<name>.vtk" (writeVtkPreview); the flag stays set. A
    // name holding a path separator or NUL would lead the file out of the
    // preview folder and is refused with a tavin_exception.
    void writePreview(const std::string& directory) const;

    // The preview path relative to the working directory.
    std::string previewPath() const;

private:
    std::string name;
    std::string label;
    std::string role;
    int id = 0;
    EntityList entities;
    std::vector<std::shared_ptr<Group>> mergedFrom;
    TopoDS_Shape shape;
    bool previewDue = true;
};
