// Element kinds, the factory, faces and face keys.
#include "mesh/model/ElementFactory.h"
#include "mesh/model/Node.h"
#include "mesh/model/vector_with_hash.h"

#include "MeshFixtures.h"

#include <gtest/gtest.h>

#include <unordered_map>

namespace {

std::vector<std::shared_ptr<Node>> makeNodes(const std::vector<std::vector<double>>& points)
{
    std::vector<std::shared_ptr<Node>> nodes;
    for (const auto& p : points)
        nodes.push_back(std::make_shared<Node>(static_cast<int>(nodes.size()) + 1, p[0], p[1], p[2]));
    return nodes;
}

std::vector<int> idsOf(const std::vector<std::shared_ptr<Node>>& nodes)
{
    std::vector<int> ids;
    for (const auto& node : nodes)
        ids.push_back(node->getId());
    return ids;
}

std::shared_ptr<Element> elementOn(ElementTypes type, const std::vector<std::shared_ptr<Node>>& nodes)
{
    auto element = createElement(type);
    element->setNodes(nodes);
    // Every element gets id 9, the owner that the face-table test expects.
    element->setId(9);
    return element;
}

// A node list of n nodes numbered 1..n at distinct points.
std::vector<std::shared_ptr<Node>> numberedNodes(int n)
{
    std::vector<std::shared_ptr<Node>> nodes;
    for (int i = 1; i <= n; ++i)
        nodes.push_back(std::make_shared<Node>(i, i, i * i, 0));
    return nodes;
}

} // namespace

TEST(ElementFactory, EveryKindCarriesItsConstants)
{
    struct Row
    {
        ElementTypes type;
        int vtk, dimension, nodes;
        const char* name;
    };
    // vtk holds the standard VTK cell type numbers, 13 being the wedge and 24 the quadratic
    // tetrahedron.
    const Row table[] = {{LINE, 3, 1, 2, "line"},          {TRI, 5, 2, 3, "triangle"},
                         {QUAD, 9, 2, 4, "quadrangle"},     {TETRA, 10, 3, 4, "tetrahedron"},
                         {HEXA, 12, 3, 8, "hexahedron"},    {PRISM, 13, 3, 6, "prism"},
                         {PYRA, 14, 3, 5, "pyramid"},       {LINE2, 21, 1, 3, "line2"},
                         {TRI2, 22, 2, 6, "triangle2"},     {TETRA2, 24, 3, 10, "tetrahedron2"}};
    for (const Row& row : table) {
        auto element = createElement(row.type);
        SCOPED_TRACE(row.name);
        EXPECT_EQ(element->getType(), row.type);
        EXPECT_EQ(element->getVtkType(), row.vtk);
        EXPECT_EQ(element->getDimension(), row.dimension);
        EXPECT_EQ(element->getNodeCount(), row.nodes);
        EXPECT_EQ(element->getTypeName(), row.name);
        // A new element has no nodes, no entity and refine level 0.
        EXPECT_TRUE(element->getNodes().empty());
        EXPECT_EQ(element->getEntity(), nullptr);
        EXPECT_EQ(element->getRefine(), 0);
    }
}

TEST(ElementFactory, ValuesNamingNoKindGiveALine)
{
    for (int value : {0, 10, 12, 99, -3}) {
        auto element = createElement(static_cast<ElementTypes>(value));
        EXPECT_EQ(element->getType(), LINE) << value;
        EXPECT_EQ(element->getTypeName(), "line") << value;
    }
}

TEST(Element, AdjacentCornersFollowTheKindTables)
{
    // Elements link their nodes weakly: the lists keep them alive.
    auto hexaNodes = numberedNodes(8);
    auto hexa = elementOn(HEXA, hexaNodes);
    // Node 3 of the hexahedron (index 2) links to 4, 7 and 2, in the order returned; node 5 to 6,
    // 1 and 8.
    EXPECT_EQ(idsOf(hexa->getAdjacentNodes(hexaNodes[2])), (std::vector<int>{4, 7, 2}));
    EXPECT_EQ(idsOf(hexa->getAdjacentNodes(hexaNodes[4])), (std::vector<int>{6, 1, 8}));

    auto pyramidNodes = numberedNodes(5);
    auto pyramid = elementOn(PYRA, pyramidNodes);
    // The pyramid's apex, node 5, links to all four base corners; base corner 4 links to 1, 5 and
    // 3.
    EXPECT_EQ(idsOf(pyramid->getAdjacentNodes(pyramidNodes[4])), (std::vector<int>{1, 2, 3, 4}));
    EXPECT_EQ(idsOf(pyramid->getAdjacentNodes(pyramidNodes[3])), (std::vector<int>{1, 5, 3}));

    auto prismNodes = numberedNodes(6);
    auto prism = elementOn(PRISM, prismNodes);
    EXPECT_EQ(idsOf(prism->getAdjacentNodes(prismNodes[2])), (std::vector<int>{6, 1, 2}));
    // A node of no corner is taken as the last corner and reads nothing
    // outside the list.
    auto stranger = std::make_shared<Node>(77, 0, 0, 0);
    // The last corner is node 6, whose neighbours are 3, 4 and 5.
    EXPECT_EQ(idsOf(prism->getAdjacentNodes(stranger)), (std::vector<int>{3, 4, 5}));

    auto quadNodes = numberedNodes(4);
    auto quad = elementOn(QUAD, quadNodes);
    EXPECT_EQ(idsOf(quad->getAdjacentNodes(quadNodes[3])), (std::vector<int>{1, 3}));
}

