/*
 * Writes the volume part of a mesh as an OpenFOAM polyMesh folder through a fixed pipeline:
 * selectCells gathers cells and zones, PolyMeshFaces derives the unique oriented faces,
 * assignPatches labels every boundary face, fileOrder fixes the face order, and each file is then
 * written into a staged folder that commit renames into place. The members cells, zones,
 * patchNames, patchOfEntity and pointNumbers carry state from one step to the next, so the order
 * matters: writePoints must fill pointNumbers before writeFaces reads it, and patches must be
 * assigned before fileOrder, which throws for a boundary face with no patch.
 */
#include "mesh/io/OFMesh_IO.h"

#include "mesh/io/FolderFile.h"
#include "mesh/io/StagedOutput.h"
#include "mesh/model/Mesh.h"
#include "tavin_exception.h"

#include <algorithm>
#include <cctype>
#include <unordered_map>

namespace {

// Patch name for boundary faces that no surface element covers; addUniqueName appends a suffix if
// an entity already took it.
const char* const defaultPatch = "defaultFaces";

// OpenFOAM reads patch and zone names as words: no blanks, quotes, slashes,
// semicolons or braces.
std::string foamWord(const std::string& name)
{
    // An empty name becomes "patch", and each forbidden character becomes an underscore, e.g.
    // "inlet 1;" gives "inlet_1_".
    std::string word = name.empty() ? std::string("patch") : name;
    for (char& c : word) {
        if (std::isspace(static_cast<unsigned char>(c)) || c == '"' || c == '\'' || c == '/' || c == '\\' ||
            c == ';' || c == '{' || c == '}')
            c = '_';
    }
    return word;
}

void writeBanner(BufferedFileWriter& out, const char* fileClass, const char* object)
{
    out << "//*******************************************\n"
           "//                                           \n"
           "//        Mesh converted by TAVIN            \n"
           "//                                           \n"
           "//*******************************************\n";
    out << "\tFoamFile\n\t{\n\t\tversion\t\t2.0;\n\t\tformat\t\tascii;\n\t\tclass\t\t" << fileClass
        << ";\n\t\tlocation\t\"constant / polyMesh\";\n\t\tobject\t\t" << object << ";\n\t}\n\n\n";
}

} // namespace

void OFMesh_IO::read(const std::string&, Mesh*)
{
}

void OFMesh_IO::write(const std::string& path, Mesh* mesh)
{
    StagedOutput::ensureFolder(path, "OpenFOAM case folder cannot be created");
    StagedOutput folder(path + "/polyMesh", StagedOutput::Kind::Folder, "polyMesh folder cannot be written");

    // Cells must exist first: PolyMeshFaces is built from them and checks each of their corner
    // ids.
    selectCells(mesh);
    if (cells.empty())
        throw tavin_exception("No volume elements to write as OpenFOAM cells: " + path);
    PolyMeshFaces faces(cells, mesh->nodeList());
    assignPatches(mesh, faces);
    // The patch count and cell count size the counting sorts in fileOrder; a boundary face still
    // without a patch makes it throw.
    auto order = faces.fileOrder(static_cast<int>(patchNames.size()), static_cast<int>(cells.size()));

    // writePoints must run before writeFaces: it fills pointNumbers, which turns node ids into
    // point numbers.
    writePoints(folder, mesh);
    writeFaces(folder, faces, order);
    writeOwner(folder, faces, order);
    writeNeighbour(folder, faces, order);
    writeBoundary(folder, faces);
    writeCellZones(folder);
    // Reached only when every file has been written; an exception before this point skips the
    // rename.
    folder.commit();
}

void OFMesh_IO::selectCells(Mesh* mesh)
{
    cells.clear();
    zones.clear();
    std::vector<std::string> zoneNames;
    // First pass: only entities whose name is in names, in entity order; two entities that share a
    // listed name each get their own zone.
    for (const auto& entity : mesh->entityList()) {
        if (std::find(names.begin(), names.end(), entity->getName()) == names.end())
            continue;
        // The zone index is reserved here, but the zone is pushed only at the first volume
        // element, so an entity without volume elements makes no zone.
        std::size_t zone = zones.size();
        for (const auto& element : entity->getElements()) {
            if (element->getDimension() != 3)
                continue;
            if (zone == zones.size())
                zones.push_back({addUniqueName(zoneNames, foamWord(entity->getName())), {}});
            addCell(*element, zone);
        }
    }
    if (!cells.empty())
        return;
    // No named entity holds cells: every volume element is one, in element
    // order, with one zone per entity in the mesh's entity order.
    std::unordered_map<const MeshEntity*, std::size_t> zoneOf;
    for (const auto& element : mesh->elementList()) {
        // Called only for its check: it throws for any element, volume or not, that has no entity,
        // before any zone is made.
        entityIdOf(*element);
        // The value is a placeholder that the next loop replaces; emplace leaves an entity that
        // was already seen unchanged.
        if (element->getDimension() == 3)
            zoneOf.emplace(element->getEntity().get(), 0);
    }
    // Zones follow the entity list order, not the order in which elements first name their entity.
    for (const auto& entity : mesh->entityList()) {
        auto found = zoneOf.find(entity.get());
        if (found == zoneOf.end())
            continue;
        found->second = zones.size();
        zones.push_back({addUniqueName(zoneNames, foamWord(entity->getName())), {}});
    }
    // Cells follow element order, each one going into the zone of its entity.
    for (const auto& element : mesh->elementList()) {
        if (element->getDimension() == 3)
            addCell(*element, zoneOf.at(element->getEntity().get()));
    }
}

