// Boundary layers of the solids: which faces grow them, and the meshes of
// the walls whose points slid along them.
#include <mystdlib.h>
#include <meshing.hpp>
#include <occgeom.hpp>

#include "mesh/generator/MeshGenerator.h"
#include "mesh/generator/EntityTable.h"

#include "mesh/netgen/NetgenMesh.h"
#include "misc/ProgressReporter.h"
#include "tavin_exception.h"
#include "topology/MeshParameters.h"
#include "topology/TopoEntity.h"

#include <TopExp.hxx>
#include <TopTools_IndexedDataMapOfShapeListOfShape.hxx>
#include <TopTools_IndexedMapOfShape.hxx>
#include <easylogging++.h>

#include <algorithm>
#include <map>

namespace {

// Next to layers of a requested stack, a curved wall's triangles may bulge
// below it by at most this share of the stack.
constexpr double kWallDeviationShare = 0.1;

// A face of the solid as merged into its mesh: surface number = position + 1.
struct SolidFace
{
    // The face as the shell map yields it, with the orientation the solid uses it in.
    TopoDS_Shape shape;
    // The registered entity of the face, or null when the registry has none for it.
    std::shared_ptr<TopoEntity> entity;
    // True when the entity's shape runs against the face's orientation in the solid; an INTERNAL
    // face never counts as inverted.
    bool inverted;
};

// Walks the shells and then each shell's faces in TopExp map order, the same walk
// mergeSolidBoundary makes, so the face at position i is surface i + 1 of the solid mesh.
std::vector<SolidFace> facesInMergeOrder(const TopoDS_Shape& solid, const MeshEntityRegistry& registry)
{
    std::vector<SolidFace> faces;
    TopTools_IndexedMapOfShape shells;
    TopExp::MapShapes(solid, TopAbs_SHELL, shells);
    for (int s = 1; s <= shells.Extent(); ++s) {
        TopTools_IndexedMapOfShape shellFaces;
        TopExp::MapShapes(shells(s), TopAbs_FACE, shellFaces);
        for (int f = 1; f <= shellFaces.Extent(); ++f) {
            const TopoDS_Shape face = shellFaces(f);
            const std::shared_ptr<TopoEntity> entity = registry.getTopoEntity(face);
            const bool inverted = entity && entity->getShape().Orientation() != face.Orientation()
                && face.Orientation() != TopAbs_INTERNAL;
            faces.push_back({face, entity, inverted});
        }
    }
    return faces;
}

std::string nameOf(const SolidFace& face, std::size_t position)
{
    // An unregistered face is named by its one-based position: position 2 gives "face 3".
    return face.entity ? face.entity->getName() : "face " + std::to_string(position + 1);
}

// A wall shared with another solid keeps its mesh: the other solid meets it.
bool isShared(const TopoDS_Shape& whole, const TopoDS_Shape& face)
{
    // Maps every face of the whole shape to its solid ancestors and rebuilds that map on each
    // call; FindIndex gives 0 for a face not in the map, which counts as unshared.
    TopTools_IndexedDataMapOfShapeListOfShape solidsOfFaces;
    TopExp::MapShapesAndAncestors(whole, TopAbs_FACE, TopAbs_SOLID, solidsOfFaces);
    const int index = solidsOfFaces.FindIndex(face);
    return index > 0 && solidsOfFaces(index).Extent() > 1;
}

// The vertices of the growing faces: walls and edges through them may have
// points that slid.
TopTools_IndexedMapOfShape growingVertices(const std::vector<SolidFace>& faces, const std::vector<bool>& grows)
{
    // Only the faces flagged in grows contribute, so grows must hold one flag per face, in the
    // same order.
    TopTools_IndexedMapOfShape vertices;
    for (std::size_t i = 0; i < faces.size(); ++i)
        if (grows[i])
            TopExp::MapShapes(faces[i].shape, TopAbs_VERTEX, vertices);
    return vertices;
}

bool touches(const TopoDS_Shape& shape, const TopTools_IndexedMapOfShape& vertices)
{
    // True as soon as one vertex of the shape is among the given vertices.
    TopTools_IndexedMapOfShape own;
    TopExp::MapShapes(shape, TopAbs_VERTEX, own);
    for (int v = 1; v <= own.Extent(); ++v)
        if (vertices.Contains(own(v)))
            return true;
    return false;
}

// Copies a point of the solid mesh into the fresh mesh once.
int copiedPoint(const NetgenMesh& from, NetgenMesh& to, std::map<int, int>& copied, int point)
{
    // The placeholder 0 is replaced only when the point is first met, so a second use of the same
    // solid point reuses the number the first use got.
    auto [entry, added] = copied.emplace(point, 0);
    if (added) {
        const auto p = from.getPoint(point);
        entry->second = to.addPoint(p[0], p[1], p[2]);
    }
    return entry->second;
}

std::shared_ptr<NetgenMesh> faceMeshFrom(const NetgenMesh& solid, int surface, const SolidFace& face)
{
    // The fresh mesh has one face descriptor, and every copied element is put on face 1, whatever
    // its surface number in the solid mesh.
    auto fresh = std::make_shared<NetgenMesh>();
    // face.entity is dereferenced here, so callers pass only faces with a registered entity.
    fresh->setGeometry(makeOccGeometry(face.entity->getShape()));
    fresh->addFaceDescriptor(1, 1, 0, 1);
    std::map<int, int> copied;
    std::vector<int> points;
    // Only the elements on this surface are copied, and their points are renumbered into the fresh
    // mesh.
    for (int e = 1; e <= solid.getSurfaceElementCount(); ++e) {
        if (solid.getSurfaceElementFaceIndex(e) != surface)
            continue;
        const int type = solid.getSurfaceElement(e, points);
        for (int& p : points)
            p = copiedPoint(solid, *fresh, copied, p);
        fresh->addSurfaceElement(type, points, 1);
    }
    // The face was merged into the solid against its own orientation.
    if (face.inverted)
        fresh->invertSurfaceElements();
    return fresh;
}

std::shared_ptr<NetgenMesh> edgeMeshFrom(const NetgenMesh& solid, int edgeIndex, const TopoDS_Shape& edge)
{
    // Copies the segments carrying edgeIndex onto edge 1 of a fresh mesh, sharing endpoints
    // through copiedPoint.
    auto fresh = std::make_shared<NetgenMesh>();
    fresh->setGeometry(makeOccGeometry(edge));
    std::map<int, int> copied;
    for (int s = 1; s <= solid.getSegmentCount(); ++s) {
        if (solid.getSegmentEdgeIndex(s) != edgeIndex)
            continue;
        const auto ends = solid.getSegment(s);
        fresh->addSegment(copiedPoint(solid, *fresh, copied, ends[0]), copiedPoint(solid, *fresh, copied, ends[1]), 1);
    }
    return fresh;
}

} // namespace

