/*
 * Keeps id-number pairs in add order, sorts them only when a lookup follows an out-of-order add,
 * then finds ids by binary search.
 */
#include "mesh/io/IdNumbering.h"

#include <algorithm>
#include <stdexcept>
#include <string>

void IdNumbering::add(int id, int number)
{
    // An id equal to the last one also clears the flag; the stable sort keeps such pairs in add
    // order.
    if (!pairs.empty() && pairs.back().first >= id)
        sorted = false;
    pairs.emplace_back(id, number);
}

void IdNumbering::sortIfNeeded() const
{
    if (sorted)
        return;
    // Stable, so that among equal ids the one added last stays last.
    std::stable_sort(pairs.begin(), pairs.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    sorted = true;
}

int IdNumbering::at(int id) const
{
    sortIfNeeded();
    // The pair just before the first id above the target is the last one added with that id, e.g.
    // ids 3, 5, 5: at(5) gives the second 5.
    auto last = std::upper_bound(pairs.begin(), pairs.end(), id,
                                 [](int value, const auto& pair) { return value < pair.first; });
    if (last == pairs.begin() || std::prev(last)->first != id)
        throw std::out_of_range("No number for id " + std::to_string(id));
    return std::prev(last)->second;
}
