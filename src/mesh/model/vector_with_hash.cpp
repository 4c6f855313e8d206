#include "mesh/model/vector_with_hash.h"

#include <algorithm>

namespace {

// XOR keeps the hash independent of the order of the ids. The product is
// taken as a 32-bit signed value (wrapping, without signed overflow) and
// sign-extended, so that hashes agree with files and tools that compute it
// in 32-bit arithmetic.
std::uint64_t orderIndependentHash(const std::vector<int>& ids)
{
    std::uint64_t hash = 7654321;
    for (int id : ids) {
        auto product = static_cast<std::int32_t>(static_cast<std::uint32_t>(id) * 31u);
        hash ^= static_cast<std::uint64_t>(static_cast<std::int64_t>(product));
    }
    return hash;
}

} // namespace

vector_with_hash::vector_with_hash(std::vector<int> ids) : values(std::move(ids))
{
    std::sort(values.begin(), values.end());
    hash = orderIndependentHash(values);
}
