/*
 * Builds groups from description records by matching entity names against the description's entity
 * list, and reads merged groups recursively so that their members join the outer group. update()
 * fuses the member shapes into the group shape and fills in an id when none was set, so it has to
 * run again after the members change. toJson writes the record back with the merged parts nested
 * inside it, and writePreview writes a VTK file under vtk/ named after the group.
 */
#include "topology/description/Group.h"

#include "tavin_exception.h"
#include "topology/FileNames.h"
#include "topology/ShapeAlgorithms/ShapeFusion.h"
#include "topology/ShapeAlgorithms/ShapeMeasures.h"
#include "topology/description/DescriptionLimits.h"
#include "topology/description/ShapePreviews.h"

#include <TopTools_ListOfShape.hxx>

#include <set>

Group::Group() = default;

Group::Group(const nlohmann::json& record, const EntityList& descriptionEntities)
{
    name = record.at("name").get<std::string>();
    // Merged groups are read recursively: the depth is bounded first. Each
    // level checks its own part again, which the bound keeps cheap.
    if (mergeDepth(record) > descriptionLimits::maxMergeDepth)
        throw tavin_exception("Group " + name + " is merged from groups nested deeper than "
                              + std::to_string(descriptionLimits::maxMergeDepth) + " levels");
    label = record.contains("label") ? record.at("label").get<std::string>() : name;
    id = readIntMember(record, "id", 0);
    auto names = record.at("entities").get<std::vector<std::string>>();
    // The set drops repeated names, and members are later taken in the entity list's order rather
    // than the record's: names [B, A, B] with list order A, B give members A, B.
    std::set<std::string> wanted(names.begin(), names.end());
    if (record.contains("mergedFrom") && !record.at("mergedFrom").is_null()) {
        for (const nlohmann::json& part : record.at("mergedFrom")) {
            // Each merged part is read with the same entity list, so its own depth check and
            // update run again, and a part that names no entity raises update's error.
            auto merged = std::make_shared<Group>(part, descriptionEntities);
            for (const auto& entity : merged->entities)
                wanted.insert(entity->getName());
            mergedFrom.push_back(merged);
        }
    }
    for (const auto& entity : descriptionEntities) {
        if (wanted.count(entity->getName()))
            entities.push_back(entity);
    }
    update();
    role = (record.contains("role") && !record.at("role").is_null()) ? record.at("role").get<std::string>()
                                                                     : std::string();
    previewDue = true;
}

void Group::update()
{
    if (entities.empty())
        throw tavin_exception("There are no entities assigned to group " + name
                              + ". This is internal error. Please contact support!");
    TopTools_ListOfShape shapes;
    for (const auto& entity : entities)
        shapes.Append(entity->getShape());
    shape = fuseShapes(shapes);
    // An id of 0 means unset, so the first member's id is taken: a record with id 0 whose first
    // member has id 3 ends up with id 3.
    if (id == 0)
        id = entities.front()->getId();
}

ShapeStatistics Group::getStatistics() const
{
    return getShapeStatistics(shape);
}

std::string Group::previewPath() const
{
    return "vtk/" + name + ".vtk";
}

nlohmann::json Group::toJson() const
{
    nlohmann::json memberNames = nlohmann::json::array();
    for (const auto& entity : entities)
        memberNames.push_back(entity->getName());
    nlohmann::json parts = nlohmann::json::array();
    for (const auto& part : mergedFrom)
        parts.push_back(part->toJson());
    return nlohmann::json{
        {"name", name}, {"label", label},     {"id", id},           {"entities", memberNames},
        {"role", role}, {"previewPath", previewPath()}, {"mergedFrom", parts},
    };
}

void Group::writePreview(const std::string& directory) const
{
    if (!previewDue)
        return;
    requirePlainFileName(name, "Group");
    writeVtkPreview(shape, directory + "/" + previewPath());
}
