#pragma once

#include "mesh/model/ElementOfKind.h"

inline constexpr ElementKind triKind{TRI, 5, 2, 3, "triangle"};
inline constexpr ElementKind quadKind{QUAD, 9, 2, 4, "quadrangle"};
inline constexpr ElementKind tri2Kind{TRI2, 22, 2, 6, "triangle2"};

// Three-node triangle; its only face is itself (0, 1, 2).
class TRIelement : public ElementOfKind<triKind>
{
public:
    using ElementOfKind::ElementOfKind;

    double getArea() const override;
    std::vector<Face> getFaces() const override;
};

// Four-node quadrilateral 0-1-2-3 around its boundary; its only face is
// itself.
class QUADelement : public ElementOfKind<quadKind>
{
public:
    using ElementOfKind::ElementOfKind;

    // The two corners next to node along the boundary.
    std::vector<std::shared_ptr<Node>> getAdjacentNodes(const std::shared_ptr<Node>& node) const override;
    // Sum of the triangles (0, 1, 2) and (0, 2, 3).
    double getArea() const override;
    std::vector<Face> getFaces() const override;
};

// Six-node triangle: corners 0..2, mid-side nodes 3..5 (every other node
// counts as adjacent). It has no face record, so the OpenFOAM writer never
// patches a face with it.
class TRI2element : public ElementOfKind<tri2Kind>
{
public:
    using ElementOfKind::ElementOfKind;

    // Area of the corner triangle (curved sides are ignored).
    double getArea() const override;
    // Flags nodes 3, 4, 5.
    void markMidNodes() override;
};
