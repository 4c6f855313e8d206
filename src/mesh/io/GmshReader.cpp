/*
 * Parses a Gmsh 2 file, text or binary, into a mesh. read walks the sections in file order.
 * readFormat sets the binary and name-format flags that later sections depend on. readNodes
 * numbers nodes 1, 2, ... in file order while recording their file ids, and readElements resolves
 * each element's node ids through that numbering and its entity through the entity table, so
 * $Nodes must precede $Elements. Unknown sections are skipped to their closing line, and point
 * elements are counted and left out.
 */
#include "mesh/io/GmshReader.h"

#include "mesh/io/GmshLineReader.h"
#include "mesh/model/ElementFactory.h"
#include "mesh/model/Mesh.h"

#include <easylogging++.h>

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <iostream>
#include <limits>
#include <vector>

namespace {

// Gmsh's type number of a one-node point element, which the model has no kind
// for.
constexpr int pointType = 15;

// Smallest number of bytes one entry of a section takes in a file
// ("1 0 0 0\n"; "1 1 1 1 1 2\n", a line with one tag and two nodes, the
// fewest any kind has; "1 a\n"; a binary node; a binary element of one tag
// and one node); bounds the counts.
constexpr std::size_t minimumNodeLine = 8;
constexpr std::size_t minimumElementLine = 12;
constexpr std::size_t minimumNameLine = 4;
// A binary node is its 4-byte id and three 8-byte coordinates, 28 bytes.
constexpr std::size_t binaryNode = sizeof(std::int32_t) + 3 * sizeof(double);
// A binary element with one tag and one node takes id, tag and node, 12 bytes; block headers are
// not counted.
constexpr std::size_t minimumBinaryElement = 3 * sizeof(std::int32_t);

// Node count by Gmsh element type of the types this reader takes (the mesh
// model's kinds and points); 0 for the others.
std::array<int, 16> nodeCounts()
{
    // Indexed by Gmsh type number: each kind's enum value serves as that number here and in
    // addElement's cast, so the two must agree. Unlisted types keep 0 and are rejected.
    std::array<int, 16> counts{};
    for (ElementTypes kind : {LINE, TRI, QUAD, TETRA, HEXA, PRISM, PYRA, LINE2, TRI2, TETRA2})
        counts[static_cast<std::size_t>(kind)] = createElement(kind)->getNodeCount();
    counts[pointType] = 1;
    return counts;
}

int capacityFor(std::uint64_t present, int added)
{
    // Clamps to the int range so the existing count plus the new one cannot overflow the
    // reservation size.
    return static_cast<int>(std::min<std::uint64_t>(present + static_cast<std::uint64_t>(added),
                                                    std::numeric_limits<int>::max()));
}

// The name of a `dim tag "name"` line: what stands between the first quote
// and the next one (as gmsh reads it), or the text itself when unquoted.
bool unquote(std::string& name)
{
    // Example: '"Inlet" wall' yields Inlet; '"Inlet' without a closing quote returns false.
    if (name.empty() || name.front() != '"')
        return true;
    std::size_t closing = name.find('"', 1);
    if (closing == std::string::npos)
        return false;
    name = name.substr(1, closing - 1);
    return true;
}

std::int32_t swapped(std::int32_t value)
{
    auto bits = static_cast<std::uint32_t>(value);
    // Reverses the four bytes, e.g. 0x01000000 becomes 1, which is how a probe written in the
    // other byte order reads.
    bits = (bits >> 24) | ((bits >> 8) & 0xff00u) | ((bits << 8) & 0xff0000u) | (bits << 24);
    return static_cast<std::int32_t>(bits);
}

} // namespace

GmshReader::GmshReader(GmshLineReader& in, Mesh& mesh) : in(in), mesh(mesh), entities(mesh), counts(nodeCounts())
{
}

int GmshReader::nodeCountOf(int type) const
{
    return type >= 0 && static_cast<std::size_t>(type) < counts.size() ? counts[static_cast<std::size_t>(type)] : 0;
}

void GmshReader::read()
{
    // Sections are recognised by their opening line alone; any other "$" line starts a section
    // skipped up to its "$End" line.
    while (in.nextLine()) {
        if (in.startsWith("$MeshFormat"))
            readFormat();
        else if (in.startsWith("$Nodes"))
            readNodes();
        else if (in.startsWith("$PhysicalNames"))
            readPhysicalNames();
        else if (in.startsWith("$Elements"))
            readElements();
        else if (in.startsWith("$") && !in.startsWith("$End"))
            skipSection(in.line());
        // closing lines, blank lines and stray text are passed over
    }
    if (skippedPoints > 0)
        LOG(INFO) << "Left out " << skippedPoints << " point elements (no point kind in the mesh model)";
}

