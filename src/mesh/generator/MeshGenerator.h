#pragma once

#include "mesh/generator/EntityTable.h"
#include "mesh/generator/MeshEntityRegistry.h"
#include "mesh/generator/parallel/WorkerUsage.h"

#include <TopoDS_Shape.hxx>
#include <gp_Trsf.hxx>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

class ByteReader;
class ByteSink;
class GeometryData;
class LocalSizeTreeRestore;
class Mesh;
class MeshParameters;
class NetgenMesh;
class ProgressReporter;
class ShapeParts;
class TopoEntity;
class WorkerOutput;
namespace netgen {
class LocalH;
class OCCGeometry;
}

// The entry point of mesh generation. Built on one shape (a compound of
// edges, faces or solids), it meshes in the dimension of the shape's highest
// content, takes the named entities the caller registers, gives each a sizing
// record and produces a Mesh with generate().
//
// Usage: construct on a shape; register every (non-degenerated) edge, face
// and solid of it; setDefaultParameters; optionally setEntityParameters for
// single entities (after the default: the default overwrites them); generate.
//
// Netgen keeps its parameters and log streams process-wide: one generator
// meshes at a time, on the caller's thread. With more than one job (setJobs)
// the faces and then the solids are meshed in worker processes forked from
// the caller's, each with its own copy of Netgen's globals; the mesh is the
// same for every number of jobs.
class MeshGenerator
{
public:
    // Mesh mode from the shape's dimension (TopoEntity::dimensionOf): 3 -> 2
    // (solids), 2 -> 1 (faces: also a shell or a compound of faces), 1 -> 0
    // (edges). Default parameters are built from the shape. A shape of
    // dimension 0 (null, vertex, empty container) throws "Cannot initialize
    // Mesh Generator, cannot determine type of shape".
    explicit MeshGenerator(const TopoDS_Shape& shape);
    // On a prepared geometry description: as above on its partition shape
    // (GeometryData::getPartitionShape), then every primary entity of the
    // description is registered in its order without the duplicate check,
    // keeping its id. Defined with the description (the mesh layer does not
    // depend on it).
    explicit MeshGenerator(const std::shared_ptr<GeometryData>& geometry);
    ~MeshGenerator();
    MeshGenerator(const MeshGenerator&) = delete;
    MeshGenerator& operator=(const MeshGenerator&) = delete;

    // ---- set-up ----

    // Registers the entity and gives it the default parameters (the shared
    // record itself). Returns false, registering nothing, for a degenerated
    // edge and - unless skipDuplicateCheck - for a duplicate.
    //
    // Every distinct edge, face and solid of the shape (ShapeParts) needs
    // one entity. An entity whose shape is such a part stands for it; an
    // entity whose shape is a geometric copy of parts (isSameShape: a piece
    // read back from a file) stands for the first of them that no entity
    // stands for yet. A duplicate is an entity whose shape, or the part it
    // would stand for, is already stood for; an entity that stands for no
    // part is a duplicate when it is geometrically the same as (and of the
    // same main type as) a registered one. So two distinct parts that lie on
    // each other are both registered, and the counts that validateEntities
    // compares agree.
    //
    // An entity with id 0 gets id = number of registered entities + 1; a
    // given id stays. The entity table keys the entity by (dimension, id)
    // from here on (its id must not change) and warns once when another
    // entity holds the id. An OCCT failure while the shape is compared
    // throws tavin_exception "Could not register entity <name>: <reason>".
    bool addEntity(const std::shared_ptr<TopoEntity>& entity, bool skipDuplicateCheck = false);

    // Makes the record the default and gives it to every registered entity,
    // overwriting records set with setEntityParameters.
    void setDefaultParameters(const std::shared_ptr<MeshParameters>& parameters);

    // Gives the record to the entity (by name) and to the registered entities
    // one and two dimensions lower that lie in it (a face's edges, a solid's
    // faces and edges).
    void setEntityParameters(const std::shared_ptr<MeshParameters>& parameters,
                             const std::shared_ptr<TopoEntity>& entity);

