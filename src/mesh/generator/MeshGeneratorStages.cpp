// The stages of the meshing pipeline (faces, then solids) and where they
// run: in this process, or in worker processes forked from it.
//
// Every face and every solid is meshed against the shared local sizes as the
// stages before it left them (LocalSizeTreeRestore undoes what meshing each
// one did), and the edges (with the restrictions they make) are all merged
// before any face of their stage is meshed: so no entity of a stage sees what
// another did, and a worker that inherits this process's state when it is
// forked meshes its entity exactly as this process would. Results are cached
// and merged strictly in the order of one process, so the mesh is the same
// for every number of jobs, one included.
#include <mystdlib.h>
#include <meshing.hpp>
#include <occgeom.hpp>

#include "mesh/generator/MeshGenerator.h"

#include "mesh/generator/parallel/EntityMessages.h"
#include "mesh/generator/parallel/WorkerOutput.h"
#include "mesh/generator/parallel/WorkerPool.h"
#include "mesh/netgen/ByteStreams.h"
#include "mesh/netgen/NetgenMesh.h"
#include "misc/ProgressReporter.h"
#include "tavin_exception.h"
#include "topology/MeshParameters.h"
#include "topology/ShapeAlgorithms/ShapeQueries.h"
#include "topology/TopoEntity.h"

#include <TopExp.hxx>
#include <TopExp_Explorer.hxx>
#include <TopTools_IndexedMapOfShape.hxx>
#include <easylogging++.h>

#include <algorithm>
#include <numeric>
#include <optional>
#include <set>
#include <thread>

// One stage: its entities, the faces' started meshes, its progress label.
struct MeshGenerator::Stage
{
    std::vector<std::shared_ptr<TopoEntity>> entities;
    int dimension = 0;
    const char* progressLabel = nullptr;
    std::function<void(std::size_t)> accepted;
    // Faces: the mesh from startFaceMesh; null for a face whose cached mesh
    // was copied. Solids: unused.
    std::vector<std::shared_ptr<NetgenMesh>> started;

    std::size_t size() const { return entities.size(); }
    bool needsMeshing(std::size_t k, const MeshEntityRegistry& registry) const
    {
        return dimension == 2 ? started[k] != nullptr : !registry.hasNetgenMesh(entities[k]);
    }
};

namespace {

// Below this many boundary segments in all, the faces of a stage are meshed
// in this process: forking would cost more than it gains.
constexpr int kFaceSegmentsWorthWorkers = 2000;

} // namespace

// ---------------------------------------------------------------------------
// settings
// ---------------------------------------------------------------------------

void MeshGenerator::setJobs(int count)
{
    jobs = count >= 1 ? count : std::max(1, static_cast<int>(std::thread::hardware_concurrency()));
}

void MeshGenerator::setWorkerTimeLimit(double seconds)
{
    if (!(seconds >= 0))
        throw tavin_exception("The worker time limit must be 0 (none) or positive");
    workerTimeLimit = seconds;
}

void MeshGenerator::setWorkerHook(std::function<void(const TopoEntity&)> hook)
{
    workerHook = std::move(hook);
}

void MeshGenerator::setKeepEntityMeshes(bool keep)
{
    keepEntityMeshes = keep;
}

// ---------------------------------------------------------------------------
// the staged pipeline: faces, then solids
// ---------------------------------------------------------------------------

void MeshGenerator::meshInFaceMode()
{
    const auto faces = registeredOfDimension(2);
    if (progress)
        progress->reportPercent(1);
    meshFaceStages(faces, "face");
    const auto edges = registeredOfDimension(1);
    for (const auto& edge : edges)
        mergeEdgeMesh(edge, edge->getId());
    for (const auto& face : faces)
        if (const auto cached = entityMeshes.getNetgenMesh(face))
            netgen->Ng_MergeMesh(cached, face->getId());
    releaseEntityMeshes(edges);
    releaseEntityMeshes(faces);
}

void MeshGenerator::meshFaceStages(const std::vector<std::shared_ptr<TopoEntity>>& faces, const char* progressLabel)
{
    std::vector<std::shared_ptr<TopoEntity>> leading, others;
    for (const auto& face : faces)
        (entityMeshes.getMeshParameters(face) == defaultParameters ? others : leading).push_back(face);
    if (leading.empty())
        return meshEntityStage(faces, progressLabel, {});
    meshEntityStage(leading, progressLabel, {});
    for (const auto& face : leading)
        if (const auto cached = entityMeshes.getNetgenMesh(face))
            cached->restrictLocalHToElements(netgen);
    meshEntityStage(others, progressLabel, {});
}

