#pragma once

#include "topology/description/Group.h"

#include <memory>
#include <string>
#include <vector>

class BoundaryGroup;

// A volume-level region of a geometry description (a part, the air), linked
// to the boundaries that touch it.
//
// The links between domains and boundaries run both ways; they are held
// weakly so that the two directions do not keep each other alive. The
// description owns every group, so links stay valid while it lives.
class DomainGroup : public Group
{
public:
    // An empty group (Group()), no boundaries, empty group text.
    DomainGroup();
    // Reads a group record (Group), with no boundaries and an empty group text.
    DomainGroup(const nlohmann::json& record, const EntityList& entities);

    // The linked boundaries that still exist, in link order.
    std::vector<std::shared_ptr<BoundaryGroup>> getBoundaries() const;
    void clearBoundaries() { boundaries.clear(); }
    // Appends unless the boundary is already linked.
    void addBoundaryLink(const std::shared_ptr<BoundaryGroup>& boundary);

    std::string getGroup() const { return group; }
    void setGroup(const std::string& value) { group = value; }

    // The group record plus "statistics" (boundingBoxJson of the group
    // shape), "boundaries" (names of the linked boundaries) and "group".
    nlohmann::json toJson() const override;

private:
    std::vector<std::weak_ptr<BoundaryGroup>> boundaries;
    std::string group;
};