    // The existing mesh that transformed meshes are copied from.
    void setMesh(const std::shared_ptr<Mesh>& mesh);
    // Marks the entity to be meshed as a copy of its mesh in the set mesh,
    // moved by the transformation (inserted or overwritten).
    void setTransformation(const std::shared_ptr<TopoEntity>& entity, const gp_Trsf& transformation);
    // The caller's cancellation flag, read between meshing steps; the caller
    // keeps ownership and sets it to true to stop. Null: cannot be stopped.
    void setStopFlag(bool* flag);
    void setProgressReporter(const std::shared_ptr<ProgressReporter>& reporter);
    // Boundary layers (the thicknesses of the solids' parameter records) grow
    // from these faces only, given by the names of registered face entities;
    // the other faces of a layered solid are walls along which the layers'
    // points slide (except faces shared with another solid, before which the
    // layers end). Empty (the default): from every face of every solid.
    // Throws tavin_exception for a name that is no registered face.
    void setBoundaryLayerFaces(const std::vector<std::shared_ptr<TopoEntity>>& faces);
    // Diagnostic dumps go below directory + "/debug" (the directory itself
    // must exist). Empty by default, which means a private "debug" folder
    // below the temporary folder (getDiagnosticFolder), never "/debug".
    void setWorkDirectory(const std::string& directory);

    // ---- parallel meshing and memory ----

    // How many processes mesh at once; 1 (the default) meshes everything in
    // this process. Once every edge is divided (here), the faces (those with
    // a record of their own first), then the solids, are each meshed against
    // the sizes as the stages before left them, in up to `jobs` worker
    // processes forked from this one (in this process when a stage is too
    // small to gain from them), and the results are merged in one fixed
    // order: nodes, their numbering and coordinates, elements and their
    // entities are the same for every number of jobs. Below 1: the number of
    // processors. See README, "Meshing in worker processes".
    void setJobs(int jobs);
    int getJobs() const { return jobs; }
    // Seconds one worker may spend on one entity before it is killed and the
    // entity fails ("... exceeded its time limit of S s"); 0 (the default):
    // no limit.
    void setWorkerTimeLimit(double seconds);
    // Called in a worker process just before it meshes an entity: tests use
    // it to make a worker crash or hang. Never called with one job.
    void setWorkerHook(std::function<void(const TopoEntity&)> hook);
    // What the worker processes of the last generate() cost (none with one
    // job).
    const WorkerUsage& getWorkerUsage() const { return workerUsage; }
    // generate() releases every entity's cached Netgen mesh once it is
    // merged into the main mesh, so that the volume mesh is not held twice.
    // Keeping them (true) lets a second generate() and the generate*DMesh
    // calls after it reuse them, as they reuse meshes cached by an
    // interrupted run.
    void setKeepEntityMeshes(bool keep);

    // ---- meshing ----

    // Meshes every registered entity bottom-up (edges, faces from their
    // edges, solids from their faces), merges the entity meshes into the main
    // Netgen mesh and copies that into a new Mesh. Entity meshes are
    // released once merged unless kept (setKeepEntityMeshes); kept ones, and
    // those of a run that failed, are reused by later runs. Fails with tavin_exception: entity counts
    // that do not match the shape, solids with internal faces, a shape part
    // without registered entity, Netgen failures (naming the entity, after
    // writing dumps below the work directory), a boundary-layer request that
    // cannot be met ("Could not grow the boundary layers of " + solid + ": "
    // and why, the face named), and "Stopped by user." when the stop flag is
    // set.
    std::shared_ptr<Mesh> generate();

    // The Netgen mesh of one edge, face or solid entity. A newly meshed
    // entity's mesh is cached and returned itself; an entity meshed before
    // gets a copy of its cached mesh. Faces mesh their edges first, solids
    // their faces.
    std::shared_ptr<NetgenMesh> generate1DMesh(const std::shared_ptr<TopoEntity>& entity);
    std::shared_ptr<NetgenMesh> generate2DMesh(const std::shared_ptr<TopoEntity>& entity);
    std::shared_ptr<NetgenMesh> generate3DMesh(const std::shared_ptr<TopoEntity>& entity);

    // Throws unless every non-degenerated edge, every face and every solid of
    // the shape (the parts addEntity counts) is registered exactly once (by
    // count), and no registered solid has internal faces.
    void validateEntities() const;