void OFMesh_IO::addCell(const Element& element, std::size_t zone)
{
    auto kind = static_cast<ElementTypes>(element.getType());
    // Only corner nodes become cell corners; a TETRA2 element contributes its first four nodes.
    int corners = PolyMeshFaces::cornerCount(kind);
    auto nodes = element.getNodes();
    // A kind with no corner count, which is any kind that is not a volume kind, or an element with
    // too few nodes is refused rather than written as a broken cell.
    if (corners == 0 || nodes.size() < static_cast<std::size_t>(corners))
        throw tavin_exception("Element " + std::to_string(element.getId()) + " of type " +
                              std::to_string(element.getType()) + " cannot be written as an OpenFOAM cell");
    PolyMeshFaces::Cell cell{kind, element.getId(), {}};
    for (int c = 0; c < corners; ++c)
        cell.corners[static_cast<std::size_t>(c)] = nodes[static_cast<std::size_t>(c)]->getId();
    // A cell's number is its index in cells, so zone labels match the owner and neighbour numbers
    // PolyMeshFaces gives.
    zones[zone].cells.push_back(static_cast<int>(cells.size()));
    cells.push_back(cell);
}

void OFMesh_IO::assignPatches(Mesh* mesh, PolyMeshFaces& faces)
{
    patchNames.clear();
    patchOfEntity.clear();
    // Room for four corner ids, the most any surface kind has.
    int ids[4];
    for (const auto& element : mesh->elementList()) {
        int corners = PolyMeshFaces::surfaceCornerCount(static_cast<ElementTypes>(element->getType()));
        // Only triangles and quadrilaterals of dimension 2 can cover a face; a TRI2 element uses
        // its first three nodes.
        if (corners == 0 || element->getDimension() != 2)
            continue;
        auto nodes = element->getNodes();
        // A surface element with too few nodes is skipped without an error, unlike a cell.
        if (nodes.size() < static_cast<std::size_t>(corners))
            continue;
        for (int c = 0; c < corners; ++c)
            ids[c] = nodes[static_cast<std::size_t>(c)]->getId();
        // Only boundary faces take a patch: a surface element inside the
        // cells leaves its internal face as it is, written once.
        int face = faces.boundaryFace(ids, corners);
        if (face >= 0) {
            // Throws when the covering element has no entity, since the patch is named after that
            // entity.
            entityIdOf(*element);
            faces.setPatch(face, patchFor(*element->getEntity()));
        }
    }
    // Faces no surface element covers still bound the cells: OpenFOAM needs
    // a closed mesh, and "defaultFaces" is its own name for such faces.
    int uncovered = -1;
    for (std::size_t f = 0; f < faces.faces().size(); ++f) {
        const auto& face = faces.faces()[f];
        if (!face.isBoundary() || face.patch >= 0)
            continue;
        // defaultFaces is added once, at the first uncovered face, so it is always the last patch,
        // and it is absent when surface elements cover every boundary face.
        if (uncovered < 0) {
            addUniqueName(patchNames, defaultPatch);
            uncovered = static_cast<int>(patchNames.size()) - 1;
        }
        faces.setPatch(static_cast<int>(f), uncovered);
    }
}

int OFMesh_IO::patchFor(const MeshEntity& entity)
{
    // Keyed by the raw entity name, so entities that share a name share a patch; names that
    // foamWord maps to the same word get suffixes in order of first use, e.g. "in let" then
    // "in_let" become "in_let" and "in_let_1".
    auto known = patchOfEntity.find(entity.getName());
    if (known != patchOfEntity.end())
        return known->second;
    addUniqueName(patchNames, foamWord(entity.getName()));
    int patch = static_cast<int>(patchNames.size()) - 1;
    patchOfEntity.emplace(entity.getName(), patch);
    return patch;
}

std::string OFMesh_IO::addUniqueName(std::vector<std::string>& names, const std::string& base)
{
    std::string word = base;
    // Each attempt appends the next suffix to base, not to the previous attempt: with "wall" and
    // "wall_1" taken, base "wall" gives "wall_2".
    for (int suffix = 1; std::find(names.begin(), names.end(), word) != names.end(); ++suffix)
        word = base + "_" + std::to_string(suffix);
    names.push_back(word);
    return word;
}

