#pragma once

#include <memory>
#include <vector>

// Locks every weak link of a mesh object's list. Throws std::bad_weak_ptr
// when a linked object no longer exists: inside a mesh that cannot happen
// (the mesh owns everything linked), so an expired link is a caller's error.
template <typename T>
std::vector<std::shared_ptr<T>> lockAll(const std::vector<std::weak_ptr<T>>& links)
{
    std::vector<std::shared_ptr<T>> result;
    result.reserve(links.size());
    for (const auto& link : links)
        result.emplace_back(link);
    return result;
}
