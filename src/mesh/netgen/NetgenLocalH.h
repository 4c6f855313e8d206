#pragma once

// Sharing of Netgen local-size trees between meshes. Only for .cpp files of
// src/mesh (includes Netgen).
//
// The packaged Netgen keeps a mesh's tree as an owning raw pointer
// (Mesh::lochfunc): it frees the tree in ~Mesh and whenever it builds a new
// one (Mesh::SetLocalH, called by OCCSetLocalMeshSize, and by CalcLocalH,
// RestrictLocalH and CalcLocalHFromPointDistances when the mesh has no tree).
// Meshes that share one tree must therefore never let Netgen free it: a
// shared tree is owned by std::shared_ptr, and every mesh made here records
// the tree it borrows in its deleter, which detaches the tree before Netgen
// destroys the mesh. Netgen offers no setter for the pointer, so it is
// reached through an explicit template instantiation (the one place where
// C++ waives access checks).

#include <mystdlib.h>
#include <meshing.hpp>

#include <memory>

// A new empty Netgen mesh whose deleter knows about borrowed trees. Every
// netgen::Mesh that takes part in sharing must come from here.
std::shared_ptr<netgen::Mesh> makeNetgenMeshObject();

// The mesh's tree in shared ownership (null when it has none). A tree the
// mesh still owned is adopted: from then on the mesh only borrows it.
// Throws tavin_exception for a mesh not made by makeNetgenMeshObject.
std::shared_ptr<netgen::LocalH> shareLocalSizeTree(const std::shared_ptr<netgen::Mesh>& mesh);

// Lets the mesh use the given tree (null: no tree). Its own tree, if any, is
// freed; a tree it borrowed is only released.
void useLocalSizeTree(const std::shared_ptr<netgen::Mesh>& mesh, const std::shared_ptr<netgen::LocalH>& tree);

// Detaches a borrowed tree (the mesh has no tree afterwards) so that Netgen
// may build a new one; a tree the mesh owns is left to Netgen. Call before
// any Netgen operation that replaces the tree unconditionally.
void releaseBorrowedLocalSizeTree(const std::shared_ptr<netgen::Mesh>& mesh);
