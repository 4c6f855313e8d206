// The OpenFOAM polyMesh writer: file layout, face table of every cell kind,
// patches, cell zones, order and orientation, coordinates, and failures that
// leave a previous polyMesh whole. checkMesh reads the results in
// ExternalReadersTest.
#include "mesh/model/Mesh.h"

#include "tavin_exception.h"

#include "MeshFixtures.h"
#include "common/TestSupport.h"

#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <map>
#include <cmath>
#include <sstream>

using fixtures::addElement;
using fixtures::addNode;

namespace {

using Vector = std::array<double, 3>;

// One patch as read from the boundary file: its name, its face count (nFaces) and the index of its
// first face in the faces list (startFace).
struct Patch
{
    std::string name;
    int size;
    int start;
};

// The five files read back in the simplest way that fits what the writer
// produces: skip to the count, then one entry per line.
struct PolyMesh
{
    // Point coordinates indexed by point number, the numbers that faces refer to.
    std::vector<Vector> points;
    // Each face as its point numbers in written order; that order sets the direction of the normal
    // computed in areaOf.
    std::vector<std::vector<int>> faces;
    // Owner cell of each face, one entry per face.
    std::vector<int> owner;
    // Neighbour cell of internal faces only; its size is the number of internal faces, which come
    // first in faces.
    std::vector<int> neighbour;
    std::vector<Patch> patches;

    // Takes the polyMesh folder itself and parses each of the five files through entries, so a
    // file without a "(" line yields an empty list.
    explicit PolyMesh(const std::filesystem::path& folder)
    {
        for (const auto& line : entries(folder / "points")) {
            Vector p{};
            // A line such as "    (  0    0    0  )" parses because each space in the format skips
            // any run of whitespace.
            std::sscanf(line.c_str(), " ( %lf %lf %lf )", &p[0], &p[1], &p[2]);
            points.push_back(p);
        }
        for (const auto& line : entries(folder / "faces")) {
            // A face line starts with its point count and a "(" token; the count sizes ids, and
            // the closing bracket is left unread.
            std::istringstream in(line);
            std::size_t n = 0;
            std::string bracket;
            in >> n >> bracket;
            std::vector<int> ids(n);
            for (int& id : ids)
                in >> id;
            faces.push_back(ids);
        }
        for (const auto& line : entries(folder / "owner"))
            owner.push_back(std::stoi(line));
        for (const auto& line : entries(folder / "neighbour"))
            neighbour.push_back(std::stoi(line));
        auto boundary = entries(folder / "boundary");
        // Each patch takes six lines: name, "{", type, nFaces, startFace and "}". The test i + 5 <
        // size + 1 admits a block only if its first five lines exist, without subtracting from an
        // unsigned size: with 12 lines, i = 0 and 6 pass and i = 12 stops.
        for (std::size_t i = 0; i + 5 < boundary.size() + 1; i += 6) {
            int size = 0, start = 0;
            // The name is the block's first line as written; nFaces and startFace come from its
            // fourth and fifth lines.
            std::sscanf(boundary[i + 3].c_str(), " nFaces %d;", &size);
            std::sscanf(boundary[i + 4].c_str(), " startFace %d;", &start);
            patches.push_back({boundary[i], size, start});
        }
    }

    // The lines between the "(" after the count and the closing ")".
    static std::vector<std::string> entries(const std::filesystem::path& file)
    {
        // Lines up to the first one that is exactly "(" are skipped, which passes over the banner,
        // the FoamFile header and the count; with no such line nothing is returned.
        std::istringstream in(readTextFile(file));
        std::string line;
        while (std::getline(in, line) && line != "(") {
        }
        std::vector<std::string> lines;
        // Collection stops at the first line that is exactly ")", so an indented bracket inside an
        // entry does not end it.
        while (std::getline(in, line) && line != ")")
            lines.push_back(line);
        return lines;
    }

    // Relies on each cell owning at least one face, so the largest owner label plus one is the
    // cell count.
    int cellCount() const { return *std::max_element(owner.begin(), owner.end()) + 1; }

