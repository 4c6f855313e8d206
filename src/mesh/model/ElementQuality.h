#pragma once

#include <optional>

class Element;

// Shape quality of one element, from its corner nodes: 1 for the regular
// shape (equilateral triangle, regular tetrahedron), falling towards 0 as the
// element flattens, 0 for a degenerate one. Orientation does not count.
//   triangle:    4 sqrt(3) A / (sum of the 3 squared edge lengths)
//   tetrahedron: 12 (3 |V|)^(2/3) / (sum of the 6 squared edge lengths)
// Second-order kinds are measured by their corners. Other kinds (lines,
// quadrilaterals, hexahedra, prisms, pyramids) have no measure here: no
// value. An element with a corner node missing has none either.
std::optional<double> elementQuality(const Element& element);
