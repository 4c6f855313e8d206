#pragma once

#include "mesh/model/ElementOfKind.h"

inline constexpr ElementKind lineKind{LINE, 3, 1, 2, "line"};
inline constexpr ElementKind line2Kind{LINE2, 21, 1, 3, "line2"};

// Two-node line: nodes 0 and 1.
class LINEelement : public ElementOfKind<lineKind>
{
public:
    using ElementOfKind::ElementOfKind;

    // Distance between nodes 0 and 1.
    double getLength() const override;
};

// Three-node line: corners 0 and 1, mid-side node 2 (adjacent to both).
class LINE2element : public ElementOfKind<line2Kind>
{
public:
    using ElementOfKind::ElementOfKind;

    // Straight distance between the corners (the curvature is ignored).
    double getLength() const override;
    // Flags node 2.
    void markMidNodes() override;
};
