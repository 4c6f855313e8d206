#pragma once

#include "mesh/model/MeshStats.h"
#include "topology/ShapeAlgorithms/GeometryUnits.h"
#include "topology/ShapeAlgorithms/ShapeStatistics.h"
#include "topology/TopoEntity.h"
#include "topology/description/BoundaryGroup.h"
#include "topology/description/DomainGroup.h"

#include <TopoDS_Shape.hxx>
#include <nlohmann/json.hpp>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

// How boundaries that no group names are treated by prepare(): as ordinary
// boundaries of their own, or as "indefinite" ones the user still has to
// assign. The values are stored in descriptions.
enum class GroupMode { GROUPS_FROM_PREPROCESSOR = 0, GROUPS_FROM_ALL_ENTITIES = 1 };

// The description of one simulation geometry as exchanged in JSON: named
// entities (solids, faces, edges) with their BREP files, domains and
// boundaries, the adjacency of entities, the partition shape of the whole
// geometry, the unit and pass-through settings. It lives in a working
// directory that holds the BREP files ("/geometry/raw/") and the group
// previews ("/vtk/"). It owns its entities and groups; groups refer to
// entities by shared pointer.
//
// Not thread-safe: one thread uses a description at a time (some operations
// run OpenMP loops inside).
class GeometryData
{
public:
    using EntityList = std::vector<std::shared_ptr<TopoEntity>>;
    using DomainList = std::vector<std::shared_ptr<DomainGroup>>;
    using BoundaryList = std::vector<std::shared_ptr<BoundaryGroup>>;
    using Relations = std::map<std::string, std::vector<std::string>>;
    using Operation = std::function<void()>;

    // Empty description; working directory empty (or the given one).
    GeometryData();
    explicit GeometryData(const std::string& workingDirectory);

    // The main constructor: parseOperations, then readJson (or the import
    // operations instead, when there are any), then the other operations in
    // order, then prepare(). Every failure raises; the description is then
    // unusable. Reading writes no files.
    GeometryData(const nlohmann::json& description, const std::string& workingDirectory);

    // Shares the entity and group objects; copies the working directory, unit,
    // dimension, partition shape, shapeChanged, axisymmetric and editor file.
    // Relations, variables, mesh file, mesh statistics and operations start
    // empty (the operations are bound to the original).
    GeometryData(const GeometryData& other);
    GeometryData& operator=(const GeometryData&) = delete;
    ~GeometryData() = default;

    // ---- reading ----
    // Reads entities, groups and settings of a description object. Raises
    // "Empty json object passed to GeometryData." for null and "Error while
    // reading geometry data: Could not find key <key> in geometryData json"
    // for the first of "solids", "faces", "edges" that is missing; an entity
    // path with a ".." component is refused. Type errors of the JSON library
    // and errors of entity and group records pass through.
    void readJson(const nlohmann::json& description);

    // Fills the operation lists from "operate" and the variables from
    // "variables".
    void parseOperations(const nlohmann::json& description);

    // ---- preparation ----
    // Completes the description: validate(), settles the dimension, orients
    // 2D faces towards +z, regroups after a shape change, gives every
    // boundary-level and domain-level entity without a group a group of its
    // own, and computes relations (only when there are none) and the links
    // between domains and boundaries.
    void prepare();

    // Raises when the working directory is empty or a name is used twice
    // among domains and boundaries together.
    void validate() const;

    // The dimension: 3 solids, 2 faces, 1 edges; computed first when unknown.
    int getDimension();

    // Recomputes partitionShape from the domain shapes: glued in 3D, fused in
    // 2D (getDimension()); other dimensions raise "Cannot calculate partition
    // for geometryData with dimension other than 2 or 3.".
    void calculatePartition();

    // ---- geometry operations (scheduled by "operate", GeometryOperations*.cpp) ----
    // Imports the CAD files (names relative to the working directory; names
    // leading out of it are refused), repairs and fuses them, and replaces
    // the entities and relations by those of the fused shape (renumberEntities),
    // which becomes the partition shape. Sets the dimension by the contents,
    // marks the shape changed and saves the entities.
    void readCADfiles(const std::vector<std::string>& fileNames);

    // Replaces the entities by the pieces of the fused domain shapes, with the
    // relations of the description's dimension; marks the shape changed and
    // saves the entities. The partition shape is kept.
    void partition();

    // Surrounds the geometry with air (AirBuilder; terminals: names of planar
    // faces at which the air is cut, 3D only), renumbers the entities of the
    // fused result and adds the groups "air", "air_infinity", "air_axis" and,
    // for the application type "KESTRIMOR" in 3D, "Terminal<n>". Raises
    // "Dimension of GeometryData is <n>is not supported" unless the dimension
    // is 2 or 3, AirBuilder's errors, and the group error when a group
    // matches no entity.
    void addAir(double padding, const std::vector<std::string>& terminals);

    // Scales every primary entity about the origin, saves the entities,
    // rebuilds the group shapes and the partition shape. A zero or non-finite
    // factor is refused.
    void scale(double factor);

    // Appends entities for the distinct edges ("Edge_<i>", id i), faces
    // ("Face_<j>", id nEdges + j) and solids ("Solid_<k>", id nEdges + nFaces
    // + k) of the fused shape, and records which faces bound which solids
    // (relationDimension 3) or which edges bound which faces (2), by OCCT
    // identity of the sub-shapes; any other value records none.
    void renumberEntities(const TopoDS_Shape& fused, int relationDimension);

