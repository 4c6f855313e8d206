#pragma once

#include <memory>

class MeshParameters;
class TopoEntity;

// Keeps strongly curved edges from being cut into too few segments: a circle
// must get at least three segments per full turn. For an edge entity whose
// curve is not a line and spans more than 2.0944 (about a third of a turn) of
// parameter, the largest size allowed is the edge's length per 2.0944 of
// parameter. When parameters' maxh (without size factor) exceeds that, a
// copy with that maxh and minh 0 is returned and the reduction is reported
// on standard output and in the log ("Mesh size had to be reduced for ...");
// otherwise - and for entities that are not edges, or edges without a 3D
// curve - the given record itself. The given record is never changed.
std::shared_ptr<MeshParameters> checkCurveSegments(const std::shared_ptr<TopoEntity>& entity,
                                                   const std::shared_ptr<MeshParameters>& parameters);