    // Newell area vector of face f, and its centre.
    Vector areaOf(std::size_t f) const
    {
        // Summing over each edge p to q gives the face area times its unit normal, by the
        // right-hand rule on the point order. Example: for the unit square (0,0,0), (1,0,0),
        // (1,1,0), (0,1,0) only the edge (1,1) to (0,1) adds to z, 0.5 × 1 × 2 = 1, so n = (0, 0,
        // 1).
        Vector n{0, 0, 0};
        const auto& ids = faces[f];
        for (std::size_t i = 0; i < ids.size(); ++i) {
            const Vector& p = points[static_cast<std::size_t>(ids[i])];
            const Vector& q = points[static_cast<std::size_t>(ids[(i + 1) % ids.size()])];
            n[0] += 0.5 * (p[1] - q[1]) * (p[2] + q[2]);
            n[1] += 0.5 * (p[2] - q[2]) * (p[0] + q[0]);
            n[2] += 0.5 * (p[0] - q[0]) * (p[1] + q[1]);
        }
        return n;
    }
    Vector centreOf(std::size_t f) const
    {
        // The plain mean of the face's points, not weighted by area.
        Vector c{0, 0, 0};
        for (int id : faces[f])
            for (int k = 0; k < 3; ++k)
                c[k] += points[static_cast<std::size_t>(id)][k] / static_cast<double>(faces[f].size());
        return c;
    }
};

// The zones of a cellZones file: name and cell labels.
std::vector<std::pair<std::string, std::vector<int>>> cellZones(const std::filesystem::path& file)
{
    // Each zone block is its name, "{", the type line, the cellLabels line, the count, "(", the
    // labels, then ")", ";" and "}"; the type and label-list lines are checked as each block is
    // read.
    std::vector<std::pair<std::string, std::vector<int>>> zones;
    std::istringstream in(readTextFile(file));
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    auto open = std::find(lines.begin(), lines.end(), "(");
    if (open == lines.end())
        return zones;
    // Drops everything up to and including the list's "(", so lines[0] is the first zone's name.
    lines.erase(lines.begin(), open + 1);
    // The loop runs while a six-line zone header still fits, so the list's closing ")" and what
    // follows end the parsing.
    for (std::size_t i = 0; i + 5 < lines.size();) {
        std::pair<std::string, std::vector<int>> zone{lines[i], {}};
        EXPECT_EQ(lines[i + 2], "    type cellZone;");
        EXPECT_EQ(lines[i + 3], "    cellLabels List<label>");
        // Labels start at i + 6, after the count line and the "(" line.
        std::size_t count = std::stoul(lines[i + 4]);
        for (std::size_t k = 0; k < count; ++k)
            zone.second.push_back(std::stoi(lines[i + 6 + k]));
        zones.push_back(zone);
        // A zone of 7 labels starting at i = 0 spans 6 + 7 + 3 = 16 lines, so the next zone starts
        // at 16.
        i += 6 + count + 3; // ")", ";", "}"
    }
    return zones;
}

// Names of what a folder holds.
std::vector<std::string> namesIn(const std::filesystem::path& folder)
{
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    // Sorted so that comparisons do not depend on the order the directory is listed in.
    std::sort(names.begin(), names.end());
    return names;
}

// Fixture giving each test a folder to export into; exported writes the "OF" format there and
// parses the polyMesh folder the writer creates inside it.
class OFMesh : public testing::Test
{
protected:
    ScopedTempFolder temp;
    TemporaryFolder folder;

