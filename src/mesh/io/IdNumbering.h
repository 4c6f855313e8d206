#pragma once

#include <utility>
#include <vector>

// Maps ids to running numbers (element id -> cell or Elmer element number).
// A sorted array of pairs: a tenth of the memory of a hash map for the
// million entries of a large mesh, with lookups by binary search.
class IdNumbering
{
public:
    void clear() { pairs.clear(); }
    std::size_t size() const { return pairs.size(); }

    // Records id -> number. Ids are expected in ascending order (the order in
    // which meshes list their elements); any other order only costs a sort.
    void add(int id, int number);
    // The number of id; throws std::out_of_range for an id never added. For
    // an id added twice, the number given last.
    int at(int id) const;

private:
    void sortIfNeeded() const;

    mutable std::vector<std::pair<int, int>> pairs;
    mutable bool sorted = true;
};
