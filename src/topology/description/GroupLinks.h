#pragma once

#include <memory>
#include <string>
#include <vector>

// Weak link lists between groups: each linked group once, expired links
// skipped.

template <class Linked>
std::vector<std::shared_ptr<Linked>> lockLinks(const std::vector<std::weak_ptr<Linked>>& links)
{
    std::vector<std::shared_ptr<Linked>> alive;
    for (const auto& link : links) {
        if (auto linked = link.lock())
            alive.push_back(linked);
    }
    return alive;
}

// Appends the group unless it is already in the list.
template <class Linked>
void addLinkOnce(std::vector<std::weak_ptr<Linked>>& links, const std::shared_ptr<Linked>& group)
{
    for (const auto& link : links) {
        if (link.lock() == group)
            return;
    }
    links.push_back(group);
}

// The names of the linked groups that still exist, in link order.
template <class Linked>
std::vector<std::string> linkNames(const std::vector<std::weak_ptr<Linked>>& links)
{
    std::vector<std::string> names;
    for (const auto& linked : lockLinks(links))
        names.push_back(linked->getName());
    return names;
}