    PolyMesh exported(Mesh& mesh)
    {
        mesh.exportMesh(folder.str(), "OF", 0);
        return PolyMesh(folder.path() / "polyMesh");
    }
};

// Every cell is closed and every face points out of its owner: the outward
// area vectors of a cell's faces add up to zero, and each face's normal
// points from the owner's centre towards the face.
void expectClosedOutwardCells(const PolyMesh& poly)
{
    // Per cell: the signed sum of face area vectors, the sum of face centres and the face count;
    // centre sum over count stands for the cell's centre.
    std::vector<Vector> sums(static_cast<std::size_t>(poly.cellCount()), Vector{0, 0, 0});
    std::vector<Vector> centres(sums.size(), Vector{0, 0, 0});
    std::vector<int> faceCount(sums.size(), 0);
    // A face's area vector points out of its owner, so it is added for the owner and subtracted
    // for the neighbour, for which it points inward.
    auto visit = [&](std::size_t f, int cell, double sign) {
        Vector a = poly.areaOf(f);
        Vector c = poly.centreOf(f);
        for (int k = 0; k < 3; ++k) {
            sums[static_cast<std::size_t>(cell)][k] += sign * a[k];
            centres[static_cast<std::size_t>(cell)][k] += c[k];
        }
        ++faceCount[static_cast<std::size_t>(cell)];
    };
    for (std::size_t f = 0; f < poly.faces.size(); ++f) {
        visit(f, poly.owner[f], 1.0);
        // Only the first neighbour.size() faces are internal and have a neighbour; the rest are
        // boundary faces with an owner alone.
        if (f < poly.neighbour.size())
            visit(f, poly.neighbour[f], -1.0);
    }
    for (std::size_t c = 0; c < sums.size(); ++c)
        for (int k = 0; k < 3; ++k)
            EXPECT_NEAR(sums[c][k], 0.0, 1e-12) << "cell " << c;
    for (std::size_t f = 0; f < poly.faces.size(); ++f) {
        auto cell = static_cast<std::size_t>(poly.owner[f]);
        Vector a = poly.areaOf(f);
        Vector c = poly.centreOf(f);
        double outward = 0;
        for (int k = 0; k < 3; ++k)
            outward += a[k] * (c[k] - centres[cell][k] / faceCount[cell]);
        EXPECT_GT(outward, 0.0) << "face " << f;
    }
}

} // namespace

TEST_F(OFMesh, TwoTetrahedraGiveOneInternalFaceAndOnePatch)
{
    auto mesh = fixtures::twoTetrahedra();
    PolyMesh poly = exported(*mesh);

    // Four faces per tetrahedron, the shared one written once: 4 + 4 − 1 = 7.
    ASSERT_EQ(poly.faces.size(), 7u);
    // The internal face comes first, owned by cell 0 with neighbour 1; then the six boundary
    // faces, cell 0's three before cell 1's.
    EXPECT_EQ(poly.owner, (std::vector<int>{0, 0, 0, 0, 1, 1, 1}));
    EXPECT_EQ(poly.neighbour, (std::vector<int>{1}));
    std::vector<int> shared = poly.faces[0];
    // Sorted because only which points the shared face holds is checked here; its orientation is
    // checked by expectClosedOutwardCells.
    std::sort(shared.begin(), shared.end());
    EXPECT_EQ(shared, (std::vector<int>{0, 1, 2}));
    ASSERT_EQ(poly.patches.size(), 1u);
    EXPECT_EQ(poly.patches[0].name, "Face_1");
    EXPECT_EQ(poly.patches[0].size, 6);
    // startFace 1: the boundary faces follow the single internal face.
    EXPECT_EQ(poly.patches[0].start, 1);
    // Point numbers start at 0 in ascending node id.
    EXPECT_EQ(poly.points.size(), 5u);
    EXPECT_EQ(poly.points[4], (Vector{0.3, 0.3, -1}));
    expectClosedOutwardCells(poly);
}

TEST_F(OFMesh, FilesCarryTheBannerAndHeader)
{
    auto mesh = fixtures::twoTetrahedra();
    mesh->exportMesh(folder.str(), "OF", 0);
    // The whole boundary file: banner, FoamFile header, then the patch count and one six-line
    // block per patch, the layout PolyMesh's parser reads.
    EXPECT_EQ(readTextFile(folder.path() / "polyMesh" / "boundary"),
              "//*******************************************\n"
              "//                                           \n"
              "//        Mesh converted by TAVIN            \n"
              "//                                           \n"
              "//*******************************************\n"
              "\tFoamFile\n\t{\n\t\tversion\t\t2.0;\n\t\tformat\t\tascii;\n\t\tclass\t\tpolyBoundaryMesh;\n"
              "\t\tlocation\t\"constant / polyMesh\";\n\t\tobject\t\tboundary;\n\t}\n\n\n"
              "1\n(\nFace_1\n{\n    type    patch;\n    nFaces    6;\n    startFace    1;\n}\n)\n");
    std::string faces = readTextFile(folder.path() / "polyMesh" / "faces");
    EXPECT_NE(faces.find("\t\tclass\t\tfaceList;\n"), std::string::npos);
    // The face count 7 on its own line, then the list's "(" and the first face, a triangle.
    EXPECT_NE(faces.find("\n7\n(\n3 (  "), std::string::npos) << faces;
    EXPECT_NE(faces.find("    )\n"), std::string::npos) << faces;
    std::string points = readTextFile(folder.path() / "polyMesh" / "points");
    // Each point is written in brackets with padding spaces, the first one at the origin.
    EXPECT_NE(points.find("\n5\n(\n    (  0    0    0  )\n    (  1    0    0  )\n"), std::string::npos) << points;
    EXPECT_NE(readTextFile(folder.path() / "polyMesh" / "owner").find("\t\tclass\t\tlabelList;\n"), std::string::npos);
}