    // With transformations recorded: caches, for each transformed entity, its
    // mesh in the set mesh moved by the transformation; every other primary
    // entity gets sizes taken from its mesh in the set mesh (a parameter
    // record with maxh from the point distances, and a local-size tree).
    // Throws when transformations are recorded but no mesh is set.
    void prepareTransformedMeshes();

    // Copies a Netgen mesh (the main mesh after merging, or a refined one)
    // into a new Mesh: one entity mesh per registered entity, node i =
    // Netgen point i, elements numbered segments first, then surface and
    // volume elements, each attached to the entity the entity table resolves
    // its Netgen number to (EntityTable::resolve: the numbers of a
    // three-dimensional run, else the number as entity id).
    std::shared_ptr<Mesh> copyMeshData(const std::shared_ptr<NetgenMesh>& netgenMesh) const;

    // Refines the mesh given by setMesh: its volume elements marked with
    // setRefine(1) are bisected by Netgen (with the neighbours it must split
    // to stay conforming), and the result is copied in as by copyMeshData:
    // a new Mesh with the registered entities, the set mesh unchanged. An
    // element whose number names no registered entity keeps the entity it had
    // in the set mesh, carried over under its name (and its id, unless a
    // registered entity holds that id, then the next free one). Throws
    // "Cannot refine mesh. Mesh to refine is not specified." without a set
    // mesh; a number with no entity behind it at all (a line on an entity
    // that is no edge: edge 0) stops the copy-in with its message.
    std::shared_ptr<Mesh> refine();

    // Write getDiagnosticFolder(folder) + "/" + fileName (the shape as BREP,
    // the mesh in Netgen's format); nothing when no such folder can be had.
    // Best effort: a dump that cannot be written is logged, never thrown, so
    // that it cannot hide the failure it documents.
    static void dumpShape(const std::string& folder, const TopoDS_Shape& shape, const std::string& fileName);
    static void dumpNetgenMesh(const std::string& folder, const std::shared_ptr<NetgenMesh>& mesh,
                               const std::string& fileName);

    // ---- state ----

    // 0 = edges, 1 = faces, 2 = solids.
    int getMeshMode() const { return meshMode; }
    // meshMode + 1.
    int getDimension() const { return dimension; }
    TopoDS_Shape getShape() const { return shape; }
    // The registered entities, in registration order.
    const std::vector<std::shared_ptr<TopoEntity>>& getEntities() const { return table->entities(); }
    std::shared_ptr<MeshParameters> getDefaultParameters() const { return defaultParameters; }
    // The entity meshes: parameters, cached Netgen meshes, local-size trees.
    const MeshEntityRegistry& getEntityMeshes() const { return entityMeshes; }
    // The main Netgen mesh that every entity mesh is merged into.
    std::shared_ptr<NetgenMesh> getNetgenMesh() const { return netgen; }
    // Netgen edge, face and solid numbers -> entity ids, as numbered by
    // three-dimensional runs; built from the entity table.
    std::map<int, int> getEdgeIndexMap() const { return table->netgenNumbers(1); }
    std::map<int, int> getFaceIndexMap() const { return table->netgenNumbers(2); }
    std::map<int, int> getSolidIndexMap() const { return table->netgenNumbers(3); }

private:
    // Before the main mesh is prepared: a face OCCT cannot triangulate would
    // crash Netgen's local sizes; it fails here, by its entity's name
    // ("Meshing <name> failed: OCCT cannot triangulate it ...").
    void refuseUntriangulatedFaces(netgen::OCCGeometry& geometry) const;
    // generate(), by mesh mode; faces and solids in stages
    // (MeshGeneratorStages.cpp).
    void meshInEdgeMode();
    void meshInFaceMode();
    void meshInSolidMode();
    // Merges the cached mesh of an edge entity into the main mesh in the
    // direction of the entity's shape, leaving the cached mesh as it was.
    void mergeEdgeMesh(const std::shared_ptr<TopoEntity>& entity, int index);
    // Merges the cached edge and face meshes into the main mesh, edges in
    // the main geometry's edge map order, faces in its face map order,
    // numbering them by their map number.
    void mergeBoundaryMeshesByNumber();
    // A guard that undoes, when it goes, what meshing one entity on ng does
    // to the shared local sizes (null when ng has no tree yet).
    std::unique_ptr<LocalSizeTreeRestore> keepSharedSizes(const std::shared_ptr<NetgenMesh>& ng) const;
    // Drops the cached meshes of the entities, unless they are to be kept.
    void releaseEntityMeshes(const std::vector<std::shared_ptr<TopoEntity>>& entities);
    // After a solid has merged its faces: counts them off faceUsesLeft and
    // drops the meshes of those no later solid uses.
    void releaseTakenFaceMeshes(const std::shared_ptr<TopoEntity>& solid);

