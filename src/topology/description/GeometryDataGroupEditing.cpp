/*
 * Merges named boundaries and domains into one group and splits merged groups back into their
 * parts. Groups are rebuilt from JSON records, so a merged group carries each part's own record in
 * "mergedFrom", and splitting rebuilds the parts from those records against the current entity
 * list. Both operations switch off the previews of groups left unchanged, then clear the
 * domain–boundary links and recompute them through computeRelations, which recomputes entity
 * relations only when there are none.
 */
#include "topology/description/GeometryData.h"

#include "tavin_exception.h"

#include <algorithm>
#include <set>

namespace {

template <class GroupList>
void clearPreviews(const GroupList& groups)
{
    for (const auto& group : groups)
        group->setPreviewDue(false);
}

// Keeps list order and matches names exactly; a name in the set that matches no group adds
// nothing.
template <class GroupList>
std::vector<std::shared_ptr<Group>> collectNamed(const GroupList& groups, const std::set<std::string>& names)
{
    std::vector<std::shared_ptr<Group>> collected;
    for (const auto& group : groups) {
        if (names.count(group->getName()))
            collected.push_back(group);
    }
    return collected;
}

// Puts the merged group where the first of its parts was and drops the parts.
template <class GroupType>
void replaceParts(std::vector<std::shared_ptr<GroupType>>& groups, const std::shared_ptr<GroupType>& merged,
                  const std::vector<std::shared_ptr<Group>>& parts)
{
    // Parts are found by pointer identity after the upcast, so only the very group objects
    // collected count, not groups with equal names.
    auto isPart = [&parts](const std::shared_ptr<GroupType>& group) {
        return std::find(parts.begin(), parts.end(), std::static_pointer_cast<Group>(group)) != parts.end();
    };
    // The merged group goes before the first part, and remove_if then drops every part, so with
    // [a, p1, b, p2] the list becomes [a, merged, b].
    auto first = std::find_if(groups.begin(), groups.end(), isPart);
    groups.insert(first, merged);
    groups.erase(std::remove_if(groups.begin(), groups.end(), isPart), groups.end());
}

// The name comes from the first part: boundaries come first in list order, then domains, so
// merging boundary "inlet" with domain "air" gives "Merged_inlet". An entity held by two parts is
// listed twice.
nlohmann::json mergedRecord(const std::vector<std::shared_ptr<Group>>& parts, const std::string& label, int id)
{
    nlohmann::json partRecords = nlohmann::json::array();
    nlohmann::json entityNames = nlohmann::json::array();
    for (const auto& part : parts) {
        partRecords.push_back(part->toJson());
        for (const auto& entity : part->getEntities())
            entityNames.push_back(entity->getName());
    }
    return nlohmann::json{{"name", "Merged_" + parts.front()->getName()},
                          {"label", label},
                          {"mergedFrom", partRecords},
                          {"entities", entityNames},
                          {"role", ""},
                          {"id", id}};
}

// Replaces the group at position by groups rebuilt from the records it was
// merged from. A group that was not merged is kept: replacing it by nothing
// would lose it.
template <class GroupType>
void splitAt(std::vector<std::shared_ptr<GroupType>>& groups, std::size_t position,
             const std::vector<std::shared_ptr<TopoEntity>>& entities)
{
    std::vector<std::shared_ptr<Group>> parts = groups[position]->getMergedFrom();
    if (parts.empty())
        return;
    std::vector<std::shared_ptr<GroupType>> rebuilt;
    for (const auto& part : parts)
        rebuilt.push_back(std::make_shared<GroupType>(part->toJson(), entities));
    // Erasing and inserting at the same position keeps the neighbours in place: a merged group at
    // 2 with three parts leaves the parts at 2, 3 and 4.
    groups.erase(groups.begin() + static_cast<long>(position));
    groups.insert(groups.begin() + static_cast<long>(position), rebuilt.begin(), rebuilt.end());
}

// Returns -1 when no group has the name, which the callers use as "not in this list".
template <class GroupList>
long positionOf(const GroupList& groups, const std::string& name)
{
    for (std::size_t i = 0; i < groups.size(); ++i) {
        if (groups[i]->getName() == name)
            return static_cast<long>(i);
    }
    return -1;
}

} // namespace

void GeometryData::mergeGroups(const std::vector<std::string>& names, const std::string& label)
{
    std::set<std::string> wanted(names.begin(), names.end());
    std::vector<std::shared_ptr<Group>> parts = collectNamed(boundaries, wanted);
    // Taken before the domains are appended, so it is true only when a boundary matched; that
    // decides which list gets the merged group.
    bool boundaryCollected = !parts.empty();
    for (const auto& domain : collectNamed(domains, wanted))
        parts.push_back(domain);
    if (parts.empty())
        throw tavin_exception("Could not merge groups: none of the given names is a boundary or domain");

    clearPreviews(boundaries);
    clearPreviews(domains);
    // The id is taken while the parts are still listed, so it exceeds every existing id, the
    // parts' included.
    nlohmann::json record = mergedRecord(parts, label, nextGroupId());
    if (boundaryCollected)
        replaceParts(boundaries, std::make_shared<BoundaryGroup>(record, entities), parts);
    else
        replaceParts(domains, std::make_shared<DomainGroup>(record, entities), parts);
    clearGroupLinks();
    computeRelations();
}

void GeometryData::splitGroups(const std::vector<std::string>& names)
{
    // Every name is checked before anything changes, so a miss leaves all groups and previews as
    // they were.
    for (const std::string& name : names) {
        if (positionOf(boundaries, name) < 0 && positionOf(domains, name) < 0)
            throw tavin_exception("Could not split group " + name + ": there is no boundary or domain of that name");
    }
    for (const std::string& name : names) {
        long position = positionOf(boundaries, name);
        if (position >= 0) {
            // Only the boundaries before the split one lose their previews; the rebuilt parts and
            // the groups after them keep their state.
            for (long i = 0; i < position; ++i)
                boundaries[i]->setPreviewDue(false);
            splitAt(boundaries, static_cast<std::size_t>(position), entities);
            continue;
        }
        // A domain name clears the previews of every boundary.
        clearPreviews(boundaries);
        position = positionOf(domains, name);
        // A name repeated in the list is gone after its first split.
        if (position < 0)
            continue;
        for (long i = 0; i < position; ++i)
            domains[i]->setPreviewDue(false);
        splitAt(domains, static_cast<std::size_t>(position), entities);
    }
    // The links of the split groups would otherwise keep naming them.
    clearGroupLinks();
    computeRelations();
}
