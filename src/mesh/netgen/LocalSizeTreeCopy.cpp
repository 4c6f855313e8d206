/*
 * Reaches the private fields of Netgen's LocalH and GradingBox in order to copy a local-size tree,
 * turn it into bytes and back, hash it, and restore it in place. Every routine treats the tree's
 * box list as the identity of its boxes. Pointer links (children, father, root) become positions
 * in that list, or the matching box of a copy, through a map whose null entry stands for "no
 * link". Writing and reading must agree field by field and in order.
 */
#include "mesh/netgen/LocalSizeTreeCopy.h"

#include "mesh/netgen/ByteStreams.h"
#include "mesh/netgen/PrivateMember.h"
#include "tavin_exception.h"

#include <easylogging++.h>

#include <cstring>
#include <unordered_map>
#include <vector>

namespace {

// Each slot names one private field through its pointer-to-member type.
// privateMember<Slot>(object) then reaches the field that the matching MemberGrant instantiation
// below names.
struct RootSlot
{
    using type = netgen::GradingBox* netgen::LocalH::*;
    friend type memberOf(RootSlot);
};
struct BoxesSlot
{
    using type = netgen::Array<netgen::GradingBox*> netgen::LocalH::*;
    friend type memberOf(BoxesSlot);
};
struct GradingSlot
{
    using type = double netgen::LocalH::*;
    friend type memberOf(GradingSlot);
};
struct DimensionSlot
{
    using type = int netgen::LocalH::*;
    friend type memberOf(DimensionSlot);
};
struct MidSlot
{
    using type = float (netgen::GradingBox::*)[3];
    friend type memberOf(MidSlot);
};
struct HalfSizeSlot
{
    using type = float netgen::GradingBox::*;
    friend type memberOf(HalfSizeSlot);
};
struct ChildrenSlot
{
    using type = netgen::GradingBox* (netgen::GradingBox::*)[8];
    friend type memberOf(ChildrenSlot);
};
struct FatherSlot
{
    using type = netgen::GradingBox* netgen::GradingBox::*;
    friend type memberOf(FatherSlot);
};
struct SizeSlot
{
    using type = double netgen::GradingBox::*;
    friend type memberOf(SizeSlot);
};

// Explicit instantiations may name private members, which is what lets these grants refer to
// fields that no other code here can spell.
template struct MemberGrant<RootSlot, &netgen::LocalH::root>;
template struct MemberGrant<BoxesSlot, &netgen::LocalH::boxes>;
template struct MemberGrant<GradingSlot, &netgen::LocalH::grading>;
template struct MemberGrant<DimensionSlot, &netgen::LocalH::dimension>;
template struct MemberGrant<MidSlot, &netgen::GradingBox::xmid>;
template struct MemberGrant<HalfSizeSlot, &netgen::GradingBox::h2>;
template struct MemberGrant<ChildrenSlot, &netgen::GradingBox::childs>;
template struct MemberGrant<FatherSlot, &netgen::GradingBox::father>;
template struct MemberGrant<SizeSlot, &netgen::GradingBox::hopt>;

// A box with the other's centre, half size, size and flags; links unset.
netgen::GradingBox* boxLike(netgen::GradingBox& other)
{
    // The corners are placeholders: centre, half size, size and flags are overwritten from the
    // source right after.
    const double corner[3] = {0, 0, 0};
    auto* box = new netgen::GradingBox(corner, corner);
    std::memcpy(privateMember<MidSlot>(*box), privateMember<MidSlot>(other), sizeof(float[3]));
    privateMember<HalfSizeSlot>(*box) = privateMember<HalfSizeSlot>(other);
    privateMember<SizeSlot>(*box) = privateMember<SizeSlot>(other);
    box->flags = other.flags;
    return box;
}

// Hashes raw bytes, so values that compare equal but differ in bits, such as 0.0 and -0.0, hash
// differently.
std::uint64_t mix(std::uint64_t hash, const void* data, std::size_t size)
{
    // FNV-1a over the bytes.
    const auto* bytes = static_cast<const unsigned char*>(data);
    for (std::size_t i = 0; i < size; ++i)
        hash = (hash ^ bytes[i]) * 1099511628211ull;
    return hash;
}

} // namespace