void GmshReader::readFormat()
{
    if (!in.nextLine())
        in.fail("file ends inside $MeshFormat");
    std::string text = in.readToken("format version");
    double version = 0;
    auto parsed = std::from_chars(text.data(), text.data() + text.size(), version);
    if (parsed.ec != std::errc() || parsed.ptr != text.data() + text.size() || !std::isfinite(version))
        in.fail("malformed format version '" + text + "'");
    // Accepts 2 <= version < 3, so 2, 2.1 and 2.2 pass while 3 or 4.1 fail.
    if (version < 2 || version >= 3)
        in.fail("format version " + text + " is not supported (only Gmsh 2 files: 2, 2.1, 2.2)");
    int fileType = in.readInt("file type");
    if (fileType != 0 && fileType != 1)
        in.fail("file type " + std::to_string(fileType) + " is neither 0 (text) nor 1 (binary)");
    binary = fileType == 1;
    // Format 2.0 names carry no dimension; readPhysicalNames then passes -1, meaning any
    // dimension.
    namesWithDimension = version >= 2.1;
    mesh.setFormatVersion(static_cast<float>(version));
    if (!binary)
        return;
    int dataSize = in.readInt("data size");
    if (dataSize != sizeof(double))
        in.fail("data size " + std::to_string(dataSize) + " where 8 was expected");
    // The probe is read raw right after the header line; a value that is 1 only after swapping
    // sets the reader to swap every later binary value.
    std::int32_t probe = 0;
    in.readInts(&probe, 1, "byte-order probe");
    if (probe != 1 && swapped(probe) != 1)
        in.fail("byte-order probe " + std::to_string(probe) + " is not 1 in either byte order");
    in.setSwappedByteOrder(probe != 1);
}

void GmshReader::readPhysicalNames()
{
    int count = in.readCountLine("physical name", minimumNameLine);
    for (int i = 0; i < count; ++i) {
        in.nextEntry("physical name", i, count);
        // Stays -1 for format 2.0, where lines have no dimension.
        int dimension = -1;
        if (namesWithDimension) {
            dimension = in.readInt("physical dimension");
            if (dimension < 0 || dimension > 3)
                in.fail("physical dimension " + std::to_string(dimension) + " is not 0..3");
        }
        int tag = in.readInt("physical tag");
        // In 2.0 files the text is kept as it stands, quotes included.
        std::string name = in.restOfLine();
        if (namesWithDimension && !unquote(name))
            in.fail("physical name " + name + " lacks its closing quote");
        if (name.empty())
            in.fail("physical name missing");
        entities.addNamed(dimension, tag, name);
    }
    LOG(INFO) << "Entities read successful!";
}

void GmshReader::readNodes()
{
    // Binary nodes have a fixed 28-byte size; text lines take at least 8.
    int count = in.readCountLine("node", binary ? binaryNode : minimumNodeLine);
    mesh.reserveNodes(capacityFor(mesh.getNodeCount(), count));
    const std::uint64_t before = mesh.getNodeCount();
    for (int i = 0; i < count; ++i) {
        std::int32_t fileId = 0;
        double xyz[3] = {0, 0, 0};
        if (binary) {
            in.readInts(&fileId, 1, "node");
            in.readDoubles(xyz, 3, "node");
            if (!std::isfinite(xyz[0]) || !std::isfinite(xyz[1]) || !std::isfinite(xyz[2]))
                in.fail("node " + std::to_string(fileId) + " has a non-finite coordinate");
        } else {
            in.nextEntry("node", i, count);
            fileId = in.readInt("node id");
            xyz[0] = in.readFiniteDouble("x coordinate");
            xyz[1] = in.readFiniteDouble("y coordinate");
            xyz[2] = in.readFiniteDouble("z coordinate");
        }
        // Mesh ids follow insertion order, so the k-th node added is id k, whatever the file calls
        // it.
        int meshId = static_cast<int>(mesh.getNodeCount()) + 1;
        if (!nodeNumbers.add(fileId, meshId))
            in.fail("node id " + std::to_string(fileId) + " appears twice");
        mesh.addNode(std::make_shared<Node>(meshId, xyz[0], xyz[1], xyz[2]));
    }
    if (mesh.getNodeCount() - before == static_cast<std::uint64_t>(count))
        LOG(INFO) << "Nodes read successful!";
    else
        std::cerr << "Node read error!" << std::endl;
}

void GmshReader::readElements()
{
    int count = in.readCountLine("element", binary ? minimumBinaryElement : minimumElementLine);
    mesh.reserveElements(capacityFor(mesh.getElementCount(), count));
    const std::uint64_t before = mesh.getElementCount();
    const long pointsBefore = skippedPoints;
    if (binary)
        readBinaryElements(count);
    else
        readTextElements(count);
    // Skipped point elements count as read, so a file with points still reports success.
    auto added = mesh.getElementCount() - before + static_cast<std::uint64_t>(skippedPoints - pointsBefore);
    if (added == static_cast<std::uint64_t>(count))
        LOG(INFO) << "Elements read successful!";
    else
        std::cerr << "Element read error!" << std::endl;
}

