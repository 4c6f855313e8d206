/*
 * Reads a Gmsh 2.x ASCII mesh into the flat arrays of MshMesh. readMshText builds a Parser, which
 * opens the file and walks it word by word. $MeshFormat is checked; $Nodes fills the coordinates
 * and a map from file node numbers to 0-based positions; $Elements looks up each type in the
 * element table and keeps only the corner nodes, translated through that map; any other section is
 * skipped up to its end marker. Each element's nodes are resolved as it is read, so $Nodes must
 * come before $Elements. Every fault is thrown as a runtime_error prefixed with the path.
 */
#include "MshText.h"

#include <fstream>
#include <map>
#include <stdexcept>
#include <unordered_map>

namespace {

// One Gmsh element type: its family and its total node count, corners plus higher-order nodes.
struct ElementKind
{
    MshFamily family;
    int nodes;
};

// Gmsh's element type numbers up to the fourth-order ones.
const std::map<int, ElementKind>& elementKinds()
{
    using F = MshFamily;
    // Function-local static, built on the first call and shared afterwards. The node count says
    // how many node numbers an element line of that type carries.
    static const std::map<int, ElementKind> kinds = {
        {1, {F::Line, 2}},          {2, {F::Triangle, 3}},      {3, {F::Quadrangle, 4}},
        {4, {F::Tetrahedron, 4}},   {5, {F::Hexahedron, 8}},    {6, {F::Prism, 6}},
        {7, {F::Pyramid, 5}},       {8, {F::Line, 3}},          {9, {F::Triangle, 6}},
        {10, {F::Quadrangle, 9}},   {11, {F::Tetrahedron, 10}}, {12, {F::Hexahedron, 27}},
        {13, {F::Prism, 18}},       {14, {F::Pyramid, 14}},     {15, {F::Point, 1}},
        {16, {F::Quadrangle, 8}},   {17, {F::Hexahedron, 20}},  {18, {F::Prism, 15}},
        {19, {F::Pyramid, 13}},     {20, {F::Triangle, 9}},     {21, {F::Triangle, 10}},
        {22, {F::Triangle, 12}},    {23, {F::Triangle, 15}},    {24, {F::Triangle, 15}},
        {25, {F::Triangle, 21}},    {26, {F::Line, 4}},         {27, {F::Line, 5}},
        {28, {F::Line, 6}},         {29, {F::Tetrahedron, 20}}, {30, {F::Tetrahedron, 35}},
        {31, {F::Tetrahedron, 56}},
    };
    return kinds;
}

class Parser
{
public:
    explicit Parser(const std::string& path) : path_(path), in_(path)
    {
        if (!in_)
            fail("cannot open the file");
    }

    MshMesh parse()
    {
        std::string line;
        // Reads whitespace-separated words, so any word that is not a known marker or a "$" word
        // is passed over between sections.
        while (in_ >> line) {
            if (line == "$MeshFormat")
                readFormat();
            else if (line == "$Nodes")
                readNodes();
            else if (line == "$Elements")
                readElements();
            else if (line.rfind("$", 0) == 0)
                skipSection(line.substr(1));
        }
        // mesh_ is moved out, so a Parser yields its mesh only once.
        return std::move(mesh_);
    }

private:
    [[noreturn]] void fail(const std::string& what) const
    {
        throw std::runtime_error(path_ + ": " + what);
    }

    // Reads one value of type T; a failed extraction, end of file included, throws with the
    // description of what was expected.
    template <class T>
    T next(const char* what)
    {
        T value{};
        if (!(in_ >> value))
            fail(std::string("cannot read ") + what);
        return value;
    }

    void readFormat()
    {
        const std::string version = next<std::string>("the format version");
        // The header is "version file-type data-size". For example, "2.2 0 8" passes, "2.2 1 8"
        // fails as binary, and "4.1 0 8" fails on the version prefix. The data size is read and
        // discarded.
        if (next<int>("the file type") != 0)
            fail("binary Gmsh files are not read");
        next<int>("the data size");
        if (version.rfind("2", 0) != 0)
            fail("Gmsh format " + version + " is not read (2.x only)");
        expect("$EndMeshFormat");
    }