std::shared_ptr<netgen::LocalH> copyLocalSizeTree(const netgen::LocalH& tree)
{
    // The source is only read below; the cast lets the field accessors be applied to it.
    auto& source = const_cast<netgen::LocalH&>(tree);
    const netgen::Box<3>& bounds = source.GetBoundingBox();
    auto copy = std::make_shared<netgen::LocalH>(bounds.PMin(), bounds.PMax(), privateMember<GradingSlot>(source),
                                                 privateMember<DimensionSlot>(source));
    // The constructor's own root (the same box, recomputed) makes way for
    // the copied one.
    delete privateMember<RootSlot>(*copy);
    auto& boxes = privateMember<BoxesSlot>(*copy);
    // The list is emptied without freeing its entries, so that each copied box lands at the same
    // position as its source box.
    boxes.SetSize(0);

    const auto& sourceBoxes = privateMember<BoxesSlot>(source);
    std::unordered_map<const netgen::GradingBox*, netgen::GradingBox*> copied;
    copied.reserve(sourceBoxes.Size() + 1);
    // Null maps to null, so unset links copy as unset. A link to a box outside the source list
    // makes at() throw std::out_of_range.
    copied[nullptr] = nullptr;
    for (int i = 0; i < int(sourceBoxes.Size()); ++i) {
        netgen::GradingBox* box = boxLike(*sourceBoxes[i]);
        copied[sourceBoxes[i]] = box;
        boxes.Append(box);
    }
    // This needs a second pass because a link may point to a box later in the list, which the
    // first pass had not created yet.
    for (int i = 0; i < int(sourceBoxes.Size()); ++i) {
        netgen::GradingBox& from = *sourceBoxes[i];
        netgen::GradingBox& to = *boxes[i];
        for (int c = 0; c < 8; ++c)
            privateMember<ChildrenSlot>(to)[c] = copied.at(privateMember<ChildrenSlot>(from)[c]);
        privateMember<FatherSlot>(to) = copied.at(privateMember<FatherSlot>(from));
    }
    privateMember<RootSlot>(*copy) = copied.at(privateMember<RootSlot>(source));
    return copy;
}

namespace {

// One box as bytes: links are positions in the tree's box list (-1: none).
struct BoxRecord
{
    float mid[3];
    float halfSize;
    double size;
    std::uint32_t flags;
    std::int64_t children[8];
    std::int64_t father;
};

// Maps each box pointer to its list position, with null mapped to -1; this is the encoding that
// BoxRecord links use.
std::unordered_map<const netgen::GradingBox*, std::int64_t> positions(const netgen::Array<netgen::GradingBox*>& boxes)
{
    std::unordered_map<const netgen::GradingBox*, std::int64_t> position;
    position.reserve(boxes.Size() + 1);
    position[nullptr] = -1;
    for (int i = 0; i < int(boxes.Size()); ++i)
        position[boxes[i]] = i;
    return position;
}

std::uint32_t packedFlags(const netgen::GradingBox& box)
{
    // Bit 0 is cutboundary, bit 1 isinner, bit 2 oldcell and bit 3 pinner, the order
    // readLocalSizeTree unpacks. For example, isinner and pinner alone give 2 + 8 = 10.
    return box.flags.cutboundary | box.flags.isinner << 1 | box.flags.oldcell << 2 | box.flags.pinner << 3;
}

} // namespace

void writeLocalSizeTree(const netgen::LocalH& tree, ByteSink& sink)
{
    auto& source = const_cast<netgen::LocalH&>(tree);
    const netgen::Box<3>& bounds = source.GetBoundingBox();
    // Stream order, which readLocalSizeTree repeats: bounds as min/max pairs per axis, then
    // grading, dimension as int32, root position, box count, and one record per box in list order.
    for (int i = 0; i < 3; ++i) {
        sink.value(bounds.PMin()(i));
        sink.value(bounds.PMax()(i));
    }
    sink.value(privateMember<GradingSlot>(source));
    sink.value<std::int32_t>(privateMember<DimensionSlot>(source));
    const auto& boxes = privateMember<BoxesSlot>(source);
    const auto position = positions(boxes);
    sink.value<std::int64_t>(position.at(privateMember<RootSlot>(source)));
    sink.value<std::uint64_t>(boxes.Size());
    for (int i = 0; i < int(boxes.Size()); ++i) {
        netgen::GradingBox& box = *boxes[i];
        BoxRecord record{};
        std::memcpy(record.mid, privateMember<MidSlot>(box), sizeof record.mid);
        record.halfSize = privateMember<HalfSizeSlot>(box);
        record.size = privateMember<SizeSlot>(box);
        record.flags = packedFlags(box);
        for (int c = 0; c < 8; ++c)
            record.children[c] = position.at(privateMember<ChildrenSlot>(box)[c]);
        record.father = position.at(privateMember<FatherSlot>(box));
        sink.value(record);
    }
}

