#pragma once

// Copies and fingerprints of Netgen local-size trees. Only for .cpp files of
// src/mesh (includes Netgen).
//
// Meshing a face or a solid restricts the tree it uses (Netgen's CalcLocalH
// and its volume mesher's block filling lower sizes around the entity, and
// the lowering spreads to neighbouring boxes). When entities of one stage
// share one tree, each would see what the ones meshed before it left there,
// and the result would depend on the order in which they were meshed. An
// entity meshed against a copy of the tree leaves the shared one as it was,
// so that every entity of a stage sees the same sizes, whichever process
// meshes it and in whichever order. Netgen offers no copy, so the boxes'
// fields are reached through PrivateMember.h, as NetgenLocalH.cpp reaches
// Mesh::lochfunc.

#include <mystdlib.h>
#include <meshing.hpp>

#include <cstdint>
#include <memory>

// A deep copy: the same boxes in the same order (Netgen walks them in that
// order when it places inner points), with their sizes, centres, flags and
// links, the same grading, bounding box and dimension.
std::shared_ptr<netgen::LocalH> copyLocalSizeTree(const netgen::LocalH& tree);

// The tree as bytes and back, for a worker on another machine (the same
// build): boxes in order with their fields and links by position.
class ByteReader;
class ByteSink;
void writeLocalSizeTree(const netgen::LocalH& tree, ByteSink& sink);
std::shared_ptr<netgen::LocalH> readLocalSizeTree(ByteReader& reader);

// A hash of everything a copy must keep (box order, centres, half sizes,
// sizes, flags, tree structure, grading): equal trees give equal values.
std::uint64_t localSizeTreeFingerprint(const netgen::LocalH& tree);

// Undoes what meshing one entity does to a tree, in place: for as long as it
// lives it holds the sizes, flags and child links of the tree's boxes as
// they were when it was made, and on destruction (also when meshing threw)
// it puts them back and drops the boxes added since. Meshes that share the
// tree keep sharing it. Netgen refines a tree only by lowering sizes,
// changing flags and adding boxes, never by moving or removing one; a tree
// found otherwise is reported in the log and left as it is.
//
// This is the cheap way to the same end as a copy per entity: every entity
// of a stage meshed against the tree as it was before the stage.
class LocalSizeTreeRestore
{
public:
    explicit LocalSizeTreeRestore(netgen::LocalH& tree);
    ~LocalSizeTreeRestore();
    LocalSizeTreeRestore(const LocalSizeTreeRestore&) = delete;
    LocalSizeTreeRestore& operator=(const LocalSizeTreeRestore&) = delete;

private:
    struct Saved;
    netgen::LocalH& tree;
    std::unique_ptr<Saved> saved;
};
