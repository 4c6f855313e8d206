// Writes the STEP assets of the meshing scenarios.
//
//   tavin_make_step_assets [output folder]
//
// The folder defaults to the asset folder of the source tree. Every shape is
// checked before it is written and again after reading the file back, so a
// file that would not reach the mesher intact is never left behind silently.
#include "AssetCatalog.h"
#include "ShapeSummary.h"
#include "StepFiles.h"

#include <exception>
#include <iostream>
#include <string>

namespace {

bool writeAsset(const StepAsset& asset, const std::string& folder)
{
    const std::string path = folder + "/" + asset.fileName;
    TopoDS_Shape shape = asset.build();
    ShapeSummary built = summarizeShape(shape);
    if (!built.valid) {
        std::cerr << asset.fileName << ": built shape is invalid, not written" << std::endl;
        return false;
    }
    writeStepFile(shape, path);

    ShapeSummary read = summarizeShape(readStepFile(path));
    std::cout << asset.fileName << " (" << asset.description << "): " << describeSummary(read) << std::endl;
    if (!read.valid || read.solids != built.solids || read.faces != built.faces) {
        std::cerr << asset.fileName << ": the file does not read back as the shape written ("
                  << describeSummary(built) << ")" << std::endl;
        return false;
    }
    return true;
}

}  // namespace

int main(int argc, char** argv)
{
    silenceOcctMessages();
    const std::string folder = argc > 1 ? argv[1] : TAVIN_STEP_ASSET_FOLDER;
    bool allWritten = true;
    for (const StepAsset& asset : stepAssets()) {
        try {
            allWritten = writeAsset(asset, folder) && allWritten;
        } catch (const std::exception& error) {
            std::cerr << asset.fileName << ": " << error.what() << std::endl;
            allWritten = false;
        }
    }
    return allWritten ? 0 : 1;
}