std::shared_ptr<netgen::LocalH> readLocalSizeTree(ByteReader& reader)
{
    netgen::Point<3> pmin, pmax;
    for (int i = 0; i < 3; ++i) {
        pmin(i) = reader.value<double>();
        pmax(i) = reader.value<double>();
    }
    const double grading = reader.value<double>();
    const int dimension = reader.value<std::int32_t>();
    const auto root = reader.value<std::int64_t>();
    const auto count = reader.value<std::uint64_t>();
    // These checks run before any allocation. A count larger than the number of records the
    // remaining bytes could hold is rejected, so a damaged count cannot size the vector below. A
    // tree needs at least one box, and the root must be one of them.
    if (count == 0 || count > reader.remaining() / sizeof(BoxRecord) || root < 0 || std::uint64_t(root) >= count)
        throw tavin_exception("Damaged local-size tree message");
    // Every link is checked before the tree is built: a tree with a
    // dangling link could not even be freed.
    std::vector<BoxRecord> records(count);
    // -1 encodes "no link"; any other value must be a position among the count records.
    const auto valid = [&](std::int64_t position) { return position >= -1 && position < std::int64_t(count); };
    for (auto& record : records) {
        record = reader.value<BoxRecord>();
        bool linksValid = valid(record.father);
        for (std::int64_t child : record.children)
            linksValid = linksValid && valid(child);
        if (!linksValid)
            throw tavin_exception("Damaged local-size tree message");
    }
    auto tree = std::make_shared<netgen::LocalH>(pmin, pmax, grading, dimension);
    // As in copyLocalSizeTree, the constructor's root gives way and the list is emptied, so that
    // records land at their own positions.
    delete privateMember<RootSlot>(*tree);
    auto& boxes = privateMember<BoxesSlot>(*tree);
    boxes.SetSize(0);
    for (const auto& record : records) {
        const double corner[3] = {0, 0, 0};
        auto* box = new netgen::GradingBox(corner, corner);
        std::memcpy(privateMember<MidSlot>(*box), record.mid, sizeof record.mid);
        privateMember<HalfSizeSlot>(*box) = record.halfSize;
        privateMember<SizeSlot>(*box) = record.size;
        // Unpacks the bits that packedFlags sets; any higher bits of the stored word are ignored.
        box->flags.cutboundary = record.flags & 1;
        box->flags.isinner = (record.flags >> 1) & 1;
        box->flags.oldcell = (record.flags >> 2) & 1;
        box->flags.pinner = (record.flags >> 3) & 1;
        boxes.Append(box);
    }
    // The link checks above guarantee that every position here is -1 or a valid index.
    const auto at = [&](std::int64_t position) { return position < 0 ? nullptr : boxes[int(position)]; };
    for (std::size_t i = 0; i < records.size(); ++i) {
        for (int c = 0; c < 8; ++c)
            privateMember<ChildrenSlot>(*boxes[int(i)])[c] = at(records[i].children[c]);
        privateMember<FatherSlot>(*boxes[int(i)]) = at(records[i].father);
    }
    privateMember<RootSlot>(*tree) = boxes[int(root)];
    return tree;
}

