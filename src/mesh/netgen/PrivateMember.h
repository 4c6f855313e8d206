#pragma once

// Reaching members the packaged Netgen keeps private and offers no accessor
// for (a mesh's local-size tree, the boxes of a tree). Only for .cpp files.
//
// An explicit template instantiation may name private members (the one place
// where C++ waives access checks); the friend function it defines hands out
// the member pointer. In a .cpp file, within an unnamed namespace:
//
//   struct TreeSlot { using type = netgen::LocalH* netgen::Mesh::*; friend type memberOf(TreeSlot); };
//   template struct MemberGrant<TreeSlot, &netgen::Mesh::lochfunc>;
//   ... privateMember<TreeSlot>(mesh) ...
//
// The grant is instantiated once per slot, so a slot belongs to one file.
// Everything here is in the unnamed namespace of the including file, as the
// slots are: the friend declared in a slot and the one the grant defines must
// be the same function.
namespace {

template <typename Slot, typename Slot::type Member>
struct MemberGrant
{
    friend typename Slot::type memberOf(Slot) { return Member; }
};

// The member the slot stands for, of the given owner.
template <typename Slot, typename Owner>
auto& privateMember(Owner& owner)
{
    return owner.*memberOf(Slot{});
}

} // namespace