void GmshReader::readTextElements(int count)
{
    std::vector<std::int32_t> nodeIds;
    for (int i = 0; i < count; ++i) {
        in.nextEntry("element", i, count);
        int id = in.readInt("element id");
        int type = in.readInt("element type");
        int nodeCount = nodeCountOf(type);
        if (nodeCount == 0)
            in.fail("element " + std::to_string(id) + " has type " + std::to_string(type) +
                    ", which is not supported");
        int tags = in.readInt("tag count");
        if (tags < 1)
            in.fail("element " + std::to_string(id) + " has no physical tag");
        // The first tag is the physical one; a second is the elementary tag, and any further tags
        // are read past.
        int physical = in.readInt("physical tag");
        int elementary = tags >= 2 ? in.readInt("elementary tag") : -1;
        for (int t = 2; t < tags; ++t)
            in.skipToken("element tag");
        // Reused across elements; resized to the type's node count each time.
        nodeIds.resize(static_cast<std::size_t>(nodeCount));
        for (auto& nodeId : nodeIds)
            nodeId = in.readInt("element node id");
        addElement(id, type, physical, elementary, nodeIds.data());
    }
}

void GmshReader::readBinaryElements(int count)
{
    std::vector<std::int32_t> values;
    for (int done = 0; done < count;) {
        std::int32_t header[3] = {0, 0, 0};
        in.readInts(header, 3, "element");
        // Binary elements come in blocks: a header of type, element count and tag count, then per
        // element its id, tags and node ids.
        const int type = header[0], blockSize = header[1], tags = header[2];
        const int nodeCount = nodeCountOf(type);
        if (nodeCount == 0)
            in.fail("element type " + std::to_string(type) + " (binary block after " + std::to_string(done) +
                    " elements) is not supported");
        // A block may not claim more elements than the section count leaves, so done reaches count
        // exactly.
        if (blockSize < 1 || blockSize > count - done)
            in.fail("binary element block of " + std::to_string(blockSize) + " elements where " +
                    std::to_string(count - done) + " remain");
        if (tags < 1 || tags > 1000)
            in.fail("binary element block with " + std::to_string(tags) + " tags");
        // Example: a block of triangles (3 nodes) with 2 tags has 1 + 2 + 3 = 6 ints, 24 bytes per
        // element.
        const std::size_t perElement = 1 + static_cast<std::size_t>(tags) + static_cast<std::size_t>(nodeCount);
        // Checked before reading, so a block header cannot promise more data than the file holds.
        if (static_cast<std::uint64_t>(blockSize) * perElement * sizeof(std::int32_t) > in.remainingBytes())
            in.fail("binary element block is larger than the rest of the file");
        values.resize(perElement);
        for (int k = 0; k < blockSize; ++k) {
            in.readInts(values.data(), perElement, "element");
            // values[0] is the element id, values[1] the physical tag, values[2] the elementary
            // tag when present, and the node ids start after all tags.
            addElement(values[0], type, values[1], tags >= 2 ? values[2] : -1, values.data() + 1 + tags);
        }
        done += blockSize;
    }
}

void GmshReader::addElement(int id, int type, int physical, int elementary, const std::int32_t* fileNodeIds)
{
    // Points are counted but not stored; their node ids are not checked.
    if (type == pointType) {
        ++skippedPoints;
        return;
    }
    auto element = createElement(static_cast<ElementTypes>(type));
    std::vector<std::shared_ptr<Node>> nodes;
    nodes.reserve(static_cast<std::size_t>(nodeCountOf(type)));
    for (int k = 0; k < nodeCountOf(type); ++k) {
        // A file id never listed as a node maps to 0 and is rejected.
        int meshId = nodeNumbers.meshIdOf(fileNodeIds[k]);
        auto node = meshId > 0 ? mesh.getNode(meshId) : nullptr;
        if (!node)
            in.fail("node id " + std::to_string(fileNodeIds[k]) + " of element " + std::to_string(id) +
                    " is not among the nodes read");
        nodes.push_back(std::move(node));
    }
    element->setNodes(nodes);
    element->setId(id);
    // The entity is chosen by the created element's own dimension, which separates same-numbered
    // physical groups of different dimensions.
    element->setEntity(entities.entityFor(element->getDimension(), physical, elementary));
    mesh.addElement(element);
}

void GmshReader::skipSection(const std::string& opening)
{
    // The name runs from after the "$" to the first blank, e.g. "$Comments" closes at
    // "$EndComments".
    std::string name = opening.substr(1, opening.find_first_of(" \t\r") - 1);
    const std::string closing = "$End" + name;
    // A section with no closing line runs to the end of the file without error.
    while (in.nextLine()) {
        if (in.startsWith(closing.c_str()))
            return;
    }
}