    // The face stages: the faces with a sizing record of their own first,
    // whose elements then restrict the shared sizes (as a solid's volume
    // meshing would: restrictLocalHToElements), then all others, which so
    // grade away from them whatever the order of the faces.
    void meshFaceStages(const std::vector<std::shared_ptr<TopoEntity>>& faces, const char* progressLabel);
    // Stages of generate() (MeshGeneratorStages.cpp). Faces and solids are
    // meshed against the local sizes as the edges left them (each edge,
    // merged into its faces, restricts them at its points); each face and
    // each solid against a copy of them, so that none sees what another of
    // its stage did, and the order (and the process) in which they are
    // meshed changes nothing.
    // The faces of the solids (shell and face map order), each once, as
    // meshing the solids meets them.
    std::vector<std::shared_ptr<TopoEntity>> facesOfSolids(const std::vector<std::shared_ptr<TopoEntity>>& solids) const;
    // Meshes the faces (all of them started first, startFaceMesh) or the
    // solids (generate3DMesh), in this process or in worker processes
    // (setJobs); their meshes are cached in order, and accepted(k) called
    // after the k-th is. With a progress label ("face", "solid") every entity
    // is announced as "Meshing <label> k / n" and counted in the percentage.
    void meshEntityStage(const std::vector<std::shared_ptr<TopoEntity>>& entities, const char* progressLabel,
                         const std::function<void(std::size_t)>& accepted);
    struct Stage;
    void meshStageHere(Stage& stage);
    void meshStageInWorkers(Stage& stage);
    // Meshes entity k of the stage (the second half of a face, a solid).
    std::shared_ptr<NetgenMesh> meshStageEntity(Stage& stage, std::size_t k);
    // In a worker: meshes job's entity and writes the result message.
    void meshInWorker(Stage& stage, std::size_t k, WorkerOutput& output, ByteSink& sink);
    // Here: takes a worker's result for entity k of the stage.
    void acceptWorkerResult(Stage& stage, std::size_t k, ByteReader& reader);
    // Before the faces of layered solids are meshed: their growing walls'
    // sizes (restrictLayerWallSizes) for every layered solid, in order.
    void restrictAllLayerWallSizes(const std::vector<std::shared_ptr<TopoEntity>>& solids);
    // True when a solid grows layers from some of its faces only: meshing it
    // replaces the cached meshes of walls and edges its layers slid along,
    // which solids meshed after it would use.
    bool layersReplaceBoundaryMeshes(const std::vector<std::shared_ptr<TopoEntity>>& solids) const;
    bool anySolidGrowsLayers(const std::vector<std::shared_ptr<TopoEntity>>& solids) const;

    // The halves of generate2DMesh: the face's mesh prepared with its edges
    // merged (or, cachedCopy set, a copy of its cached mesh), then meshed and
    // cached. Every face's first half runs before any face's second half,
    // which may run in a worker process.
    std::shared_ptr<NetgenMesh> startFaceMesh(const std::shared_ptr<TopoEntity>& face, bool& cachedCopy);
    void finishFaceMesh(const std::shared_ptr<TopoEntity>& face, const std::shared_ptr<NetgenMesh>& ng);

