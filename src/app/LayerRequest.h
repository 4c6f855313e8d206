#pragma once

#include "app/MeshOptions.h"

#include <optional>
#include <string>
#include <vector>

// The boundary layers the user asked for with --layers T[:N[:RATIO]] and
// --layer-faces, checked before anything is read or meshed.
struct LayerRequest
{
    // Innermost (at the wall) first.
    std::vector<double> thicknesses;
    // Names of the faces to grow from; empty: every face of each solid.
    std::vector<std::string> faces;
};

// None without --layers. Throws CommandError: status 1 naming --layers and
// what is wrong with the request (see parseBoundaryLayerRequest); status 2
// for --layer-faces without --layers.
std::optional<LayerRequest> checkLayers(const MeshOptions& options);
