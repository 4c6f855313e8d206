#pragma once

#include "topology/ShapeAlgorithms/GeometricEquality.h"

#include <TopoDS_Shape.hxx>

#include <atomic>
#include <cstddef>
#include <mutex>
#include <shared_mutex>
#include <unordered_map>

// Process-wide cache of the measures the geometric equality tests compare.
// Registering the edges of a model compares every visit with every accepted
// edge; without the cache each pair re-triangulates and re-integrates both
// shapes. Entries are keyed by the shape's TShape, location and orientation
// (a reversed solid has a negative volume) and the measure kind.
//
// An entry holds a handle on its TShape, so the address in the key can never be
// reused by another shape while the entry lives. The cache is cleared when it
// would grow past its capacity, which bounds the memory it pins.
//
// Shapes are values that OCCT's builders copy rather than change, so an entry
// stays true for its TShape. Code that does change a TShape in place (healing
// tolerances, removing triangulations) should clear() the cache afterwards.
//
// Thread safety: lookups share a reader lock; a miss computes under the
// process-wide triangulation lock of computeComparisonMeasures and inserts
// under the writer lock, so concurrent callers of the equality tests (OpenMP
// loops of the geometry layer) are safe.
class ShapeMeasureCache
{
public:
    static constexpr std::size_t defaultCapacity = 200000;

    explicit ShapeMeasureCache(std::size_t capacity = defaultCapacity);
    ShapeMeasureCache(const ShapeMeasureCache&) = delete;
    ShapeMeasureCache& operator=(const ShapeMeasureCache&) = delete;

    // The cache every equality test uses.
    static ShapeMeasureCache& shared();

    // Measures of the shape: from the cache, or computed and remembered. With
    // the cache disabled, always computed and never stored.
    ComparisonMeasures measuresOf(const TopoDS_Shape& shape, MeasureKind kind);

    // Switches caching on or off (on by default) and returns the previous
    // state. Off reproduces the uncached comparison, for checks and benchmarks.
    bool setEnabled(bool enabled);
    bool isEnabled() const;

    void clear();
    std::size_t size() const;

private:
    struct Key
    {
        const void* tshape;
        TopLoc_Location location;
        TopAbs_Orientation orientation;
        MeasureKind kind;
        bool operator==(const Key& other) const;
    };
    struct KeyHash
    {
        std::size_t operator()(const Key& key) const;
    };
    struct Entry
    {
        Handle(TopoDS_TShape) pinned;
        ComparisonMeasures measures;
    };

    static Key keyOf(const TopoDS_Shape& shape, MeasureKind kind);
    bool lookup(const Key& key, ComparisonMeasures& measures) const;
    void insert(const Key& key, const TopoDS_Shape& shape, const ComparisonMeasures& measures);

    const std::size_t capacity;
    mutable std::shared_mutex lock;
    std::unordered_map<Key, Entry, KeyHash> entries;
    std::atomic<bool> enabled{true};
};