TEST_F(OFMesh, UncoveredBoundaryFacesFormTheDefaultPatch)
{
    // Only the three outer faces of the first tetrahedron are covered.
    auto partial = std::make_shared<Mesh>();
    fixtures::addTwoTetrahedraNodes(*partial);
    auto solid = fixtures::solidEntity("Solid_1", 1);
    auto wall = fixtures::faceEntity("Wall", 2);
    partial->addEntity(solid);
    partial->addEntity(wall);
    for (const auto& triangle : std::vector<std::vector<int>>{{1, 2, 4}, {2, 3, 4}, {3, 1, 4}})
        addElement(*partial, TRI, triangle, wall);
    addElement(*partial, TETRA, {1, 2, 3, 4}, solid);
    addElement(*partial, TETRA, {1, 3, 2, 5}, solid);

    PolyMesh poly = exported(*partial);
    // Wall comes first; the second tetrahedron's three uncovered outer faces then go to
    // defaultFaces, which starts at 1 + 3 = 4.
    ASSERT_EQ(poly.patches.size(), 2u);
    EXPECT_EQ(poly.patches[0].name, "Wall");
    EXPECT_EQ(poly.patches[0].size, 3);
    EXPECT_EQ(poly.patches[0].start, 1);
    EXPECT_EQ(poly.patches[1].name, "defaultFaces");
    EXPECT_EQ(poly.patches[1].size, 3);
    EXPECT_EQ(poly.patches[1].start, 4);
    EXPECT_EQ(poly.faces.size(), 7u);
    expectClosedOutwardCells(poly);
}

TEST_F(OFMesh, InternalFaceUnderASurfaceElementIsWrittenOnce)
{
    auto mesh = fixtures::twoTetrahedra();
    auto interface = fixtures::faceEntity("Interface", 3);
    mesh->addEntity(interface);
    // The triangle lies on nodes 1, 2 and 3, the face the two tetrahedra share.
    addElement(*mesh, TRI, {1, 2, 3}, interface);
    PolyMesh poly = exported(*mesh);
    // Still seven faces, one of them internal, and no Interface patch: a surface element on an
    // internal face adds no boundary face.
    EXPECT_EQ(poly.faces.size(), 7u);
    EXPECT_EQ(poly.neighbour.size(), 1u);
    ASSERT_EQ(poly.patches.size(), 1u);
    EXPECT_EQ(poly.patches[0].name, "Face_1");
}

TEST_F(OFMesh, BoxFacesAreUpperTriangularClosedAndOutward)
{
    auto mesh = fixtures::tetrahedralBox(2, 0.5);
    PolyMesh poly = exported(*mesh);

    // The counts fit a box of 2 × 2 × 2 cubes: 3 × 3 × 3 = 27 points and 8 × 6 = 48 tetrahedral
    // cells.
    EXPECT_EQ(poly.cellCount(), 48);
    EXPECT_EQ(poly.points.size(), 27u);
    std::size_t internal = poly.neighbour.size();
    EXPECT_EQ(poly.faces.size(), internal + 48u); // 6 sides x 4 squares x 2 triangles
    for (std::size_t f = 0; f < internal; ++f) {
        // Upper-triangular order: each internal face has its owner below its neighbour, and faces
        // are sorted by owner, then by neighbour.
        EXPECT_LT(poly.owner[f], poly.neighbour[f]) << f;
        if (f > 0)
            EXPECT_LE(std::make_pair(poly.owner[f - 1], poly.neighbour[f - 1]),
                      std::make_pair(poly.owner[f], poly.neighbour[f]))
                << f;
    }
    ASSERT_EQ(poly.patches.size(), 6u);
    // Patches follow the internal faces back to back, so patch p starts at internal + 8p.
    int start = static_cast<int>(internal);
    for (int p = 0; p < 6; ++p) {
        EXPECT_EQ(poly.patches[p].name, "Face_" + std::to_string(p + 1));
        EXPECT_EQ(poly.patches[p].size, 8);
        EXPECT_EQ(poly.patches[p].start, start);
        start += 8;
    }
    expectClosedOutwardCells(poly);
}

