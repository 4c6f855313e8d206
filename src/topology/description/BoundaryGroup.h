#pragma once

#include "topology/description/Group.h"

#include <memory>
#include <vector>

class DomainGroup;

// A surface-level group of a geometry description (a terminal, the outer
// boundary of the air, an interface), linked to the domains it touches.
// Links are weak, as in DomainGroup.
class BoundaryGroup : public Group
{
public:
    // An empty group (Group()), not indefinite, no domains, not in a domain.
    BoundaryGroup();
    // Reads a group record (Group); not indefinite, no domains, not in a domain.
    BoundaryGroup(const nlohmann::json& record, const EntityList& entities);

    // Set for boundaries created automatically with role "indefinite".
    bool isIndefinite() const { return indefinite; }
    void setIndefinite() { indefinite = true; }
    void clearIndefinite() { indefinite = false; }

    // Set when every entity of the boundary lies inside one domain.
    bool isInDomain() const { return inDomain; }
    void setInDomain() { inDomain = true; }
    void clearInDomain() { inDomain = false; }

    // The linked domains that still exist, in link order.
    std::vector<std::shared_ptr<DomainGroup>> getDomains() const;
    void clearDomains() { domains.clear(); }
    // Appends unless the domain is already linked.
    void addDomainLink(const std::shared_ptr<DomainGroup>& domain);

    // True when the boundary's shape is a face (edge) of the other group's
    // shape (TopoEntity::isPartOf); false when either shape is null.
    bool isPartOfGroup(const Group& other) const;

    // The group record plus "domains" (names of the linked domains) and
    // "isInDomain".
    nlohmann::json toJson() const override;

private:
    bool indefinite = false;
    std::vector<std::weak_ptr<DomainGroup>> domains;
    bool inDomain = false;
};
