// The meshing pipeline of the mesh generator: every entity meshed once, in
// its own Netgen mesh, bottom-up (edges, faces on their edges, solids on
// their faces), cached, and merged into the main mesh with the numbering by
// which the copy-in finds the entity again.
#include <mystdlib.h>
#include <meshing.hpp>
#include <occgeom.hpp>

#include "mesh/generator/MeshGenerator.h"

#include "mesh/generator/CurveSegments.h"
#include "mesh/generator/EntityFailure.h"
#include "mesh/generator/ShapeParts.h"
#include "mesh/model/Mesh.h"
#include "mesh/netgen/LocalSizeTreeCopy.h"
#include "mesh/netgen/FaceTriangulation.h"
#include "mesh/netgen/NetgenMesh.h"
#include "misc/DiagnosticFolder.h"
#include "misc/ProgressReporter.h"
#include "tavin_exception.h"
#include "topology/MeshParameters.h"
#include "topology/ShapeAlgorithms/CadFiles.h"
#include "topology/ShapeAlgorithms/ShapeMeasures.h"
#include "topology/ShapeAlgorithms/ShapeQueries.h"
#include "topology/TopoEntity.h"

#include <BRep_Tool.hxx>
#include <TopExp.hxx>
#include <TopExp_Explorer.hxx>
#include <TopTools_IndexedMapOfShape.hxx>
#include <TopoDS.hxx>
#include <easylogging++.h>

#include <set>
#include <stdexcept>
#include <utility>

namespace {

// Turns a mesh (reverses its segments, inverts its surface elements) for as
// long as it lives and turns it back at the end, also when a merge in between
// throws: a cached entity mesh must never be left turned.
class TemporaryTurn
{
public:
    TemporaryTurn(std::shared_ptr<NetgenMesh> mesh, void (NetgenMesh::*turn)(), bool active)
        : mesh(std::move(mesh)), turn(turn), active(active)
    {
        if (active)
            (this->mesh.get()->*turn)();
    }
    ~TemporaryTurn()
    {
        if (active)
            (mesh.get()->*turn)();
    }
    TemporaryTurn(const TemporaryTurn&) = delete;
    TemporaryTurn& operator=(const TemporaryTurn&) = delete;

private:
    std::shared_ptr<NetgenMesh> mesh;
    void (NetgenMesh::*turn)();
    bool active;
};

void checkEntityCount(const char* kindPlural, const char* kindName, int inShape, int registered)
{
    if (inShape != registered)
        throw tavin_exception(std::string("Meshing failed! Check input geometry! Number of ") + kindPlural
                              + " in passed geometry " + std::to_string(inShape)
                              + " is not equal to number of TopoEntities of " + kindName + " type ("
                              + std::to_string(registered) + ").");
}

} // namespace

// ---------------------------------------------------------------------------
// generate
// ---------------------------------------------------------------------------

std::shared_ptr<Mesh> MeshGenerator::generate()
{
    validateEntities();
    faceUsesLeft.clear();
    openMeshingLog();
    prepareTransformedMeshes();

    // The main mesh's local-size tree over the whole geometry is shared by
    // every entity mesh of this run, so that neighbouring entities agree on
    // sizes where they meet.
    const auto geometry = makeOccGeometry(shape);
    refuseUntriangulatedFaces(*geometry);
    netgen->prepare(geometry, defaultParameters);
    switch (meshMode) {
    case 0:
        meshInEdgeMode();
        break;
    case 1:
        meshInFaceMode();
        break;
    case 2:
        meshInSolidMode();
        break;
    default:
        throw tavin_exception("Could not determine mesh mode. Please check the passed geometry");
    }
    checkStop();

    auto result = copyMeshData(netgen);
    flushMeshingLog();
    return result;
}

void MeshGenerator::meshInEdgeMode()
{
    const auto edges = registeredOfDimension(1);
    for (const auto& edge : edges)
        netgen->Ng_MergeMesh(generate1DMesh(edge), edge->getId());
    releaseEntityMeshes(edges);
}