TEST_F(OFMesh, WithoutASolidEntityEveryVolumeElementIsACell)
{
    // The same two tetrahedra, on an entity read from a file (no real
    // geometry, so not a solid): no name is passed to the writer.
    auto mesh = std::make_shared<Mesh>();
    fixtures::addTwoTetrahedraNodes(*mesh);
    addNode(*mesh, 7, 7, 7); // used by no cell: no point (OpenFOAM refuses unused points)
    auto body = std::make_shared<MeshEntity>("Body", 1);
    mesh->addEntity(body);
    addElement(*mesh, TETRA, {1, 2, 3, 4}, body);
    addElement(*mesh, TETRA, {1, 3, 2, 5}, body);
    PolyMesh poly = exported(*mesh);
    EXPECT_EQ(poly.cellCount(), 2);
    EXPECT_EQ(poly.points.size(), 5u);
    ASSERT_EQ(poly.patches.size(), 1u);
    // With no face entity every boundary face goes to defaultFaces: 7 faces less 1 internal leave
    // 6.
    EXPECT_EQ(poly.patches[0].name, "defaultFaces");
    EXPECT_EQ(poly.patches[0].size, 6);
}

TEST_F(OFMesh, PatchNamesAreMadeOpenFoamWords)
{
    auto mesh = fixtures::twoTetrahedra();
    // Each double quote, leading, trailing or doubled, becomes an underscore in the patch name.
    auto quoted = std::make_shared<MeshEntity>("\"Inlet\"", 5);
    auto spaced = std::make_shared<MeshEntity>("Inlet\"\"", 6);
    mesh->addEntity(quoted);
    mesh->addEntity(spaced);
    // Move two outer triangles of the first tetrahedron to the new entities.
    auto elements = mesh->getElements();
    elements[0]->setEntity(quoted);
    elements[1]->setEntity(spaced);
    PolyMesh poly = exported(*mesh);
    std::vector<std::string> names;
    for (const Patch& patch : poly.patches)
        names.push_back(patch.name);
    EXPECT_EQ(names, (std::vector<std::string>{"_Inlet_", "Inlet__", "Face_1"}));
}

TEST_F(OFMesh, MeshWithoutVolumeElementsIsRefused)
{
    auto surface = fixtures::triangleSurface();
    try {
        // A triangle surface alone has no volume elements to become cells.
        surface->exportMesh(folder.str(), "OF", 0);
        ADD_FAILURE() << "a polyMesh without cells was written";
    } catch (const tavin_exception& e) {
        // The message ends with the case folder as it was given.
        EXPECT_EQ(std::string(e.what()), "No volume elements to write as OpenFOAM cells: " + folder.str());
    }
    // The refusal comes before anything is created in the folder, polyMesh included.
    EXPECT_TRUE(std::filesystem::is_empty(folder.path()));
}

TEST_F(OFMesh, FaceSharedByThreeCellsIsRefused)
{
    auto mesh = fixtures::twoTetrahedra();
    // Node 6 above the shared face; a third tetrahedron on nodes 1, 2 and 3 puts that face in
    // three cells, more than one owner and one neighbour can hold.
    addNode(*mesh, 0.2, 0.2, 2);
    addElement(*mesh, TETRA, {1, 2, 3, 6}, mesh->getEntityByName("Solid_1"));
    EXPECT_THROW(mesh->exportMesh(folder.str(), "OF", 0), tavin_exception);
}

