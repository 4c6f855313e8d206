/*
 * Stores a face's node ids and owning element; neighbour and patch come later.
 */
#include "mesh/model/Face.h"

Face::Face(std::vector<int> nodes, int owner) : nodes(std::move(nodes)), owner(owner)
{
}
