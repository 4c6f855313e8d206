#pragma once

// A boundary-layer request as a user writes it, "T[:N[:RATIO]]", for
// command lines and other text input. No Netgen here.

#include <string>
#include <vector>

// The layer thicknesses, innermost (at the wall) first, of a stack of total
// thickness T in N layers (default 7), each RATIO times as thick as the one
// below it (default 1.4, as MeshParameters::computeBoundaryLayers grows
// them). "0.5" is 0.5 in seven layers, "0.5:3" in three, "0.5:3:1" three
// equal layers. Throws tavin_exception saying what is wrong with the request:
// an empty request, more than three parts, a part that is not a number (or
// not a whole number for N), a thickness or ratio that is not positive, a
// count outside 1..100, or layers so uneven that the first would be thinner
// than a millionth of the stack.
std::vector<double> parseBoundaryLayerRequest(const std::string& request);
