/*
 * Sets up a MeshGenerator on either a shape or a geometry description and runs it for the command.
 * meshShape and meshDescription each build the generator, register names for its sub-shapes, then
 * call generate. generate puts in the sizes, the boundary layers, the reporter and the job count,
 * tells entities and sizes through the notes, and meshes. Both entry points wrap their work in
 * failuresReported, so an error from below leaves as a single CommandError. shapeUpToDimension
 * reduces a shape to a compound of its faces or edges for a mesh of lower dimension.
 */
#include "app/ShapeMeshing.h"

#include "app/CommandError.h"
#include "mesh/generator/MeshGenerator.h"
#include "mesh/generator/ShapeRegistration.h"
#include "mesh/model/Mesh.h"
#include "topology/MeshParameters.h"
#include "topology/ShapeAlgorithms/OcctFailure.h"
#include "topology/ShapeAlgorithms/ShapeQueries.h"
#include "topology/TopoEntity.h"
#include "topology/description/GeometryData.h"

#include <BRep_Builder.hxx>
#include <Standard_Failure.hxx>
#include <TopExp.hxx>
#include <TopTools_IndexedMapOfShape.hxx>
#include <TopoDS_Compound.hxx>

#include <algorithm>
#include <sstream>

namespace {

TopoDS_Shape compoundOfDistinct(const TopoDS_Shape& shape, TopAbs_ShapeEnum type)
{
    // The indexed map holds each sub-shape once, so a face shared by two solids, or an edge shared
    // by two faces, enters the compound once. Its indices start at 1.
    TopTools_IndexedMapOfShape distinct;
    TopExp::MapShapes(shape, type, distinct);
    BRep_Builder builder;
    TopoDS_Compound compound;
    builder.MakeCompound(compound);
    for (int i = 1; i <= distinct.Extent(); ++i) {
        // Degenerated edges are left out only when edges are gathered; when faces are gathered,
        // every distinct face goes in.
        if (type != TopAbs_EDGE || !isDegeneratedEdge(distinct(i)))
            builder.Add(compound, distinct(i));
    }
    return compound;
}

void tellSizes(const MeshParameters& parameters, const MeshingNotes& notes)
{
    std::ostringstream line;
    // Reads back the record the generator holds, so the line shows the defaults merged with the
    // given sizes.
    line << "Sizes: maxh " << parameters.getMaxH() << ", minh " << parameters.getMinH() << ", grading "
         << parameters.getGrading() << ", size factor " << parameters.getSizeFactor();
    notes(line.str());
}

void tellEntities(const MeshGenerator& generator, const MeshingNotes& notes)
{
    int counts[4] = {0, 0, 0, 0};
    for (const auto& entity : generator.getEntities())
        ++counts[std::clamp(static_cast<int>(entity->getType()), 0, 3)];
    notes("Entities: " + std::to_string(counts[3]) + " solids, " + std::to_string(counts[2]) + " faces, "
          + std::to_string(counts[1]) + " edges");
}

// A description may leave pieces unnamed (often its edges), which the
// generator needs all the same: they are named after the ones of their kind,
// "Edge_<k+1>" onwards when k edges are named.
void registerUnnamedSubShapes(MeshGenerator& generator)
{
    // Solids are handled first, then edges, then faces. Each kind's count is taken afresh from the
    // registered entities, and EntityNaming gets the prefix with that count plus 1 as the starting
    // number. For example, 3 named edges give a start of 4, so new edges begin at "Edge_4".
    for (const auto& [type, prefix] : {std::pair{TopAbs_SOLID, "Solid_"}, std::pair{TopAbs_EDGE, "Edge_"},
                                       std::pair{TopAbs_FACE, "Face_"}}) {
        const int kind = type == TopAbs_SOLID ? TopoEntity::SOLID : type == TopAbs_FACE ? TopoEntity::FACE
                                                                                         : TopoEntity::EDGE;
        const auto& entities = generator.getEntities();
        const int named = static_cast<int>(std::count_if(entities.begin(), entities.end(),
                                                         [kind](const auto& e) { return e->getType() == kind; }));
        registerSubShapes(generator, generator.getShape(), type, EntityNaming{prefix, named + 1});
    }
}

// Runs the meshing step; whatever the layers below throw becomes one line.
template <typename Step>
std::shared_ptr<Mesh> failuresReported(Step step)
{
    // A CommandError is rethrown as it is, keeping its own message and status. OCCT failures,
    // standard exceptions, and thrown C strings or std::strings each become "meshing failed: ..."
    // with status 1. Anything else passes through unchanged.
    try {
        return step();
    } catch (const CommandError&) {
        throw;
    } catch (const Standard_Failure& failure) {
        throw CommandError::failure("meshing failed: " + describeOcctFailure(failure));
    } catch (const std::exception& error) {
        throw CommandError::failure(std::string("meshing failed: ") + error.what());
    } catch (const char* error) {
        throw CommandError::failure(std::string("meshing failed: ") + error);
    } catch (const std::string& error) {
        throw CommandError::failure("meshing failed: " + error);
    }
}

// The layer faces by name among the registered faces.
std::vector<std::shared_ptr<TopoEntity>> layerFaces(const MeshGenerator& generator,
                                                    const std::vector<std::string>& names)
{
    const auto& entities = generator.getEntities();
    std::vector<std::shared_ptr<TopoEntity>> faces;
    for (const auto& name : names) {
        // A name matches only a face, so an edge or solid of the same name is passed over. A
        // single unknown name refuses the whole request, and a name given twice adds its face
        // twice.
        const auto found = std::find_if(entities.begin(), entities.end(), [&name](const auto& entity) {
            return entity->getName() == name && entity->getType() == TopoEntity::FACE;
        });
        if (found == entities.end())
            throw CommandError::failure("--layer-faces: the input has no face named " + name);
        faces.push_back(*found);
    }
    return faces;
}

std::shared_ptr<Mesh> generate(MeshGenerator& generator, const MeshSizes& sizes,
                               const std::optional<LayerRequest>& layers,
                               const std::shared_ptr<ProgressReporter>& progress, const MeshingNotes& notes, int jobs)
{
    generator.setJobs(jobs);
    // Starts from the generator's own default record; the layers are added to this copy before it
    // is installed.
    auto parameters = sizedParameters(*generator.getDefaultParameters(), sizes);
    if (layers) {
        // Thicknesses go on the record every entity gets. Only a non-empty list of faces narrows
        // where the layers grow.
        parameters->setBoundaryLayers(layers->thicknesses);
        if (!layers->faces.empty())
            generator.setBoundaryLayerFaces(layerFaces(generator, layers->faces));
    }
    // The merged record must be installed before the notes read it back, or the sizes line would
    // show the plain defaults.
    generator.setDefaultParameters(parameters);
    generator.setProgressReporter(progress);
    tellEntities(generator, notes);
    tellSizes(*generator.getDefaultParameters(), notes);
    return generator.generate();
}

} // namespace

