#pragma once

#include "app/LayerRequest.h"
#include "app/MeshSizes.h"

#include <TopoDS_Shape.hxx>

#include <functional>
#include <memory>
#include <optional>
#include <string>

class GeometryData;
class Mesh;
class ProgressReporter;

// Meshing for the command: the generator set up on the input, every entity
// named, the sizes put in, and failures turned into one line.

// What the meshing tells about itself (in verbose runs): one line at a time.
using MeshingNotes = std::function<void(const std::string&)>;

// The shape to give the generator for a mesh up to `dimension`: the shape
// itself when no dimension or its own is asked for; below it, a compound of
// its distinct faces (2) or of its distinct non-degenerated edges (1), so
// that the generator meshes only up to there. Throws CommandError (status 2)
// for a dimension above the shape's.
TopoDS_Shape shapeUpToDimension(const TopoDS_Shape& shape, std::optional<int> dimension);

// Meshes the shape: a MeshGenerator on it, its solids, edges and faces
// registered as "Solid_N", "Edge_N" and "Face_N" (registerNamedSubShapes),
// the generator's default sizes with the given ones put in, progress through
// the reporter (may be null), boundary layers when asked for (on the record
// every entity gets; from the named faces only when the request names any).
// `jobs` processes meshing at once (MeshGenerator::setJobs).
// Throws CommandError (status 1) when meshing fails, with the generator's
// message, which names the entity.
std::shared_ptr<Mesh> meshShape(const TopoDS_Shape& shape, const MeshSizes& sizes,
                                const std::optional<LayerRequest>& layers,
                                const std::shared_ptr<ProgressReporter>& progress, const MeshingNotes& notes,
                                int jobs = 1);

// Meshes a prepared geometry description with the names it gives its
// entities; pieces it leaves unnamed (a description often names no edges) are
// named after the named ones of their kind ("Edge_<k+1>" onwards when it
// names k edges). Otherwise as meshShape. A dimension other than the
// description's own is refused (CommandError, status 2).
std::shared_ptr<Mesh> meshDescription(const std::shared_ptr<GeometryData>& description,
                                      std::optional<int> dimension, const MeshSizes& sizes,
                                      const std::optional<LayerRequest>& layers,
                                      const std::shared_ptr<ProgressReporter>& progress, const MeshingNotes& notes,
                                      int jobs = 1);