    // Steps of generate2DMesh / generate3DMesh.
    void mergeFaceBoundary(const std::shared_ptr<TopoEntity>& face, const std::shared_ptr<NetgenMesh>& ng);
    void mergeSolidBoundary(const std::shared_ptr<TopoEntity>& solid, const std::shared_ptr<NetgenMesh>& ng);
    void mergeSolidEdges(const std::shared_ptr<TopoEntity>& solid, const std::shared_ptr<NetgenMesh>& ng);
    void meshFaceSurface(const std::shared_ptr<TopoEntity>& face, const std::shared_ptr<NetgenMesh>& ng);
    void meshSolidVolume(const std::shared_ptr<TopoEntity>& solid, const std::shared_ptr<NetgenMesh>& ng);
    // Grows the layers into the solid's volume mesh from its faces (those
    // set by setBoundaryLayerFaces, or all); a compressed stack is reported
    // once, to the log and the progress reporter. The cached meshes of the
    // walls and edges whose points slid along are replaced by their new
    // meshes, so that the merged mesh stays conforming.
    void growSolidLayers(const std::shared_ptr<TopoEntity>& solid, const std::shared_ptr<NetgenMesh>& ng,
                         const std::vector<double>& layers);
    // Before a layered solid's faces are meshed: its curved growing walls
    // get sizes that follow them to within a tenth of the requested stack.
    void restrictLayerWallSizes(const std::shared_ptr<TopoEntity>& solid, const std::shared_ptr<NetgenMesh>& ng);
    void refreshSlidMeshes(const std::shared_ptr<TopoEntity>& solid, const std::shared_ptr<NetgenMesh>& ng,
                           const std::vector<bool>& grows);

    // The entity that stands for the part (see addEntity): as it was
    // registered, else the first registered entity of the dimension whose
    // shape is the same as the part; it is given the Netgen number in that
    // dimension. Null (numbering nothing) when none.
    std::shared_ptr<TopoEntity> numberRegistered(const TopoDS_Shape& shape, int entityDimension, int number);
    std::vector<std::shared_ptr<TopoEntity>> registeredOfDimension(int entityDimension) const;

    // copyMeshData against the given table instead of the generator's own
    // (refinement copies in against a copy widened by carried-over entities).
    static std::shared_ptr<Mesh> copyMeshData(const std::shared_ptr<NetgenMesh>& netgenMesh, const EntityTable& entities);

    // addEntity after the degenerated-edge check.
    bool registerEntity(const std::shared_ptr<TopoEntity>& entity, bool skipDuplicateCheck);
    // The part of the shape an entity with this shape stands for (see
    // addEntity); nothing for a shape that is no part nor a copy of one.
    std::optional<TopoDS_Shape> partStoodFor(const TopoDS_Shape& entityShape) const;
    // Whether an entity with this shape (standing for that part) would be
    // a duplicate.
    bool isRegistered(const TopoDS_Shape& entityShape, const std::optional<TopoDS_Shape>& part) const;

    // Throws "Stopped by user." when the flag is set and true.
    void checkStop() const;
    // The dump folder of this generator.
    void dump(const TopoDS_Shape& shape, const std::string& fileName) const;

    std::string workDirectory;
    TopoDS_Shape shape;
    std::shared_ptr<Mesh> mesh;
    std::shared_ptr<MeshParameters> defaultParameters;
    std::shared_ptr<ProgressReporter> progress;
    std::shared_ptr<NetgenMesh> netgen;
    int meshMode = 0;
    int dimension = 1;
    // The shape's distinct edges, faces and solids.
    std::shared_ptr<const ShapeParts> parts;
    // The registered entities with their entity meshes and Netgen numbers;
    // entityMeshes is its face by name.
    std::shared_ptr<EntityTable> table;
    MeshEntityRegistry entityMeshes;
    bool* stopFlag = nullptr;
    std::map<std::shared_ptr<TopoEntity>, gp_Trsf> transformations;
    std::set<std::string> boundaryLayerFaces;
    // The entity meshes hold their local-size trees as plain pointers; the
    // generator owns the trees for as long as the registry may hand them out.
    std::vector<std::shared_ptr<netgen::LocalH>> localSizeTrees;
    int jobs = 1;
    double workerTimeLimit = 0;
    bool keepEntityMeshes = false;
    // While the solids are meshed with their boundaries already in the main
    // mesh: how many solids still to be meshed use each face's cached mesh.
    // A face mesh is dropped as soon as the last of them has taken it in,
    // before that solid's volume is meshed (releaseTakenFaceMeshes).
    std::map<const TopoEntity*, int> faceUsesLeft;
    // False while the last solid meshed in this process is meshed: nothing
    // reads the shared local sizes after it, so they are not kept to be put
    // back (keepSharedSizes), which saves a copy of the tree.
    bool sharedSizesReadAfter = true;
    std::function<void(const TopoEntity&)> workerHook;
    WorkerUsage workerUsage;
};
