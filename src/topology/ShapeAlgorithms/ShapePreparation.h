#pragma once

#include <TopoDS_Shape.hxx>

// Preparing a shape read from CAD files for a conforming mesh.
//
// A mesh conforms across two pieces only where they share their sub-shapes:
// the mesh generator meshes every distinct edge and face once and reuses it
// on both sides. CAD files often hand over pieces that merely lie on each
// other: the faces of a surface model that were never sewn (IGES trimmed
// surfaces, exported face sets), and the parts of an assembly, which touch
// without sharing a face. Such pieces mesh well one by one, but their meshes
// do not meet.

// The shape with coincident sub-shapes made one shared sub-shape:
//  - its solids, when two of them touch, are glued by OCCT's general fuse in
//    glue mode (each solid an argument of its own): faces and edges they
//    share become one, the faces split where a part touches only a piece of
//    them; no solid is cut by another, so every part keeps its volume and
//    stays one solid;
//  - its faces outside solids, when there are several and some of their edges
//    are free (bound no second face), are sewn within 1e-5 of the bounding-box
//    diagonal;
//  - its edges outside faces are kept as they are.
// Each step that fails keeps its pieces apart (logged as a warning): they
// still mesh, only not conformingly. A shape that needs none of this is
// returned unchanged; otherwise a compound of the glued solids, the sewn
// faces and the loose edges.
TopoDS_Shape prepareForMeshing(const TopoDS_Shape& shape);
