#pragma once

#include <TopoDS_Shape.hxx>

namespace ShapeRepair {

// Checks an imported shape and, when it is not valid, heals a copy of it in a
// fixed escalation (ShapeFix_Shape; ShapeFix_Wireframe small edges and wire
// gaps; removal of degenerated edges; ShapeFix_Shape once more), stopping at
// the first step after which the shape is valid. Returns the input itself when
// it was valid, else the healed copy (valid or not: no error for an
// unrepairable shape). Progress goes to the log at Info level; an invalid
// input also prints one line on standard output. The caller's shape is never
// modified. A null shape raises tavin_exception: there is nothing to check.
TopoDS_Shape pre_process_cad(TopoDS_Shape shape);

} // namespace ShapeRepair
