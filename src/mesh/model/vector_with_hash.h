#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

// Key that identifies a face by its node set, whatever order the nodes were
// listed in: the ids are kept sorted and the hash is an order-independent
// combination of them.
class vector_with_hash
{
public:
    // Copies and sorts the ids ascending, then computes the hash.
    explicit vector_with_hash(std::vector<int> ids);

    const std::vector<int>& getValues() const { return values; }
    std::uint64_t getHash() const { return hash; }

    // Equal when the sorted id lists are equal.
    bool operator==(const vector_with_hash& other) const { return values == other.values; }
    bool operator!=(const vector_with_hash& other) const { return values != other.values; }

private:
    std::vector<int> values;
    std::uint64_t hash;
};

// Lets vector_with_hash serve as the key of unordered containers.
template <>
struct std::hash<vector_with_hash>
{
    std::size_t operator()(const vector_with_hash& key) const noexcept
    {
        return static_cast<std::size_t>(key.getHash());
    }
};