// Every merge looks up the points of the mesh merged so far, so the entity
// meshes go into the main mesh smallest first: edges, then faces, then (in
// three-dimensional runs) the solids with their interior points. The order
// changes only the numbering of the points.
//
// Faces and then solids are meshed in stages (meshInFaceMode and
// meshInSolidMode, MeshGeneratorStages.cpp), in this process or in worker
// processes: the mesh is the same for every number of jobs.

void MeshGenerator::mergeBoundaryMeshesByNumber()
{
    const auto geometry = netgen->getOccGeometry();
    const TopTools_IndexedMapOfShape faces = geometry->fmap;
    const TopTools_IndexedMapOfShape edges = geometry->emap;
    for (int j = 1; j <= edges.Extent(); ++j) {
        const auto entity = numberRegistered(edges(j), 1, j);
        if (!entity) {
            if (isDegeneratedEdge(edges(j)))
                continue;
            throw tavin_exception("No matching entity found for OCCedge_" + std::to_string(j));
        }
        mergeEdgeMesh(entity, j);
    }
    for (int k = 1; k <= faces.Extent(); ++k) {
        const auto entity = numberRegistered(faces(k), 2, k);
        if (!entity)
            throw tavin_exception("No matching entity found for OCCface_" + std::to_string(k));
        // A face that bounds no solid (a loose face of the compound) was
        // never meshed in this mode.
        if (const auto cached = entityMeshes.getNetgenMesh(entity))
            netgen->Ng_MergeMesh(cached, k);
    }
}

void MeshGenerator::releaseEntityMeshes(const std::vector<std::shared_ptr<TopoEntity>>& entities)
{
    if (keepEntityMeshes)
        return;
    for (const auto& entity : entities)
        entityMeshes.setNetgenMesh(entity, nullptr);
}

void MeshGenerator::releaseTakenFaceMeshes(const std::shared_ptr<TopoEntity>& solid)
{
    if (faceUsesLeft.empty())
        return;
    for (const auto& face : facesOfSolids({solid})) {
        const auto uses = faceUsesLeft.find(face.get());
        if (uses != faceUsesLeft.end() && --uses->second == 0)
            releaseEntityMeshes({face});
    }
}

std::unique_ptr<LocalSizeTreeRestore> MeshGenerator::keepSharedSizes(const std::shared_ptr<NetgenMesh>& ng) const
{
    if (!sharedSizesReadAfter || !ng->mesh->LocalHFunctionGenerated())
        return nullptr;
    return std::make_unique<LocalSizeTreeRestore>(ng->mesh->LocalHFunction());
}

void MeshGenerator::mergeEdgeMesh(const std::shared_ptr<TopoEntity>& entity, int index)
{
    // An edge that bounds no meshed face or solid has nothing to merge.
    const auto cached = entityMeshes.getNetgenMesh(entity);
    if (!cached)
        return;
    // The merged copy runs the way the entity's shape runs; the cached mesh
    // keeps its own direction, so that every run merges the same segments.
    const TemporaryTurn turned(cached, &NetgenMesh::reverseSegments,
                               entity->getShape().Orientation() == TopAbs_REVERSED);
    netgen->Ng_MergeMesh(cached, index);
}

// ---------------------------------------------------------------------------
// per-entity meshing
// ---------------------------------------------------------------------------

std::shared_ptr<NetgenMesh> MeshGenerator::generate1DMesh(const std::shared_ptr<TopoEntity>& entity)
try {
    const auto geometry = makeOccGeometry(entity->getShape());
    auto ng = std::make_shared<NetgenMesh>();
    if (const auto cached = entityMeshes.getNetgenMesh(entity)) {
        ng->setGeometry(geometry);
        ng->Ng_MergeMesh(cached, -1);
        return ng;
    }
    const auto parameters = checkCurveSegments(entity, entityMeshes.getMeshParameters(entity));
    ng->prepareSharingLocalH(geometry, parameters, netgen);
    checkStop();
    ng->restrictToLocalH(entityMeshes.getLocalH(entity));

    try {
        ng->generateEdgeMesh(geometry, *parameters);
    } catch (...) {
        ng->resetMesh();
        throw tavin_exception("Could not create edge mesh. Please check the input geometry! (generate1DMesh("
                              + entity->getName() + ")");
    }
    checkStop();
    entityMeshes.setNetgenMesh(entity, ng);
    return ng;
} catch (...) {
    rethrowNamingEntity(entity->getName());
}

