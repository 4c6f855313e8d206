#pragma once

#include "app/MeshOptions.h"

#include <memory>
#include <optional>

class MeshParameters;

// The sizes the user asked for, checked. Netgen must never see a size that
// is not a positive finite number: a NaN grading crashes it and a negative
// maxh makes it grow memory without bound.
struct MeshSizes
{
    std::optional<double> maxh;
    std::optional<double> minh;
    std::optional<double> grading;
    std::optional<double> sizeFactor;

    bool any() const { return maxh || minh || grading || sizeFactor; }
};

// Turns the given sizes into numbers. Throws CommandError (status 1) naming
// the option when a value is not a number (the whole text must be one), not
// finite or not positive, when the grading is above 1, and when both maxh and
// minh are given with minh > maxh.
MeshSizes checkSizes(const SizeArguments& arguments);

// A new record: the defaults (the generator's record taken from the shape)
// with the given sizes put in. A default size yields to a given one: a given
// maxh below the default minh lowers minh to it, a given minh above the
// default maxh raises maxh to it.
std::shared_ptr<MeshParameters> sizedParameters(const MeshParameters& defaults, const MeshSizes& sizes);