void MeshGenerator::meshInSolidMode()
{
    const auto geometry = netgen->getOccGeometry();
    // A copy: the map is walked while Netgen works on the geometry.
    const TopTools_IndexedMapOfShape solidMap = geometry->somap;
    std::vector<std::shared_ptr<TopoEntity>> solids;
    for (int i = 1; i <= solidMap.Extent(); ++i) {
        const auto entity = numberRegistered(solidMap(i), 3, i);
        if (!entity)
            throw tavin_exception("No matching entity found for OCCsolid_" + std::to_string(i));
        solids.push_back(entity);
    }
    if (progress)
        progress->reportPercent(1);

    // Meshing a layered solid may replace the cached meshes of the walls its
    // layers slid along: its edges and faces are merged after it.
    const bool boundaryFirst = !anySolidGrowsLayers(solids);
    restrictAllLayerWallSizes(solids);
    meshFaceStages(facesOfSolids(solids), nullptr);
    if (boundaryFirst)
        mergeBoundaryMeshesByNumber();
    // The face meshes are in the main mesh now: each is dropped once the
    // solids that use it have taken it in.
    faceUsesLeft.clear();
    if (boundaryFirst)
        for (const auto& solid : solids)
            for (const auto& face : facesOfSolids({solid}))
                ++faceUsesLeft[face.get()];
    // Each solid goes into the main mesh as soon as it is meshed and its own
    // mesh is dropped: the volume mesh is not held twice.
    meshEntityStage(solids, "solid", [&](std::size_t k) {
        if (boundaryFirst) {
            netgen->Ng_MergeMesh(entityMeshes.getNetgenMesh(solids[k]), static_cast<int>(k) + 1);
            releaseEntityMeshes({solids[k]});
        }
    });
    faceUsesLeft.clear();
    if (!boundaryFirst) {
        mergeBoundaryMeshesByNumber();
        for (std::size_t k = 0; k < solids.size(); ++k)
            netgen->Ng_MergeMesh(entityMeshes.getNetgenMesh(solids[k]), static_cast<int>(k) + 1);
        releaseEntityMeshes(solids);
    }
    releaseEntityMeshes(registeredOfDimension(1));
    releaseEntityMeshes(registeredOfDimension(2));
}

// ---------------------------------------------------------------------------
// what the stages mesh
// ---------------------------------------------------------------------------

std::vector<std::shared_ptr<TopoEntity>>
MeshGenerator::facesOfSolids(const std::vector<std::shared_ptr<TopoEntity>>& solids) const
{
    std::vector<std::shared_ptr<TopoEntity>> faces;
    std::set<const TopoEntity*> seen;
    for (const auto& solid : solids) {
        TopTools_IndexedMapOfShape shells;
        TopExp::MapShapes(solid->getShape(), TopAbs_SHELL, shells);
        for (int s = 1; s <= shells.Extent(); ++s) {
            TopTools_IndexedMapOfShape shellFaces;
            TopExp::MapShapes(shells(s), TopAbs_FACE, shellFaces);
            for (int f = 1; f <= shellFaces.Extent(); ++f) {
                // A face without entity fails when its solid is meshed.
                const std::shared_ptr<TopoEntity> face = entityMeshes.getTopoEntity(shellFaces(f));
                if (face && seen.insert(face.get()).second)
                    faces.push_back(face);
            }
        }
    }
    return faces;
}

void MeshGenerator::restrictAllLayerWallSizes(const std::vector<std::shared_ptr<TopoEntity>>& solids)
{
    for (const auto& solid : solids) {
        const auto parameters = entityMeshes.getMeshParameters(solid);
        if (parameters->getBoundaryLayers().empty())
            continue;
        // Through a mesh prepared as generate3DMesh prepares the solid's:
        // Netgen bounds restrictions by the mesh's own smallest size.
        const auto geometry = makeOccGeometry(solid->getShape());
        auto ng = std::make_shared<NetgenMesh>();
        ng->setGeometry(geometry);
        ng->prepare(geometry, parameters);
        ng->shareLocalH(netgen);
        restrictLayerWallSizes(solid, ng);
    }
}