std::shared_ptr<NetgenMesh> MeshGenerator::generate2DMesh(const std::shared_ptr<TopoEntity>& entity)
try {
    bool cachedCopy = false;
    auto ng = startFaceMesh(entity, cachedCopy);
    if (!cachedCopy)
        finishFaceMesh(entity, ng);
    return ng;
} catch (...) {
    rethrowNamingEntity(entity->getName());
}

std::shared_ptr<NetgenMesh> MeshGenerator::startFaceMesh(const std::shared_ptr<TopoEntity>& entity, bool& cachedCopy)
{
    const TopoDS_Shape face = entity->getShape();
    if (face.IsNull())
        throw tavin_exception("Shape of entity " + entity->getName() + " is NULL!!!");
    const auto parameters = entityMeshes.getMeshParameters(entity);
    auto ng = std::make_shared<NetgenMesh>();
    ng->prepareSharingLocalH(makeOccGeometry(face), parameters, netgen);
    checkStop();

    cachedCopy = false;
    if (const auto cached = entityMeshes.getNetgenMesh(entity)) {
        ng->Ng_MergeMesh(cached, -1);
        cachedCopy = true;
        return ng;
    }
    // The edges restrict the shared local sizes at their points: the faces
    // meshed after them see that, as do the solids.
    mergeFaceBoundary(entity, ng);
    ng->calcSurfacesOfNode();
    return ng;
}

void MeshGenerator::finishFaceMesh(const std::shared_ptr<TopoEntity>& entity, const std::shared_ptr<NetgenMesh>& ng)
{
    checkStop();
    // What meshing the face does to the local sizes is undone after.
    const auto sizesKept = keepSharedSizes(ng);
    ng->restrictToLocalH(entityMeshes.getLocalH(entity));

    meshFaceSurface(entity, ng);
    checkStop();
    entityMeshes.setNetgenMesh(entity, ng);
}

void MeshGenerator::mergeFaceBoundary(const std::shared_ptr<TopoEntity>& entity, const std::shared_ptr<NetgenMesh>& ng)
{
    const TopoDS_Shape face = entity->getShape();
    TopTools_IndexedMapOfShape wires;
    TopExp::MapShapes(face, TopAbs_WIRE, wires);
    int count = 0;
    std::set<const MeshEntity*> done;
    for (int w = 1; w <= wires.Extent(); ++w) {
        for (TopExp_Explorer explorer(wires(w), TopAbs_EDGE); explorer.More(); explorer.Next()) {
            const TopoDS_Shape edge = explorer.Current();
            if (isDegeneratedEdge(edge))
                continue;
            const auto edgeEntity = entityMeshes.getTopoEntity(edge);
            if (!edgeEntity) {
                dump(edge, "failed_getTopoEntity_edge.brep");
                dump(face, "failed_mesh_ent.brep");
                ng->resetMesh();
                throw tavin_exception("Could not getTopoEntity " + entity->getName()
                                      + " for 2D mesh. Please check input geometry!");
            }
            // A seam is met twice in its wire and merged once. The entity
            // itself is remembered, not its id, which another may share.
            if (!done.insert(edgeEntity.get()).second)
                continue;

            const auto edgeMesh = generate1DMesh(edgeEntity);
            // Turned to run the way the wire uses the edge while it is merged;
            // turned back afterwards when it is the cached mesh itself.
            const bool differs = edgeEntity->getShape().Orientation() != edge.Orientation();
            const TemporaryTurn turned(edgeMesh, &NetgenMesh::reverseSegments,
                                       differs != (edge.Orientation() == TopAbs_REVERSED));
            checkStop();
            ng->Ng_MergeMesh(edgeMesh, count);
            ++count;
            ng->restrictLocalHFrom(edgeMesh);
        }
    }
}