void OFMesh_IO::writePoints(const StagedOutput& folder, Mesh* mesh)
{
    const auto& nodes = mesh->nodeList();
    // Indexed by node id, hence size N+1; entry 0 stays -1 because ids start at 1.
    pointNumbers.assign(nodes.size() + 1, -1);
    for (const auto& cell : cells) {
        for (int c = 0; c < PolyMeshFaces::cornerCount(cell.kind); ++c)
            pointNumbers[static_cast<std::size_t>(cell.corners[static_cast<std::size_t>(c)])] = 0;
    }
    int count = 0;
    // Numbers follow ascending node id, e.g. corners with ids 2, 5, 9 become points 0, 1, 2.
    for (int& number : pointNumbers) {
        if (number == 0)
            number = count++;
    }

    FolderFile out(folder, "points", "Point file");
    // Coordinates are written multiplied by the mesh scale.
    double scale = mesh->getScale();
    writeBanner(out, "vectorField", "points");
    out << count << "\n(\n";
    for (std::size_t id = 1; id < pointNumbers.size(); ++id) {
        if (pointNumbers[id] < 0)
            continue;
        // The node with a given id sits at list position id-1; the PolyMeshFaces constructor
        // checked that every corner id lies in 1..N.
        const Node& node = *nodes[id - 1];
        out << "    (  " << node.getX() * scale << "    " << node.getY() * scale << "    " << node.getZ() * scale
            << "  )\n";
    }
    out << ")\n";
    out.close();
}

void OFMesh_IO::writeFaces(const StagedOutput& folder, const PolyMeshFaces& faces,
                           const std::vector<std::uint32_t>& order) const
{
    FolderFile out(folder, "faces", "Face file");
    writeBanner(out, "faceList", "faces");
    out << order.size() << "\n(\n";
    // Faces are written in fileOrder order, each listing its points already oriented out of its
    // owner.
    for (std::uint32_t f : order) {
        const auto& face = faces.faces()[f];
        out << face.size << " (  ";
        for (int k = 0; k < face.size; ++k)
            out << pointNumbers[static_cast<std::size_t>(face.nodes[static_cast<std::size_t>(k)])] << "    ";
        out << " )\n";
    }
    out << ")\n";
    out.close();
}

void OFMesh_IO::writeOwner(const StagedOutput& folder, const PolyMeshFaces& faces,
                           const std::vector<std::uint32_t>& order) const
{
    FolderFile out(folder, "owner", "Owner file");
    writeBanner(out, "labelList", "owner");
    out << order.size() << "\n(\n";
    // Owner k belongs to face k of the faces file, because both walk the same order.
    for (std::uint32_t f : order)
        out << faces.faces()[f].owner << '\n';
    out << ")\n";
    out.close();
}

void OFMesh_IO::writeNeighbour(const StagedOutput& folder, const PolyMeshFaces& faces,
                               const std::vector<std::uint32_t>& order) const
{
    FolderFile out(folder, "neighbour", "Neighbour file");
    writeBanner(out, "labelList", "neighbour");
    // Internal faces come first in the order.
    auto internal = std::count_if(order.begin(), order.end(),
                                  [&faces](std::uint32_t f) { return !faces.faces()[f].isBoundary(); });
    // Only internal faces have a neighbour, so this list is as long as the internal block at the
    // head of the order.
    out << static_cast<long>(internal) << "\n(\n";
    for (long k = 0; k < internal; ++k)
        out << faces.faces()[order[static_cast<std::size_t>(k)]].neighbour << '\n';
    out << ")\n";
    out.close();
}

void OFMesh_IO::writeBoundary(const StagedOutput& folder, const PolyMeshFaces& faces) const
{
    std::vector<long> sizes(patchNames.size(), 0);
    // start begins at the internal face count, since boundary faces follow the internal ones, and
    // each patch starts where the previous one ended, e.g. 10 internal faces and patches of 3 and
    // 2 faces give startFace 10 and 13; fileOrder lays patches out in this index order.
    long start = 0;
    for (const auto& face : faces.faces()) {
        // By now every boundary face has a patch in range, as fileOrder checked.
        if (face.isBoundary())
            ++sizes[static_cast<std::size_t>(face.patch)];
        else
            ++start;
    }
    FolderFile out(folder, "boundary", "Boundary file");
    writeBanner(out, "polyBoundaryMesh", "boundary");
    out << patchNames.size() << "\n(\n";
    for (std::size_t p = 0; p < patchNames.size(); ++p) {
        out << patchNames[p] << "\n{\n    type    patch;\n    nFaces    " << sizes[p] << ";\n    startFace    "
                 << start << ";\n}\n";
        start += sizes[p];
    }
    out << ")\n";
    out.close();
}

void OFMesh_IO::writeCellZones(const StagedOutput& folder) const
{
    FolderFile out(folder, "cellZones", "Cell zone file");
    writeBanner(out, "regIOobject", "cellZones");
    out << zones.size() << "\n(\n";
    for (const Zone& zone : zones) {
        out << zone.name << "\n{\n    type cellZone;\n    cellLabels List<label>\n" << zone.cells.size()
                 << "\n(\n";
        // Cell labels are indices into cells, the same numbers that owner and neighbour use.
        for (int cell : zone.cells)
            out << cell << '\n';
        out << ")\n;\n}\n";
    }
    out << ")\n";
    out.close();
}
