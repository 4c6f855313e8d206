#pragma once

#include "mesh/model/ElementOfKind.h"

// Volume kinds. None of them measures its volume (getVolume is 0 by design:
// the mesh sums surface areas instead where it needs a measure).

inline constexpr ElementKind tetraKind{TETRA, 10, 3, 4, "tetrahedron"};
inline constexpr ElementKind hexaKind{HEXA, 12, 3, 8, "hexahedron"};
inline constexpr ElementKind prismKind{PRISM, 13, 3, 6, "prism"};
inline constexpr ElementKind pyraKind{PYRA, 14, 3, 5, "pyramid"};
inline constexpr ElementKind tetra2Kind{TETRA2, 24, 3, 10, "tetrahedron2"};

// Four-node tetrahedron (every other corner is adjacent).
class TETRAelement : public ElementOfKind<tetraKind>
{
public:
    using ElementOfKind::ElementOfKind;

    // (0, 1, 2), (1, 3, 2), (3, 0, 2), (0, 3, 1)
    std::vector<Face> getFaces() const override;
};

// Eight-node hexahedron: bottom 0-1-2-3, node i+4 above node i.
class HEXAelement : public ElementOfKind<hexaKind>
{
public:
    using ElementOfKind::ElementOfKind;

    // The three corners joined to node by an edge.
    std::vector<std::shared_ptr<Node>> getAdjacentNodes(const std::shared_ptr<Node>& node) const override;
    // Six quadrilaterals, bottom first.
    std::vector<Face> getFaces() const override;
};

// Six-node prism: bottom 0-1-2, node i+3 above node i.
class PRISMelement : public ElementOfKind<prismKind>
{
public:
    using ElementOfKind::ElementOfKind;

    // The three corners joined to node by an edge (for a node that is no
    // corner: those of corner 5).
    std::vector<std::shared_ptr<Node>> getAdjacentNodes(const std::shared_ptr<Node>& node) const override;
    // Bottom triangle, three quadrilaterals, top triangle.
    std::vector<Face> getFaces() const override;
};

// Five-node pyramid: base 0-1-2-3, apex 4. It has no face table.
class PYRAelement : public ElementOfKind<pyraKind>
{
public:
    using ElementOfKind::ElementOfKind;

    // Base corners: the two base neighbours and the apex; apex: the base.
    std::vector<std::shared_ptr<Node>> getAdjacentNodes(const std::shared_ptr<Node>& node) const override;
};

// Ten-node tetrahedron: corners 0..3, mid-side nodes 4..9 (every other node
// counts as adjacent). It has no face table.
class TETRA2element : public ElementOfKind<tetra2Kind>
{
public:
    using ElementOfKind::ElementOfKind;

    // Flags nodes 4..9.
    void markMidNodes() override;
};