void MeshGenerator::meshFaceSurface(const std::shared_ptr<TopoEntity>& entity, const std::shared_ptr<NetgenMesh>& ng)
{
    const TopoDS_Shape face = entity->getShape();
    const auto parameters = entityMeshes.getMeshParameters(entity);
    try {
        ng->generateSurfaceMesh(ng->getOccGeometry(), *parameters);
        const auto layers = parameters->getBoundaryLayers();
        if (meshMode == 1 && !layers.empty())
            ng->addBoundaryLayers2D(1, layers, static_cast<int>(layers.size()));
    } catch (...) {
        const std::string reason = failureInFlight();
        dumpNetgenMesh(workDirectory, ng, "face_mesh.vol");
        dump(face, "failed_mesh_face.brep");
        ng->resetMesh();
        throw tavin_exception("Could not create face mesh. Please check the input geometry! (generate2DMesh("
                              + entity->getName() + "): " + reason);
    }
}

std::shared_ptr<NetgenMesh> MeshGenerator::generate3DMesh(const std::shared_ptr<TopoEntity>& entity)
try {
    const auto geometry = makeOccGeometry(entity->getShape());
    auto ng = std::make_shared<NetgenMesh>();
    // The geometry comes first: a cached solid mesh is merged by its solid
    // number in this geometry.
    ng->setGeometry(geometry);
    if (const auto cached = entityMeshes.getNetgenMesh(entity)) {
        ng->Ng_MergeMesh(cached, -1);
        return ng;
    }
    ng->prepareSharingLocalH(geometry, entityMeshes.getMeshParameters(entity), netgen);
    checkStop();

    restrictLayerWallSizes(entity, ng);
    mergeSolidBoundary(entity, ng);
    releaseTakenFaceMeshes(entity);
    checkStop();
    // What volume meshing does to the local sizes is undone after.
    const auto sizesKept = keepSharedSizes(ng);
    ng->restrictToLocalH(entityMeshes.getLocalH(entity));

    meshSolidVolume(entity, ng);
    checkStop();
    entityMeshes.setNetgenMesh(entity, ng);
    return ng;
} catch (...) {
    rethrowNamingEntity(entity->getName());
}

void MeshGenerator::mergeSolidBoundary(const std::shared_ptr<TopoEntity>& entity, const std::shared_ptr<NetgenMesh>& ng)
{
    // The faces are meshed first (meshing their edges), then merged after
    // the edges: smallest first, as in the main mesh.
    struct FaceUse
    {
        std::shared_ptr<NetgenMesh> mesh;
        bool inverted;
    };
    std::vector<FaceUse> faceUses;
    const TopoDS_Shape solid = entity->getShape();
    TopTools_IndexedMapOfShape shells;
    TopExp::MapShapes(solid, TopAbs_SHELL, shells);
    for (int s = 1; s <= shells.Extent(); ++s) {
        TopTools_IndexedMapOfShape faces;
        TopExp::MapShapes(shells(s), TopAbs_FACE, faces);
        for (int f = 1; f <= faces.Extent(); ++f) {
            const TopoDS_Shape face = faces(f);
            const auto faceEntity = entityMeshes.getTopoEntity(face);
            if (!faceEntity) {
                dump(face, "failed_getTopoEntity_face.brep");
                dump(solid, "failed_mesh_ent.brep");
                ng->resetMesh();
                throw tavin_exception("Could not getTopoEntity " + entity->getName()
                                      + " for 3D mesh. Please check input geometry!");
            }
            // Triangles face out of the solid: a face used against the
            // orientation it was meshed in is inverted while it is merged.
            const bool inverted = faceEntity->getShape().Orientation() != face.Orientation()
                && face.Orientation() != TopAbs_INTERNAL;
            faceUses.push_back({generate2DMesh(faceEntity), inverted});
        }
    }
    mergeSolidEdges(entity, ng);
    for (const auto& use : faceUses) {
        const TemporaryTurn turned(use.mesh, &NetgenMesh::invertSurfaceElements, use.inverted);
        checkStop();
        ng->Ng_MergeMesh(use.mesh, -1);
    }
    ng->calcSurfacesOfNode();
}

