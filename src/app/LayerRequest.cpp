/*
 * Checks the boundary-layer options before any input is read, turning the --layers text into
 * thicknesses.
 */
#include "app/LayerRequest.h"

#include "app/CommandError.h"
#include "mesh/netgen/BoundaryLayerRequest.h"

#include <exception>

std::optional<LayerRequest> checkLayers(const MeshOptions& options)
{
    if (!options.layers) {
        if (!options.layerFaces.empty())
            throw CommandError::usage("--layer-faces needs --layers, which says how thick the layers are");
        return std::nullopt;
    }
    LayerRequest request;
    try {
        request.thicknesses = parseBoundaryLayerRequest(*options.layers);
    } catch (const std::exception& error) {
        // A request that cannot be parsed is status 1, not a usage error, and its message is
        // prefixed with the option's name.
        throw CommandError::failure(std::string("--layers: ") + error.what());
    }
    request.faces = options.layerFaces;
    return request;
}
