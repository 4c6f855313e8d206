/*
 * Holds the boundary side of the group links. The Group base class reads the record. Links to
 * domains are kept weak and added once each, and toJson writes them out by name with the in-domain
 * flag.
 */
#include "topology/description/BoundaryGroup.h"

#include "topology/description/DomainGroup.h"
#include "topology/description/GroupLinks.h"

BoundaryGroup::BoundaryGroup() = default;

BoundaryGroup::BoundaryGroup(const nlohmann::json& record, const EntityList& entities) : Group(record, entities)
{
}

std::vector<std::shared_ptr<DomainGroup>> BoundaryGroup::getDomains() const
{
    return lockLinks(domains);
}

void BoundaryGroup::addDomainLink(const std::shared_ptr<DomainGroup>& domain)
{
    addLinkOnce(domains, domain);
}

bool BoundaryGroup::isPartOfGroup(const Group& other) const
{
    TopoDS_Shape own = getShape();
    TopoDS_Shape whole = other.getShape();
    if (own.IsNull() || whole.IsNull())
        return false;
    // Both shapes were checked for null first, because the TopoEntity constructor refuses a null
    // shape. The temporary entity exists only to reach isPartOf.
    return TopoEntity(own, "dummyboundary").isPartOf(whole);
}

nlohmann::json BoundaryGroup::toJson() const
{
    nlohmann::json record = Group::toJson();
    // Only domains still alive are named; expired links are dropped from the output.
    record["domains"] = linkNames(domains);
    record["isInDomain"] = inDomain;
    return record;
}