void MeshGenerator::mergeSolidEdges(const std::shared_ptr<TopoEntity>& entity, const std::shared_ptr<NetgenMesh>& ng)
{
    // The packaged Netgen's volume mesher tells the solid's edges from its
    // faces only by their segments: without them its points along edges
    // count as surface points, and it takes the tetrahedra in corners and
    // along edges for illegal and splits them, which fills the solid with
    // far more (and poorer) tetrahedra than Netgen's own pipeline makes.
    TopTools_IndexedMapOfShape edges;
    TopExp::MapShapes(entity->getShape(), TopAbs_EDGE, edges);
    for (int e = 1; e <= edges.Extent(); ++e) {
        if (isDegeneratedEdge(edges(e)))
            continue;
        // Every edge of the solid was meshed with the face it bounds.
        const auto edgeEntity = entityMeshes.getTopoEntity(edges(e));
        if (const auto cached = edgeEntity ? entityMeshes.getNetgenMesh(edgeEntity) : nullptr)
            ng->Ng_MergeMesh(cached, -1);
    }
}

void MeshGenerator::meshSolidVolume(const std::shared_ptr<TopoEntity>& entity, const std::shared_ptr<NetgenMesh>& ng)
{
    const TopoDS_Shape solid = entity->getShape();
    const auto parameters = entityMeshes.getMeshParameters(entity);
    // Why the layers could not be grown: that is the user's to fix, so the
    // reason goes out with the message.
    std::string layerFailure;
    try {
        ng->generateVolumeMesh(*parameters);
        // Netgen reports a volume it could not fill only by its result
        // code; a solid without tetrahedra must not pass as meshed.
        if (ng->getVolumeElementCount() == 0)
            throw std::runtime_error("no volume elements generated");
        const auto layers = parameters->getBoundaryLayers();
        if (!layers.empty()) {
            try {
                growSolidLayers(entity, ng, layers);
            } catch (const std::exception& error) {
                layerFailure = error.what();
                throw;
            }
        }
    } catch (...) {
        const std::string reason = failureInFlight();
        dumpNetgenMesh(workDirectory, ng, "failed_occ_mesh.vol");
        dump(solid, "failed_occ_mesh_entity.vol");
        ng->resetMesh();
        // A layer request that cannot be met is the request's fault, not the
        // geometry's.
        if (!layerFailure.empty())
            throw tavin_exception("Could not grow the boundary layers of " + entity->getName() + ": " + layerFailure);
        throw tavin_exception("Could not create volume mesh. Please check the input geometry! (generate3DMesh("
                              + entity->getName() + "): " + reason);
    }
}

// ---------------------------------------------------------------------------
// checks and preparation
// ---------------------------------------------------------------------------

void MeshGenerator::refuseUntriangulatedFaces(netgen::OCCGeometry& geometry) const
{
    const std::vector<int> untriangulated = triangulateFacesAsNetgen(geometry);
    if (untriangulated.empty())
        return;
    const TopoDS_Shape face = geometry.fmap(untriangulated.front());
    const std::optional<EntityTable::Row> row = table->findByShape(face);
    const std::string name = row ? table->entities()[*row]->getName()
                                 : "face " + std::to_string(untriangulated.front()) + " of the shape";
    throw tavin_exception("Meshing " + name + " failed: OCCT cannot triangulate it (does its boundary cross itself?)");
}