bool MeshGenerator::anySolidGrowsLayers(const std::vector<std::shared_ptr<TopoEntity>>& solids) const
{
    return std::any_of(solids.begin(), solids.end(), [this](const auto& solid) {
        return !entityMeshes.getMeshParameters(solid)->getBoundaryLayers().empty();
    });
}

bool MeshGenerator::layersReplaceBoundaryMeshes(const std::vector<std::shared_ptr<TopoEntity>>& solids) const
{
    return !boundaryLayerFaces.empty() && anySolidGrowsLayers(solids);
}

// ---------------------------------------------------------------------------
// running a stage
// ---------------------------------------------------------------------------

void MeshGenerator::meshEntityStage(const std::vector<std::shared_ptr<TopoEntity>>& entities, const char* progressLabel,
                                    const std::function<void(std::size_t)>& accepted)
{
    Stage stage;
    stage.entities = entities;
    stage.progressLabel = progressLabel;
    stage.accepted = accepted;
    stage.dimension = entities.empty() ? 0 : entities.front()->getDimension();
    if (stage.dimension == 2) {
        // Every face's edges first, in order: they restrict the shared sizes
        // that all faces are then meshed against.
        stage.started.resize(stage.size());
        for (std::size_t k = 0; k < stage.size(); ++k) {
            bool cachedCopy = false;
            auto ng = startFaceMesh(stage.entities[k], cachedCopy);
            if (!cachedCopy)
                stage.started[k] = ng;
        }
    }

    std::size_t toMesh = 0;
    int segments = 0;
    for (std::size_t k = 0; k < stage.size(); ++k) {
        if (!stage.needsMeshing(k, entityMeshes))
            continue;
        ++toMesh;
        if (stage.dimension == 2)
            segments += stage.started[k]->getSegmentCount();
    }
    const bool worthWorkers = stage.dimension == 3 ? toMesh > 1 && !layersReplaceBoundaryMeshes(entities)
                                                   : toMesh > 1 && segments >= kFaceSegmentsWorthWorkers;
    if (jobs > 1 && worthWorkers)
        meshStageInWorkers(stage);
    else
        meshStageHere(stage);
}

std::shared_ptr<NetgenMesh> MeshGenerator::meshStageEntity(Stage& stage, std::size_t k)
{
    const auto& entity = stage.entities[k];
    if (stage.dimension != 2)
        return generate3DMesh(entity);
    if (!stage.started[k])
        return entityMeshes.getNetgenMesh(entity);
    finishFaceMesh(entity, stage.started[k]);
    return std::move(stage.started[k]);
}

void MeshGenerator::meshStageHere(Stage& stage)
{
    const int count = static_cast<int>(stage.size());
    for (std::size_t k = 0; k < stage.size(); ++k) {
        const int number = static_cast<int>(k) + 1;
        if (progress && stage.progressLabel)
            progress->postMessage("Meshing " + std::string(stage.progressLabel) + " " + std::to_string(number) + " / "
                                  + std::to_string(count));
        // The solids are the last to read the shared sizes.
        struct ReadAfter
        {
            bool& flag;
            ~ReadAfter() { flag = true; }
        } readAfter{sharedSizesReadAfter};
        sharedSizesReadAfter = !(stage.dimension == 3 && k + 1 == stage.size());
        meshStageEntity(stage, k);
        if (progress && stage.progressLabel)
            progress->reportPercent(number * 100 / count);
        if (stage.accepted)
            stage.accepted(k);
    }
}

