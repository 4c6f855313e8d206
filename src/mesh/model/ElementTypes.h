#pragma once

// Kinds of mesh elements. The values are the Gmsh element type numbers and go
// into files unchanged, so they must never be renumbered. The underlying type
// is fixed so that any int read from a file can be held (and rejected by the
// factory's fallback) without undefined behaviour.
enum ElementTypes : int
{
    LINE = 1,
    TRI = 2,
    QUAD = 3,
    TETRA = 4,
    HEXA = 5,
    PRISM = 6,
    PYRA = 7,
    LINE2 = 8,
    TRI2 = 9,
    // 10 (the 9-node quadrilateral) has no class.
    TETRA2 = 11
};