TEST(Element, SimplexAndSecondOrderKindsListEveryOtherNode)
{
    auto tetra2Nodes = numberedNodes(10);
    auto tetra2 = elementOn(TETRA2, tetra2Nodes);
    auto adjacent = idsOf(tetra2->getAdjacentNodes(tetra2Nodes[1]));
    // Every node but node 2 itself, mid-side nodes included.
    EXPECT_EQ(adjacent, (std::vector<int>{1, 3, 4, 5, 6, 7, 8, 9, 10}));
    auto triangleNodes = numberedNodes(3);
    auto triangle = elementOn(TRI, triangleNodes);
    EXPECT_EQ(idsOf(triangle->getAdjacentNodes(triangleNodes[0])), (std::vector<int>{2, 3}));
}

TEST(Element, MeasuresBelongToTheirKinds)
{
    auto rightTriangle = makeNodes({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}});
    auto unitSquare = makeNodes({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}});
    auto tetraNodes = makeNodes({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}});

    EXPECT_DOUBLE_EQ(elementOn(TRI, rightTriangle)->getArea(), 0.5);
    EXPECT_DOUBLE_EQ(elementOn(QUAD, unitSquare)->getArea(), 1.0);
    EXPECT_DOUBLE_EQ(elementOn(LINE, makeNodes({{0, 0, 0}, {3, 4, 0}}))->getLength(), 5.0);
    // LINE2 measures between its first two nodes; the third, at (9, 9, 9), leaves the length at 5.
    EXPECT_DOUBLE_EQ(elementOn(LINE2, makeNodes({{0, 0, 0}, {3, 4, 0}, {9, 9, 9}}))->getLength(), 5.0);

    // A measure that does not belong to the kind gives 0 rather than an error.
    EXPECT_EQ(elementOn(TRI, rightTriangle)->getLength(), 0.0);
    EXPECT_EQ(elementOn(TETRA, tetraNodes)->getArea(), 0.0);
    EXPECT_EQ(elementOn(TETRA, tetraNodes)->getVolume(), 0.0);
    EXPECT_EQ(elementOn(QUAD, unitSquare)->getVolume(), 0.0);
    // Too few nodes: no measure rather than a read past the list.
    EXPECT_EQ(elementOn(TRI, makeNodes({{0, 0, 0}, {1, 0, 0}}))->getArea(), 0.0);
}

TEST(Element, CentreAveragesAllNodesMidSideIncluded)
{
    auto straight = makeNodes({{0, 0, 0}, {6, 0, 0}, {0, 6, 0}, {3, 0, 0}, {3, 3, 0}, {0, 3, 0}});
    auto curved = makeNodes({{0, 0, 0}, {6, 0, 0}, {0, 6, 0}, {3, -6, 0}, {3, 3, 0}, {0, 3, 0}});
    // x: (0 + 6 + 0 + 3 + 3 + 0) / 6 = 2 and y: (0 + 0 + 6 + 0 + 3 + 3) / 6 = 2; moving the first
    // mid-side node to y = −6 brings y to (0 + 0 + 6 − 6 + 3 + 3) / 6 = 1.
    EXPECT_EQ(elementOn(TRI2, straight)->getCenter(), (std::vector<double>{2, 2, 0}));
    EXPECT_EQ(elementOn(TRI2, curved)->getCenter(), (std::vector<double>{2, 1, 0}));
    // With no nodes the centre is the origin.
    EXPECT_EQ(createElement(TRI)->getCenter(), (std::vector<double>{0, 0, 0}));
}

