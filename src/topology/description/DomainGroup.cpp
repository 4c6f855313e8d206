/*
 * Holds the domain side of the group links. The Group base class reads the record. Boundaries are
 * linked weakly and added once each, and toJson adds the bounding box, the boundary names and the
 * group text.
 */
#include "topology/description/DomainGroup.h"

#include "topology/description/BoundaryGroup.h"
#include "topology/description/GroupLinks.h"
#include "topology/description/StatisticsRecords.h"

DomainGroup::DomainGroup() = default;

DomainGroup::DomainGroup(const nlohmann::json& record, const EntityList& entities) : Group(record, entities) {}

std::vector<std::shared_ptr<BoundaryGroup>> DomainGroup::getBoundaries() const
{
    return lockLinks(boundaries);
}

void DomainGroup::addBoundaryLink(const std::shared_ptr<BoundaryGroup>& boundary)
{
    addLinkOnce(boundaries, boundary);
}

nlohmann::json DomainGroup::toJson() const
{
    nlohmann::json record = Group::toJson();
    // Statistics are recomputed from the current group shape on every serialisation.
    record["statistics"] = boundingBoxJson(getStatistics());
    record["boundaries"] = linkNames(boundaries);
    record["group"] = group;
    return record;
}