std::uint64_t localSizeTreeFingerprint(const netgen::LocalH& tree)
{
    auto& source = const_cast<netgen::LocalH&>(tree);
    const auto& boxes = privateMember<BoxesSlot>(source);
    // Pointers enter the hash only as list positions, so a copy and its source, whose boxes sit at
    // different addresses, hash alike. The bounding box is not hashed.
    std::unordered_map<const netgen::GradingBox*, std::int64_t> position;
    position[nullptr] = -1;
    for (int i = 0; i < int(boxes.Size()); ++i)
        position[boxes[i]] = i;
    // This is the standard 64-bit FNV offset basis.
    std::uint64_t hash = 14695981039346656037ull;
    hash = mix(hash, &privateMember<GradingSlot>(source), sizeof(double));
    hash = mix(hash, &privateMember<DimensionSlot>(source), sizeof(int));
    const std::int64_t root = position.at(privateMember<RootSlot>(source));
    hash = mix(hash, &root, sizeof root);
    for (int i = 0; i < int(boxes.Size()); ++i) {
        netgen::GradingBox& box = *boxes[i];
        hash = mix(hash, privateMember<MidSlot>(box), sizeof(float[3]));
        hash = mix(hash, &privateMember<HalfSizeSlot>(box), sizeof(float));
        hash = mix(hash, &privateMember<SizeSlot>(box), sizeof(double));
        // Each flag is widened to its own unsigned value, so the layout of the flags' bits in
        // memory does not enter the hash.
        const unsigned flags[4] = {box.flags.cutboundary, box.flags.isinner, box.flags.oldcell, box.flags.pinner};
        hash = mix(hash, flags, sizeof flags);
        for (int c = 0; c < 8; ++c) {
            const std::int64_t child = position.at(privateMember<ChildrenSlot>(box)[c]);
            hash = mix(hash, &child, sizeof child);
        }
        const std::int64_t father = position.at(privateMember<FatherSlot>(box));
        hash = mix(hash, &father, sizeof father);
    }
    return hash;
}

// Snapshot taken by the constructor: for each box in list order, its address and the fields that a
// refinement changes. Centre, half size and father are not kept.
struct LocalSizeTreeRestore::Saved
{
    struct Box
    {
        netgen::GradingBox* box;
        netgen::GradingBox* children[8];
        double size;
        decltype(netgen::GradingBox::flags) flags;
    };
    std::vector<Box> boxes;
    netgen::GradingBox* root = nullptr;
};

// Boxes are saved by address, so they must stay alive until the destructor runs.
LocalSizeTreeRestore::LocalSizeTreeRestore(netgen::LocalH& tree) : tree(tree), saved(std::make_unique<Saved>())
{
    const auto& boxes = privateMember<BoxesSlot>(tree);
    saved->root = privateMember<RootSlot>(tree);
    saved->boxes.resize(boxes.Size());
    for (int i = 0; i < int(boxes.Size()); ++i) {
        Saved::Box& entry = saved->boxes[i];
        entry.box = boxes[i];
        std::memcpy(entry.children, privateMember<ChildrenSlot>(*boxes[i]), sizeof entry.children);
        entry.size = privateMember<SizeSlot>(*boxes[i]);
        entry.flags = boxes[i]->flags;
    }
}

LocalSizeTreeRestore::~LocalSizeTreeRestore()
{
    auto& boxes = privateMember<BoxesSlot>(tree);
    const std::size_t count = saved->boxes.size();
    // The tree counts as unchanged when its root is the same and each saved box still sits at its
    // position; the list may only have grown. In any other case nothing is restored or freed.
    bool same = privateMember<RootSlot>(tree) == saved->root && std::size_t(boxes.Size()) >= count;
    for (std::size_t i = 0; same && i < count; ++i)
        same = boxes[int(i)] == saved->boxes[i].box;
    if (!same) {
        LOG(WARNING) << "A local-size tree lost boxes while an entity was meshed; its sizes are kept as they are";
        return;
    }
    // Boxes past the saved count were added during meshing. For example, with 100 saved and 140
    // now, positions 100 to 139 are deleted and the list shrinks back to 100.
    for (int i = int(count); i < int(boxes.Size()); ++i)
        delete boxes[i];
    boxes.SetSize(int(count));
    for (std::size_t i = 0; i < count; ++i) {
        const Saved::Box& entry = saved->boxes[i];
        // Restoring the children arrays overwrites any child link to a box freed above.
        std::memcpy(privateMember<ChildrenSlot>(*entry.box), entry.children, sizeof entry.children);
        privateMember<SizeSlot>(*entry.box) = entry.size;
        entry.box->flags = entry.flags;
    }
}
