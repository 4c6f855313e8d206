/*
 * Implements the measure cache: measuresOf builds a key from the shape's TShape address, location,
 * orientation and kind, tries lookup under the shared lock, and on a miss computes and inserts
 * under the exclusive lock. The two locks are taken separately, so threads missing the same key
 * may both compute; emplace keeps the first result. Each entry holds a handle on its TShape, so
 * the address in its key stays owned.
 */
#include "topology/ShapeAlgorithms/ShapeMeasureCache.h"

#include <climits>
#include <functional>

bool ShapeMeasureCache::Key::operator==(const Key& other) const
{
    // Locations are compared by content through IsEqual, so equal placements built separately
    // share an entry.
    return tshape == other.tshape && orientation == other.orientation && kind == other.kind
        && location.IsEqual(other.location);
}

std::size_t ShapeMeasureCache::KeyHash::operator()(const Key& key) const
{
    std::size_t hash = std::hash<const void*>()(key.tshape);
    // Combines fields in the style of boost hash_combine with the golden-ratio constant; keys
    // equal under operator== give equal hashes because every field is mixed.
    auto mix = [&hash](std::size_t value) { hash ^= value + 0x9e3779b97f4a7c15ULL + (hash << 6) + (hash >> 2); };
    mix(static_cast<std::size_t>(key.location.HashCode(INT_MAX)));
    mix(static_cast<std::size_t>(key.orientation));
    mix(static_cast<std::size_t>(key.kind));
    return hash;
}

ShapeMeasureCache::ShapeMeasureCache(std::size_t capacity) : capacity(capacity) {}

ShapeMeasureCache& ShapeMeasureCache::shared()
{
    // Created on first use; the language makes this initialisation thread-safe.
    static ShapeMeasureCache cache;
    return cache;
}

ShapeMeasureCache::Key ShapeMeasureCache::keyOf(const TopoDS_Shape& shape, MeasureKind kind)
{
    return Key{shape.TShape().get(), shape.Location(), shape.Orientation(), kind};
}

ComparisonMeasures ShapeMeasureCache::measuresOf(const TopoDS_Shape& shape, MeasureKind kind)
{
    // With caching off, nothing is looked up or stored.
    if (!isEnabled())
        return computeComparisonMeasures(shape, kind);
    Key key = keyOf(shape, kind);
    ComparisonMeasures measures;
    if (lookup(key, measures))
        return measures;
    measures = computeComparisonMeasures(shape, kind);
    insert(key, shape, measures);
    return measures;
}

bool ShapeMeasureCache::lookup(const Key& key, ComparisonMeasures& measures) const
{
    std::shared_lock<std::shared_mutex> reader(lock);
    auto found = entries.find(key);
    if (found == entries.end())
        return false;
    measures = found->second.measures;
    return true;
}

void ShapeMeasureCache::insert(const Key& key, const TopoDS_Shape& shape, const ComparisonMeasures& measures)
{
    std::unique_lock<std::shared_mutex> writer(lock);
    // The whole map is dropped rather than single entries evicted: with capacity 2, a third insert
    // clears the map and leaves one entry.
    if (entries.size() >= capacity)
        entries.clear();
    // Another thread may have computed the same entry meanwhile; both results
    // are equal, the first one stays.
    entries.emplace(key, Entry{shape.TShape(), measures});
}

bool ShapeMeasureCache::setEnabled(bool enable)
{
    // exchange swaps atomically and returns the previous state.
    return enabled.exchange(enable);
}

bool ShapeMeasureCache::isEnabled() const
{
    return enabled.load();
}

void ShapeMeasureCache::clear()
{
    std::unique_lock<std::shared_mutex> writer(lock);
    entries.clear();
}

std::size_t ShapeMeasureCache::size() const
{
    std::shared_lock<std::shared_mutex> reader(lock);
    return entries.size();
}