    // ---- writing ----
    // The description object (entities, groups with mesh statistics, relations,
    // statistics, settings). Creates "/vtk" (and "/geometry/raw/"), writes the
    // partition shape's BREP file and the previews that are due. Group names
    // that cannot be file names are refused before anything is written; a null
    // partition shape raises TopoEntity's empty-shape error.
    nlohmann::json toJson();

    // Creates "/geometry" and "/geometry/raw/" below the working directory
    // and writes every entity's BREP file there (in parallel). Entity names
    // that cannot be file names are refused before anything is written.
    void saveEntities();

    // One line "WARNING: Currently Tavin MeshGenerator does not support
    // internal faces. Internal face found in domain <domain>" per solid with
    // internal faces (domain: the last domain holding it, or ""), written to
    // standard error and returned.
    std::vector<std::string> warnInternalFaces() const;

    // ---- groups ----
    // Merges the named boundaries and domains into one group "Merged_<first
    // name>" with the given label, recording the parts in "mergedFrom"; it is
    // a boundary when any part is one. Previews of the other groups are no
    // longer due. Raises when no name matches a group.
    void mergeGroups(const std::vector<std::string>& names, const std::string& label);

    // Replaces each named merged group by the groups it was merged from.
    // Raises when a name matches no group (nothing is changed then); a group
    // that was not merged stays as it is.
    void splitGroups(const std::vector<std::string>& names);

    // ---- look-ups (first match in list order; a miss raises "Error in
    // geometry data: Could not find domain|boundary|entity <name>. Check your
    // geometry input!") ----
    std::shared_ptr<DomainGroup> getDomain(const std::string& name) const;
    std::shared_ptr<BoundaryGroup> getBoundary(const std::string& name) const;
    std::shared_ptr<TopoEntity> getEntity(const std::string& name) const;

    // ---- filling ----
    // Gives the entity nextEntityId() when its id is 0, then appends it.
    void addEntity(const std::shared_ptr<TopoEntity>& entity);
    // Appends as it is.
    void addDomain(const std::shared_ptr<DomainGroup>& domain);
    // Gives the group nextGroupId() when its id is 0, then appends it.
    void addBoundary(const std::shared_ptr<BoundaryGroup>& boundary);
    // 1 + the largest entity id (1 without entities).
    int nextEntityId() const;
    // 1 + the largest id of all domains and boundaries (1 without groups).
    int nextGroupId() const;

    // ---- accessors ----
    EntityList getEntities() const { return entities; }
    DomainList getDomains() const { return domains; }
    BoundaryList getBoundaries() const { return boundaries; }
    Relations getRelations() const { return relations; }
    // The partition shape; the fusion of the domain shapes when none was set.
    TopoDS_Shape getPartitionShape();
    ShapeStatistics getPartitionStatistics();
    std::string getWorkingDirectory() const { return workingDirectory; }
    GeometryUnit getGeometryUnit() const { return geometryUnit; }
    void setGeometryUnit(GeometryUnit unit) { geometryUnit = unit; }
    std::string getMeshFile() const { return meshFile; }
    void setMeshFile(const std::string& file) { meshFile = file; }
    GroupMode getGroupMode() const { return groupMode; }
    void setGroupMode(GroupMode mode) { groupMode = mode; }
    const MeshStats& getMeshStatistics() const { return meshStatistics; }
    void setMeshStatistics(const MeshStats& statistics) { meshStatistics = statistics; }
    bool isAxisymmetric() const { return axisymmetric; }
    void setAxisymmetric(bool value) { axisymmetric = value; }
    bool isShapeChanged() const { return shapeChanged; }
    // Operations that rebuild the entities set it, so that prepare() regroups.
    void setShapeChanged(bool value) { shapeChanged = value; }
    nlohmann::json getVariables() const { return variables; }
    std::string getEditorFile() const { return editorFile; }

private:
    // Reading.
    void readEntities(const nlohmann::json& records);
    void readRelations(const nlohmann::json& records);
    void readGroups(const nlohmann::json& description);
    void readPartitionShape(const nlohmann::json& description);
    void parseOperation(const nlohmann::json& element, bool scheduledPartition);

    // Preparation.
    void computeDimension();
    void orientFaces2D();
    void regroup();
    void addAutomaticBoundaries();
    void addAutomaticDomains();
    void computeRelations();
    void computeEntityRelations();
    void computeGroupLinks();
    void clearGroupLinks();

    // Writing.
    nlohmann::json entityRecords(TopoEntity::EntityType type) const;
    nlohmann::json groupRecord(const Group& group) const;
    template <class GroupList>
    nlohmann::json groupRecords(const GroupList& groups) const;
    ShapeStatistics geometryStatistics() const;
    nlohmann::json partitionRecord();
    void requirePlainGroupNames() const;

    std::string workingDirectory;
    EntityList entities;
    DomainList domains;
    BoundaryList boundaries;
    Relations relations;
    GeometryUnit geometryUnit = GeometryUnit::M;
    TopoDS_Shape partitionShape;
    int dimension = 0;
    nlohmann::json variables;
    std::string meshFile;
    bool shapeChanged = false;
    bool axisymmetric = false;
    MeshStats meshStatistics;
    GroupMode groupMode = GroupMode::GROUPS_FROM_ALL_ENTITIES;
    std::vector<Operation> importOperations;
    std::vector<Operation> operations;
    std::string editorFile;
};