TEST_F(OFMesh, CellsOfEveryKindAreClosedAndOutward)
{
    auto mesh = fixtures::hybridBlock();
    PolyMesh poly = exported(*mesh);
    // Each internal face belongs to two cells and each boundary face to one: 34 − 16 = 18 boundary
    // faces, which are 1 + 1 + 16 in the patches.
    EXPECT_EQ(poly.cellCount(), 10);
    EXPECT_EQ(poly.faces.size(), 34u);
    EXPECT_EQ(poly.neighbour.size(), 16u);
    EXPECT_EQ(poly.points.size(), 18u);
    ASSERT_EQ(poly.patches.size(), 3u);
    EXPECT_EQ(poly.patches[0].name, "Inlet");
    EXPECT_EQ(poly.patches[0].size, 1);
    EXPECT_EQ(poly.patches[1].name, "Outlet");
    EXPECT_EQ(poly.patches[1].size, 1);
    EXPECT_EQ(poly.patches[2].name, "defaultFaces");
    EXPECT_EQ(poly.patches[2].size, 16);
    // Quadrangles: the six pyramid bases, the hexahedron's five others, four
    // more prism sides.
    auto quads = std::count_if(poly.faces.begin(), poly.faces.end(), [](const auto& f) { return f.size() == 4; });
    EXPECT_EQ(quads, 6 + 5 + 4);
    expectClosedOutwardCells(poly);
}

TEST_F(OFMesh, EverySolidIsACellZone)
{
    auto mesh = fixtures::hybridBlock();
    mesh->exportMesh(folder.str(), "OF", 0);
    auto zones = cellZones(folder.path() / "polyMesh" / "cellZones");
    ASSERT_EQ(zones.size(), 2u);
    EXPECT_EQ(zones[0].first, "Solid_1");
    // Cells are numbered zone by zone: Solid_1's seven first, then Solid_2's three.
    EXPECT_EQ(zones[0].second, (std::vector<int>{0, 1, 2, 3, 4, 5, 6}));
    EXPECT_EQ(zones[1].first, "Solid_2");
    EXPECT_EQ(zones[1].second, (std::vector<int>{7, 8, 9}));
    EXPECT_NE(readTextFile(folder.path() / "polyMesh" / "cellZones").find("\t\tclass\t\tregIOobject;\n"),
              std::string::npos);

    // Without solid entities every volume element is a cell, zoned by entity.
    auto read = std::make_shared<Mesh>();
    // The .msh file is written inside the case folder beside polyMesh, and the second OpenFOAM
    // export then rewrites polyMesh from the mesh read back.
    std::string file = folder.str() + "/hybrid.msh";
    mesh->exportMesh(file, "GMSH", 0);
    read->importMesh(file, "GMSH", 0);
    read->exportMesh(folder.str(), "OF", 0);
    // The zones read back equal the first ones in names and cell numbers alike.
    EXPECT_EQ(cellZones(folder.path() / "polyMesh" / "cellZones"), zones);
}

TEST_F(OFMesh, SecondOrderTetrahedraAreWrittenByTheirCorners)
{
    auto mesh = std::make_shared<Mesh>();
    fixtures::addTwoTetrahedraNodes(*mesh);
    auto solid = fixtures::solidEntity("Solid_1", 1);
    mesh->addEntity(solid);
    // Adds a node at the midpoint of nodes a and b and returns the new node's id.
    auto mid = [&mesh](int a, int b) {
        auto p = mesh->getNode(a)->getCoordinates();
        auto q = mesh->getNode(b)->getCoordinates();
        return addNode(*mesh, (p[0] + q[0]) / 2, (p[1] + q[1]) / 2, (p[2] + q[2]) / 2)->getId();
    };
    // Gmsh's edge order of the 10-node tetrahedron: 01, 12, 20, 03, 23, 13.
    for (const std::vector<int>& t : {std::vector<int>{1, 2, 3, 4}, std::vector<int>{1, 3, 2, 5}}) {
        std::vector<int> ids = t;
        // The pairs index into t, the corner list, so every midpoint is made from this element's
        // own corners; each tetrahedron gets its own six, 12 midpoint nodes in all.
        for (auto [a, b] : {std::pair{0, 1}, {1, 2}, {2, 0}, {0, 3}, {2, 3}, {1, 3}})
            ids.push_back(mid(t[static_cast<std::size_t>(a)], t[static_cast<std::size_t>(b)]));
        addElement(*mesh, TETRA2, ids, solid);
    }
    PolyMesh poly = exported(*mesh);
    EXPECT_EQ(poly.cellCount(), 2);
    EXPECT_EQ(poly.faces.size(), 7u);
    EXPECT_EQ(poly.neighbour, (std::vector<int>{1}));
    EXPECT_EQ(poly.points.size(), 5u); // the corners only
    expectClosedOutwardCells(poly);
}

