/*
 * Keeps Netgen local-size trees shareable between meshes: each shared netgen::Mesh carries a
 * BorrowingMeshDeleter whose borrowed field holds the shared_ptr of the tree it uses. A mesh
 * counts as borrowing only while its lochfunc slot still equals that pointer. The three tree
 * functions read and rewrite the slot and the field together. The deleter clears a matching slot
 * before delete, so ~Mesh never frees a shared tree.
 */
#include "mesh/netgen/NetgenLocalH.h"

#include "mesh/netgen/PrivateMember.h"
#include "tavin_exception.h"

namespace {

// Mesh::lochfunc, which Netgen offers no setter for.
struct LocalHSlot
{
    using type = netgen::LocalH* netgen::Mesh::*;
    friend type memberOf(LocalHSlot);
};

template struct MemberGrant<LocalHSlot, &netgen::Mesh::lochfunc>;

netgen::LocalH*& treeSlot(netgen::Mesh& mesh)
{
    return privateMember<LocalHSlot>(mesh);
}

// Deleter of every shared netgen::Mesh: remembers the tree the mesh borrows
// and takes it away before ~Mesh would free it.
struct BorrowingMeshDeleter
{
    std::shared_ptr<netgen::LocalH> borrowed;

    void operator()(netgen::Mesh* mesh) const
    {
        // If Netgen has replaced the tree since, the slot no longer matches: the new tree is the
        // mesh's own and ~Mesh frees it.
        if (borrowed && treeSlot(*mesh) == borrowed.get())
            treeSlot(*mesh) = nullptr;
        delete mesh;
    }
};

BorrowingMeshDeleter& deleterOf(const std::shared_ptr<netgen::Mesh>& mesh)
{
    auto* deleter = std::get_deleter<BorrowingMeshDeleter>(mesh);
    if (!deleter)
        throw tavin_exception("Netgen mesh without local size bookkeeping: it was not made by NetgenMesh");
    return *deleter;
}

bool borrows(const BorrowingMeshDeleter& deleter, netgen::Mesh& mesh)
{
    return deleter.borrowed && treeSlot(mesh) == deleter.borrowed.get();
}

} // namespace

std::shared_ptr<netgen::Mesh> makeNetgenMeshObject()
{
    return std::shared_ptr<netgen::Mesh>(new netgen::Mesh(), BorrowingMeshDeleter{});
}

std::shared_ptr<netgen::LocalH> shareLocalSizeTree(const std::shared_ptr<netgen::Mesh>& mesh)
{
    BorrowingMeshDeleter& deleter = deleterOf(mesh);
    // Returning the stored pointer keeps one control block per tree; adopting the raw pointer
    // again would create a second owner.
    if (borrows(deleter, *mesh))
        return deleter.borrowed;
    netgen::LocalH* own = treeSlot(*mesh);
    deleter.borrowed = own ? std::shared_ptr<netgen::LocalH>(own) : nullptr;
    return deleter.borrowed;
}

void useLocalSizeTree(const std::shared_ptr<netgen::Mesh>& mesh, const std::shared_ptr<netgen::LocalH>& tree)
{
    BorrowingMeshDeleter& deleter = deleterOf(mesh);
    netgen::LocalH*& slot = treeSlot(*mesh);
    if (borrows(deleter, *mesh) && deleter.borrowed == tree)
        return;
    // A tree the mesh owns is freed here. A borrowed one lives on through its other owners, and
    // this mesh's share is dropped when the field is overwritten below.
    if (!borrows(deleter, *mesh))
        delete slot;
    slot = tree.get();
    deleter.borrowed = tree;
}

void releaseBorrowedLocalSizeTree(const std::shared_ptr<netgen::Mesh>& mesh)
{
    BorrowingMeshDeleter& deleter = deleterOf(mesh);
    if (borrows(deleter, *mesh))
        treeSlot(*mesh) = nullptr;
    // The reset also runs when the slot has moved on, which drops a stale reference to a tree the
    // mesh no longer uses.
    deleter.borrowed.reset();
}