TopoDS_Shape shapeUpToDimension(const TopoDS_Shape& shape, std::optional<int> dimension)
{
    // Any requested dimension below the shape's own other than 2 takes edges. For example, --dim 1
    // on a solid gives a compound of its distinct edges.
    const int own = TopoEntity::dimensionOf(shape);
    if (!dimension || *dimension == own)
        return shape;
    if (*dimension > own)
        throw CommandError::usage("--dim " + std::to_string(*dimension) + " is above the dimension of the input ("
                                  + std::to_string(own) + ")");
    return compoundOfDistinct(shape, *dimension == 2 ? TopAbs_FACE : TopAbs_EDGE);
}

std::shared_ptr<Mesh> meshShape(const TopoDS_Shape& shape, const MeshSizes& sizes,
                                const std::optional<LayerRequest>& layers,
                                const std::shared_ptr<ProgressReporter>& progress, const MeshingNotes& notes,
                                int jobs)
{
    return failuresReported([&] {
        // The generator is built inside the step, so failures while constructing it or registering
        // names are also turned into one line.
        MeshGenerator generator(shape);
        registerNamedSubShapes(generator, shape);
        return generate(generator, sizes, layers, progress, notes, jobs);
    });
}

std::shared_ptr<Mesh> meshDescription(const std::shared_ptr<GeometryData>& description,
                                      std::optional<int> dimension, const MeshSizes& sizes,
                                      const std::optional<LayerRequest>& layers,
                                      const std::shared_ptr<ProgressReporter>& progress, const MeshingNotes& notes,
                                      int jobs)
{
    const int own = description->getDimension();
    // This check runs outside failuresReported, so it leaves as a usage error and not as a meshing
    // failure.
    if (dimension && *dimension != own)
        throw CommandError::usage("--dim " + std::to_string(*dimension)
                                  + " differs from the dimension of the geometry description ("
                                  + std::to_string(own) + "); a description is meshed in its own dimension");
    return failuresReported([&] {
        MeshGenerator generator(description);
        registerUnnamedSubShapes(generator);
        return generate(generator, sizes, layers, progress, notes, jobs);
    });
}