void MeshGenerator::setBoundaryLayerFaces(const std::vector<std::shared_ptr<TopoEntity>>& faces)
{
    // Every face is checked before anything is stored, so a throw leaves the previous set in
    // place. Repeated names collapse, and an empty vector restores growth from every face.
    std::set<std::string> names;
    for (const auto& face : faces) {
        if (!face)
            throw tavin_exception("Boundary layer faces: a face is missing (null)");
        const auto row = table->findByName(face->getName());
        if (!row)
            throw tavin_exception("Boundary layer faces: no entity named " + face->getName() + " is registered");
        if (table->entities()[*row]->getDimension() != 2)
            throw tavin_exception("Boundary layers grow from faces; " + face->getName() + " is not a face");
        names.insert(face->getName());
    }
    boundaryLayerFaces = names;
}

void MeshGenerator::restrictLayerWallSizes(const std::shared_ptr<TopoEntity>& entity,
                                           const std::shared_ptr<NetgenMesh>& ng)
{
    // A solid without layers in its record keeps its walls' sizes unchanged.
    const auto parameters = entityMeshes.getMeshParameters(entity);
    const std::vector<double> layers = parameters->getBoundaryLayers();
    if (layers.empty())
        return;
    // The stack is the sum of the layer thicknesses: layers 0.1, 0.2 and 0.3 give 0.6, so a wall's
    // triangles may bulge by at most 0.06.
    double stack = 0;
    for (double thickness : layers)
        stack += thickness;
    const std::vector<SolidFace> faces = facesInMergeOrder(entity->getShape(), entityMeshes);
    // Only the faces that grow layers are restricted; the lower bound on the size is minH times
    // the size factor.
    for (std::size_t i = 0; i < faces.size(); ++i)
        if (boundaryLayerFaces.empty() || boundaryLayerFaces.count(nameOf(faces[i], i)))
            ng->restrictSizesToFollowWall(faces[i].shape, kWallDeviationShare * stack,
                                          parameters->getMinH() * parameters->getSizeFactor());
}