    void readNodes()
    {
        const long count = next<long>("the node count");
        mesh_.coordinates.reserve(3 * size_t(count));
        for (long i = 0; i < count; ++i) {
            const long id = next<long>("a node number");
            // Positions follow file order. A repeated node number overwrites its earlier mapping.
            index_[id] = int(i);
            for (int k = 0; k < 3; ++k)
                mesh_.coordinates.push_back(next<double>("a coordinate"));
        }
        expect("$EndNodes");
    }

    void readElements()
    {
        const long count = next<long>("the element count");
        mesh_.families.reserve(size_t(count));
        mesh_.cornerStart.reserve(size_t(count));
        for (long i = 0; i < count; ++i) {
            // The file's element number is discarded; elements are identified by their position in
            // the file.
            next<long>("an element number");
            const int type = next<int>("an element type");
            const auto kind = elementKinds().find(type);
            if (kind == elementKinds().end())
                fail("unknown element type " + std::to_string(type));
            // The tags are read and dropped.
            const int tags = next<int>("a tag count");
            for (int t = 0; t < tags; ++t)
                next<long>("a tag");
            mesh_.families.push_back(kind->second.family);
            // The offset is recorded before the corners are pushed. Element e's corners therefore
            // run from cornerStart[e] up to cornerStart[e+1], or up to corners.size() for the last
            // element.
            mesh_.cornerStart.push_back(int(mesh_.corners.size()));
            const int corners = cornerCount(kind->second.family);
            for (int n = 0; n < kind->second.nodes; ++n) {
                const long id = next<long>("a node of an element");
                // All nodes are read to keep the stream aligned, but only the leading corners are
                // looked up and kept. For example, a type 11 tetrahedron reads 10 numbers and
                // keeps the first 4.
                if (n < corners)
                    mesh_.corners.push_back(nodeIndex(id));
            }
        }
        expect("$EndElements");
    }

    // Maps a file node number to its position and throws when that node was not in a preceding
    // $Nodes section.
    int nodeIndex(long id) const
    {
        const auto found = index_.find(id);
        if (found == index_.end())
            fail("an element names node " + std::to_string(id) + ", which is not in $Nodes");
        return found->second;
    }

    // Consumes words until "$End" followed by the name, for example from $PhysicalNames to
    // $EndPhysicalNames; reaching end of file throws.
    void skipSection(const std::string& name)
    {
        std::string line;
        while (in_ >> line)
            if (line == "$End" + name)
                return;
        fail("section $" + name + " has no end");
    }

    void expect(const std::string& word)
    {
        if (next<std::string>(word.c_str()) != word)
            fail("expected " + word);
    }

    std::string path_;
    std::ifstream in_;
    std::unordered_map<long, int> index_;
    MshMesh mesh_;
};

} // namespace

// Matches the node counts of the first-order entries in elementKinds. The final return is reached
// only by values outside the enumerators.
int cornerCount(MshFamily family)
{
    switch (family) {
    case MshFamily::Point: return 1;
    case MshFamily::Line: return 2;
    case MshFamily::Triangle: return 3;
    case MshFamily::Quadrangle: return 4;
    case MshFamily::Tetrahedron: return 4;
    case MshFamily::Hexahedron: return 8;
    case MshFamily::Prism: return 6;
    case MshFamily::Pyramid: return 5;
    }
    return 0;
}

// The default covers the four solid families.
int dimensionOf(MshFamily family)
{
    switch (family) {
    case MshFamily::Point: return 0;
    case MshFamily::Line: return 1;
    case MshFamily::Triangle:
    case MshFamily::Quadrangle: return 2;
    default: return 3;
    }
}

MshMesh readMshText(const std::string& path)
{
    return Parser(path).parse();
}
