#pragma once

#include "mesh/model/Element.h"

// Base of the concrete kinds: fixes the kind's constants and gives the
// answers most kinds share (every other node is adjacent, no length, area or
// volume, no mid-side nodes, no faces); each kind overrides what differs.
template <const ElementKind& Kind>
class ElementOfKind : public Element
{
public:
    explicit ElementOfKind(const std::shared_ptr<MeshEntity>& entity = nullptr,
                           const std::vector<std::shared_ptr<Node>>& nodes = {})
        : Element(Kind, entity, nodes)
    {
    }

    std::vector<std::shared_ptr<Node>> getAdjacentNodes(const std::shared_ptr<Node>& node) const override
    {
        return otherNodes(node);
    }
    double getLength() const override { return 0.0; }
    double getArea() const override { return 0.0; }
    double getVolume() const override { return 0.0; }
    void markMidNodes() override {}
    std::vector<Face> getFaces() const override { return {}; }
};