void MeshGenerator::meshStageInWorkers(Stage& stage)
{
    const int count = static_cast<int>(stage.size());
    // Workers start the entities largest first: the messages count the
    // entities started, so that the progress they show only grows.
    int started = 0;
    const auto announce = [&](std::size_t) {
        ++started;
        if (progress && stage.progressLabel)
            progress->postMessage("Meshing " + std::string(stage.progressLabel) + " " + std::to_string(started)
                                  + " / " + std::to_string(count));
    };
    const auto count_in = [&](std::size_t k) {
        if (progress && stage.progressLabel)
            progress->reportPercent(static_cast<int>(k + 1) * 100 / count);
        if (stage.accepted)
            stage.accepted(k);
    };

    // Jobs: the entities to mesh; the largest are handed out first, so that
    // no worker is left with a large one at the end.
    std::vector<std::size_t> pending;
    std::vector<std::string> names;
    std::vector<double> cost;
    for (std::size_t k = 0; k < stage.size(); ++k) {
        if (!stage.needsMeshing(k, entityMeshes))
            continue;
        pending.push_back(k);
        names.push_back(stage.entities[k]->getName());
        if (stage.dimension == 2) {
            cost.push_back(stage.started[k]->getSegmentCount());
        } else {
            double triangles = 0;
            for (const auto& face : facesOfSolids({stage.entities[k]}))
                if (const auto cached = entityMeshes.getNetgenMesh(face))
                    triangles += cached->getSurfaceElementCount();
            cost.push_back(triangles);
        }
    }
    std::vector<std::size_t> order(pending.size());
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) { return cost[a] > cost[b]; });

    // This process's buffered logs go out before the workers are forked:
    // they would otherwise be written again by every worker.
    flushMeshingLog();
    el::Loggers::flushAll();

    std::optional<WorkerOutput> output;
    std::size_t next = 0;
    WorkerPool pool({jobs, workerTimeLimit, stopFlag},
                    [&](std::size_t job, ByteSink& sink) {
                        if (!output)
                            output.emplace();
                        meshInWorker(stage, pending[job], *output, sink);
                    },
                    workerUsage);
    pool.run(
        names, order,
        [&](std::size_t job, ByteBlocks& blocks) {
            const std::size_t k = pending[job];
            // Entities cached before the stage come in their place.
            for (; next < k; ++next) {
                announce(next);
                count_in(next);
            }
            ByteReader reader(std::move(blocks));
            acceptWorkerResult(stage, k, reader);
            count_in(k);
            next = k + 1;
        },
        [&](std::size_t job) { announce(pending[job]); });
    for (; next < stage.size(); ++next) {
        announce(next);
        count_in(next);
    }
}

void MeshGenerator::meshInWorker(Stage& stage, std::size_t k, WorkerOutput& output, ByteSink& sink)
{
    const auto& entity = stage.entities[k];
    // Progress posted while meshing goes with the result.
    std::vector<std::string> posted;
    progress = std::make_shared<ProgressReporter>(
        [&posted](FrontendMessage message) { posted.push_back(message.data); });
    if (workerHook)
        workerHook(*entity);

    EntityResult result;
    result.dimension = stage.dimension;
    result.entityId = entity->getId();
    result.entityName = entity->getName();
    std::shared_ptr<NetgenMesh> mesh;
    try {
        mesh = meshStageEntity(stage, k);
    } catch (const std::exception& error) {
        result.failure = error.what();
    } catch (...) {
        result.failure = "Could not mesh " + entity->getName() + ": unknown failure";
    }
    result.notes = output.take();
    result.notes.progress = std::move(posted);
    writeEntityResult(result, mesh.get(), sink);
    // The worker keeps nothing it sent.
    entityMeshes.setNetgenMesh(entity, nullptr);
    progress.reset();
}

void MeshGenerator::acceptWorkerResult(Stage& stage, std::size_t k, ByteReader& reader)
{
    const auto& entity = stage.entities[k];
    auto mesh = std::make_shared<NetgenMesh>();
    const EntityResult result = readEntityResult(reader, *mesh);
    replayEntityNotes(result.notes, result.failure);
    if (progress)
        for (const auto& message : result.notes.progress)
            progress->postMessage(message);
    if (!result.failure.empty())
        throw tavin_exception(result.failure);
    if (result.entityName != entity->getName())
        throw tavin_exception("A worker process sent the mesh of " + result.entityName + " for " + entity->getName());
    // As the mesh made here would be: on the entity's geometry, sharing the
    // main mesh's local sizes.
    mesh->setGeometry(stage.dimension == 2 ? stage.started[k]->getOccGeometry() : makeOccGeometry(entity->getShape()));
    mesh->mesh->geomtype = netgen::Mesh::GEOM_OCC;
    mesh->shareLocalH(netgen);
    entityMeshes.setNetgenMesh(entity, mesh);
    if (stage.dimension == 2)
        stage.started[k].reset();
}