TEST(Element, FaceTablesListNodeIdsWithTheElementAsOwner)
{
    // Collects each face's node ids after checking that the face is a boundary face with no patch,
    // owned by the element's id 9.
    auto faceIds = [](const std::shared_ptr<Element>& element) {
        std::vector<std::vector<int>> ids;
        for (const Face& face : element->getFaces()) {
            EXPECT_EQ(face.getOwner(), 9);
            EXPECT_TRUE(face.isBoundary());
            EXPECT_TRUE(face.getPatch().empty());
            ids.push_back(face.getNodes());
        }
        return ids;
    };
    using Table = std::vector<std::vector<int>>;
    EXPECT_EQ(faceIds(elementOn(TRI, numberedNodes(3))), (Table{{1, 2, 3}}));
    EXPECT_EQ(faceIds(elementOn(QUAD, numberedNodes(4))), (Table{{1, 2, 3, 4}}));
    EXPECT_EQ(faceIds(elementOn(TETRA, numberedNodes(4))), (Table{{1, 2, 3}, {2, 4, 3}, {4, 1, 3}, {1, 4, 2}}));
    // The hexahedron's first face is its base 1-2-3-4; the prism lists its two triangles first and
    // last, its three quadrangles between.
    EXPECT_EQ(faceIds(elementOn(HEXA, numberedNodes(8))),
              (Table{{1, 2, 3, 4}, {2, 6, 7, 3}, {6, 5, 8, 7}, {5, 1, 4, 8}, {4, 3, 7, 8}, {6, 2, 1, 5}}));
    EXPECT_EQ(faceIds(elementOn(PRISM, numberedNodes(6))),
              (Table{{1, 2, 3}, {1, 4, 5, 2}, {3, 6, 4, 1}, {2, 5, 6, 3}, {4, 6, 5}}));
    // Kinds without a face table, the pyramid and the second-order kinds among them, return no
    // faces; ten nodes cover the largest kind.
    for (ElementTypes none : {LINE, LINE2, PYRA, TRI2, TETRA2})
        EXPECT_TRUE(elementOn(none, numberedNodes(10))->getFaces().empty()) << none;
}

TEST(Element, CopiesKeepLinksAndCompareById)
{
    auto nodes = numberedNodes(4);
    auto entity = fixtures::solidEntity("Solid_1", 1);
    auto tetra = createElement(TETRA);
    tetra->setNodes(nodes);
    tetra->setEntity(entity);
    tetra->setRefine(1);
    tetra->setId(4);
    auto copy = createElement(TETRA);
    *copy = *tetra;
    EXPECT_EQ(copy->getNodes(), nodes);
    EXPECT_EQ(copy->getEntity(), entity);
    EXPECT_EQ(copy->getRefine(), 1);
    EXPECT_TRUE(*copy == *tetra);

    auto part = elementOn(TRI, {nodes[2], nodes[0], nodes[3]});
    // part's nodes 3, 1 and 4 all belong to tetra, order aside; the reverse fails, and an element
    // without nodes counts as contained.
    EXPECT_TRUE(tetra->containsNodesOf(part));
    EXPECT_FALSE(part->containsNodesOf(tetra));
    EXPECT_TRUE(tetra->containsNodesOf(createElement(TRI)));
}

TEST(Element, ExpiredNodesThrowFromGetNodesButNotFromMeasures)
{
    auto element = createElement(TRI);
    element->setNodes(makeNodes({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}})); // nodes die at once
    // getNodes throws std::bad_weak_ptr, the exception a shared_ptr built from an expired weak_ptr
    // throws, while getArea gives 0 and getFaces nothing.
    EXPECT_THROW(element->getNodes(), std::bad_weak_ptr);
    EXPECT_EQ(element->getArea(), 0.0);
    EXPECT_TRUE(element->getFaces().empty());
}

TEST(FaceKey, NodeOrderDoesNotMatter)
{
    vector_with_hash a({3, 7, 5});
    vector_with_hash b({5, 3, 7});
    EXPECT_TRUE(a == b);
    // Values are sorted, so a equals b; the hash XORs each value times 31 into 7654321, so 3, 5
    // and 7 give 93, 155 and 217, and XOR ignores order.
    EXPECT_EQ(a.getHash(), b.getHash());
    EXPECT_EQ(a.getValues(), (std::vector<int>{3, 5, 7}));
    // One differing value breaks equality.
    EXPECT_FALSE(a == vector_with_hash({3, 7, 6}));
    // 7654321 ^ 93 ^ 155 ^ 217
    EXPECT_EQ(a.getHash(), 7654321u ^ 93u ^ 155u ^ 217u);
}

TEST(FaceKey, ProductsBeyond32BitsWrapAndSignExtend)
{
    // 100000000 * 31 wraps in 32 bits to -1194967296, sign-extended.
    auto wrapped = static_cast<std::uint64_t>(static_cast<std::int64_t>(-1194967296));
    EXPECT_EQ(vector_with_hash({100000000}).getHash(), 7654321u ^ wrapped);
    // −1 × 31 = −31 needs no wrap but is sign-extended the same way, setting all upper 32 bits.
    auto negative = static_cast<std::uint64_t>(static_cast<std::int64_t>(-31));
    EXPECT_EQ(vector_with_hash({-1}).getHash(), 7654321u ^ negative);
}

TEST(FaceKey, ServesAsUnorderedMapKey)
{
    // The key's hash and == let it index an unordered_map, so a lookup with the same ids in
    // another order finds the same entry.
    std::unordered_map<vector_with_hash, int> positions;
    positions.emplace(vector_with_hash({1, 2, 3}), 0);
    positions.emplace(vector_with_hash({2, 3, 4}), 1);
    EXPECT_EQ(positions.at(vector_with_hash({3, 1, 2})), 0);
    EXPECT_EQ(positions.count(vector_with_hash({1, 2, 4})), 0u);
}
