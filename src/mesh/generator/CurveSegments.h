#pragma once

#include <Geom_Curve.hxx>

#include <memory>

class MeshParameters;
class TopoEntity;

// How far the curve's tangent turns between the parameters: the angle of a
// circle's arc (its parameter range), 0 for a line, for any other curve the
// sum of the angles between tangents sampled along it (refined until
// neighbouring samples differ by at most a quarter radian). Not the
// parameter range: a B-spline's range is arbitrary (0..754 on a 15 mm seam).
double curveTurning(const Handle(Geom_Curve) & curve, double first, double last);

// Keeps strongly curved edges from being cut into too few segments: a circle
// must get at least three segments per full turn. For an edge entity whose
// curve turns by more than 2.0944 (about a third of a turn, curveTurning),
// the largest size allowed is the edge's length per 2.0944 of turning. When
// parameters' maxh (without size factor) exceeds that, a copy with that
// maxh and minh 0 is returned and the reduction is reported
// on standard output and in the log ("Mesh size had to be reduced for ...");
// otherwise - and for entities that are not edges, or edges without a 3D
// curve - the given record itself. The given record is never changed.
std::shared_ptr<MeshParameters> checkCurveSegments(const std::shared_ptr<TopoEntity>& entity,
                                                   const std::shared_ptr<MeshParameters>& parameters);
