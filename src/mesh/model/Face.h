#pragma once

#include <string>
#include <vector>

// One face of a volume element (or a surface element itself), as node ids.
// The OpenFOAM writer matches faces by their node set and records the cells
// on both sides and the boundary patch they belong to.
class Face
{
public:
    // neighbour = 0 (none), empty patch.
    Face(std::vector<int> nodes, int owner);

    const std::vector<int>& getNodes() const { return nodes; }
    int getOwner() const { return owner; }
    int getNeighbour() const { return neighbour; }
    void setNeighbour(int id) { neighbour = id; }
    // True when no element lies on the other side (neighbour is 0; element
    // ids start at 1).
    bool isBoundary() const { return neighbour == 0; }
    const std::string& getPatch() const { return patch; }
    void setPatch(const std::string& name) { patch = name; }

private:
    std::vector<int> nodes;
    int owner;
    int neighbour = 0;
    std::string patch;
};