TEST_F(OFMesh, PointsSurviveBitForBitFarFromTheOrigin)
{
    auto mesh = fixtures::tetrahedralBox(2, 0.1, 100000.0);
    PolyMesh poly = exported(*mesh);
    // Every node here is used by a cell, so points and nodes match one to one.
    ASSERT_EQ(poly.points.size(), mesh->getNodeCount());
    for (std::size_t p = 0; p < poly.points.size(); ++p) {
        // Point p is node p + 1: ids run from 1 and points follow ascending node id.
        auto expected = mesh->getNode(static_cast<int>(p) + 1)->getCoordinates();
        // Exact equality on doubles: the written text must read back as the very same value.
        EXPECT_EQ((std::vector<double>{poly.points[p][0], poly.points[p][1], poly.points[p][2]}), expected) << p;
    }
    expectClosedOutwardCells(poly);
}

TEST_F(OFMesh, FailedExportLeavesThePreviousPolyMeshWhole)
{
    auto good = fixtures::twoTetrahedra();
    good->exportMesh(folder.str(), "OF", 0);
    // The first export's files by name and content, to compare after the failed export.
    std::map<std::string, std::string> before;
    for (const std::string& name : namesIn(folder.path() / "polyMesh"))
        before[name] = readTextFile(folder.path() / "polyMesh" / name);

    auto bad = fixtures::twoTetrahedra();
    addNode(*bad, 0.2, 0.2, 2);
    // The same three-cell face as in FaceSharedByThreeCellsIsRefused.
    addElement(*bad, TETRA, {1, 2, 3, 6}, bad->getEntityByName("Solid_1"));
    EXPECT_THROW(bad->exportMesh(folder.str(), "OF", 0), tavin_exception);

    // Nothing but polyMesh is left in the case folder, and each earlier file is unchanged byte for
    // byte.
    EXPECT_EQ(namesIn(folder.path()), std::vector<std::string>{"polyMesh"});
    for (const auto& [name, text] : before)
        EXPECT_EQ(readTextFile(folder.path() / "polyMesh" / name), text) << name;

    // A later good export replaces the folder whole.
    fixtures::hybridBlock()->exportMesh(folder.str(), "OF", 0);
    // The replacement leaves nothing beside polyMesh, and its cell count is the hybrid block's 10,
    // not the two tetrahedra's 2.
    EXPECT_EQ(namesIn(folder.path()), std::vector<std::string>{"polyMesh"});
    EXPECT_EQ(PolyMesh(folder.path() / "polyMesh").cellCount(), 10);
}

TEST_F(OFMesh, FoldersThatCannotBeWrittenAreNamed)
{
    auto mesh = fixtures::twoTetrahedra();
    struct Case
    {
        std::string path;
        std::string message;
    };
    // A missing parent fails when the case folder is made; on Linux /proc exists but takes no new
    // folder, so that failure comes at polyMesh.
    for (const Case& c : {Case{folder.str() + "/missing/case", "OpenFOAM case folder cannot be created: " +
                                                                    folder.str() + "/missing/case ("},
                          Case{"/proc", "polyMesh folder cannot be written: /proc/polyMesh ("}}) {
        try {
            mesh->exportMesh(c.path, "OF", 0);
            ADD_FAILURE() << c.path;
        } catch (const tavin_exception& e) {
            // rfind from position 0 tests only for a prefix; the reason after "(" comes from the
            // system and is not compared.
            EXPECT_EQ(std::string(e.what()).rfind(c.message, 0), 0u) << e.what();
        }
    }
}