void MeshGenerator::validateEntities() const
{
    int edges = 0, faces = 0, solids = 0;
    for (const auto& entity : table->entities()) {
        switch (entity->getDimension()) {
        case 1:
            ++edges;
            break;
        case 2:
            ++faces;
            break;
        case 3:
            ++solids;
            break;
        default:
            break;
        }
    }
    // The parts registration counts: distinct OCCT shapes, also where two
    // lie on each other.
    checkEntityCount("edges", "EDGE", parts->count(1), edges);
    checkEntityCount("faces", "FACE", parts->count(2), faces);
    checkEntityCount("solids", "SOLID", parts->count(3), solids);
    for (const auto& entity : table->entities())
        if (entity->getDimension() == 3 && hasInternalFaces(entity->getShape()))
            throw tavin_exception("Currently MeshGenerator does not support internal faces ");
}

void MeshGenerator::prepareTransformedMeshes()
{
    if (transformations.empty())
        return;
    if (!mesh)
        throw tavin_exception("Cannot copy transformed meshes: no mesh to copy from was set (setMesh)");

    for (const auto& [entity, transformation] : transformations) {
        if (isDegeneratedEdge(entity->getShape()))
            continue;
        auto moved = mesh->getEntityNetgenMesh(entity->getName(), transformation);
        moved->setGeometry(makeOccGeometry(entity->getShape()));
        entityMeshes.setNetgenMesh(entity, moved);
    }
    // Everything else is meshed anew, at the sizes of its existing mesh.
    for (const auto& entity : table->entities()) {
        if (!entity->isPrimary() || transformations.count(entity))
            continue;
        auto existing = mesh->getEntityNetgenMesh(entity->getName(), gp_Trsf());
        auto sizes = std::make_shared<MeshParameters>();
        sizes->setMaxH(existing->maxLocalH());
        sizes->setMinH(0);
        sizes->setGrading(0.4);
        entityMeshes.setMeshParameters(entity, sizes);
        auto tree = existing->localHFromPointDistances();
        localSizeTrees.push_back(tree);
        entityMeshes.setLocalH(entity, tree.get());
    }
}

// ---------------------------------------------------------------------------
// helpers
// ---------------------------------------------------------------------------

std::shared_ptr<TopoEntity> MeshGenerator::numberRegistered(const TopoDS_Shape& part, int entityDimension, int number)
{
    std::optional<EntityTable::Row> found = table->findByShape(part);
    if (found && table->dimensionOf(*found) != entityDimension)
        found.reset();
    for (EntityTable::Row row = 0; !found && row < table->size(); ++row)
        if (table->dimensionOf(row) == entityDimension && isSameShape(table->entities()[row]->getShape(), part))
            found = row;
    if (!found)
        return nullptr;
    table->setNetgenNumber(entityDimension, number, *found);
    return table->entities()[*found];
}

std::vector<std::shared_ptr<TopoEntity>> MeshGenerator::registeredOfDimension(int entityDimension) const
{
    std::vector<std::shared_ptr<TopoEntity>> result;
    for (EntityTable::Row row = 0; row < table->size(); ++row)
        if (table->dimensionOf(row) == entityDimension)
            result.push_back(table->entities()[row]);
    return result;
}

void MeshGenerator::dump(const TopoDS_Shape& part, const std::string& fileName) const
{
    dumpShape(workDirectory, part, fileName);
}

void MeshGenerator::dumpShape(const std::string& folder, const TopoDS_Shape& part, const std::string& fileName)
{
    std::string path = fileName;
    try {
        const std::string debug = getDiagnosticFolder(folder);
        if (debug.empty())
            return;
        path = debug + "/" + fileName;
        if (!writeBrepFile(part, path))
            LOG(ERROR) << "Could not write diagnostic shape " << path;
    } catch (const std::exception& error) {
        LOG(ERROR) << "Could not write diagnostic shape " << path << ": " << error.what();
    }
}

void MeshGenerator::dumpNetgenMesh(const std::string& folder, const std::shared_ptr<NetgenMesh>& netgenMesh,
                                   const std::string& fileName)
{
    std::string path = fileName;
    try {
        const std::string debug = getDiagnosticFolder(folder);
        if (debug.empty())
            return;
        path = debug + "/" + fileName;
        netgenMesh->saveMesh(path);
    } catch (const std::exception& error) {
        LOG(ERROR) << "Could not write diagnostic mesh " << path << ": " << error.what();
    }
}