void MeshGenerator::growSolidLayers(const std::shared_ptr<TopoEntity>& entity, const std::shared_ptr<NetgenMesh>& ng,
                                    const std::vector<double>& layers)
{
    // The solid's faces were merged in shell and face map order, numbering
    // their surfaces 1, 2, ...
    const std::vector<SolidFace> faces = facesInMergeOrder(entity->getShape(), entityMeshes);
    // surfaces lists the numbers of the growing faces; held lists the non-growing faces shared
    // with another solid, before which the layers end.
    std::vector<int> surfaces, held;
    std::vector<std::string> names;
    std::vector<bool> grows;
    for (std::size_t i = 0; i < faces.size(); ++i) {
        names.push_back(nameOf(faces[i], i));
        // A face grows when no face set was given or when its name is in the set.
        grows.push_back(boundaryLayerFaces.empty() || boundaryLayerFaces.count(names.back()) > 0);
        if (grows.back())
            surfaces.push_back(static_cast<int>(i) + 1);
        else if (isShared(shape, faces[i].shape))
            held.push_back(static_cast<int>(i) + 1);
    }
    // When no face of the solid grows, the volume mesh is left as it is.
    if (surfaces.empty())
        return;
    const BoundaryLayerSummary summary = ng->addBoundaryLayers3D(surfaces, layers, names, held);
    // Points slide along walls only when some faces do not grow, so only then are the walls'
    // cached meshes replaced.
    if (surfaces.size() < faces.size())
        refreshSlidMeshes(entity, ng, grows);
    // An empty warning means no stack was compressed, so nothing is reported.
    const std::string warning = compressionWarning(summary);
    if (warning.empty())
        return;
    LOG(WARNING) << entity->getName() << ": " << warning;
    if (progress)
        progress->postMessage(entity->getName() + ": " + warning);
}

void MeshGenerator::refreshSlidMeshes(const std::shared_ptr<TopoEntity>& entity, const std::shared_ptr<NetgenMesh>& ng,
                                      const std::vector<bool>& grows)
{
    // Rebuilds the same face order growSolidLayers used, so index i still maps to surface i + 1.
    const std::vector<SolidFace> faces = facesInMergeOrder(entity->getShape(), entityMeshes);
    const TopTools_IndexedMapOfShape vertices = growingVertices(faces, grows);
    // A non-growing face is rebuilt only when it has an entity and shares a vertex with a growing
    // face; the other faces keep their cached meshes.
    for (std::size_t i = 0; i < faces.size(); ++i)
        if (!grows[i] && faces[i].entity && touches(faces[i].shape, vertices))
            entityMeshes.setNetgenMesh(faces[i].entity, faceMeshFrom(*ng, static_cast<int>(i) + 1, faces[i]));
    // Segments carry their edge's number in the solid mesh's geometry, less one.
    const auto geometry = ng->getOccGeometry();
    // Without an OCC geometry on the solid mesh, the edge meshes are not rebuilt.
    if (!geometry)
        return;
    const TopTools_IndexedMapOfShape& edges = geometry->emap;
    for (int e = 1; e <= edges.Extent(); ++e) {
        const auto edgeEntity = entityMeshes.getTopoEntity(edges(e));
        // Only edges that still have a cached mesh are rebuilt, so a mesh that has already been
        // released stays absent. Edge e of emap is found in the segments as e - 1.
        if (edgeEntity && entityMeshes.getNetgenMesh(edgeEntity) && touches(edges(e), vertices))
            entityMeshes.setNetgenMesh(edgeEntity, edgeMeshFrom(*ng, e - 1, edgeEntity->getShape()));
    }
}
