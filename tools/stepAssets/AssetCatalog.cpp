#include "AssetCatalog.h"

#include "InductorShapes.h"
#include "WorkpieceShapes.h"

namespace {

// The small inductors share one design; the second only has more turns and a
// workpiece long enough to reach through all of them.
InductorDesign longInductor()
{
    InductorDesign design;
    design.turns = 8;
    design.workpieceHeight = 160;
    return design;
}

// Dimensions in the thousands. The sections are thick enough for boundary
// layers of a few hundred units inside maxh 1500 elements.
InductorDesign largeUnitInductor()
{
    InductorDesign design;
    design.turns = 3;
    design.workpieceRadius = 3000;
    design.workpieceHeight = 12000;
    design.coilInnerRadius = 4000;
    design.turnWidth = 2000;
    design.turnHeight = 2000;
    design.pitch = 3500;
    design.slotWidth = 800;
    design.terminalWidth = 1500;
    design.terminalLength = 3000;
    return design;
}

}  // namespace

std::vector<StepAsset> stepAssets()
{
    return {
        {"workpiece1.stp", "machined block", makeMachinedBlock},
        {"workpiece2.stp", "turned shaft with keyway", makeTurnedShaft},
        {"inductor1.step", "workpiece in a 5-turn coil", [] { return makeInductor(InductorDesign()); }},
        {"inductor2.step", "workpiece in an 8-turn coil", [] { return makeInductor(longInductor()); }},
        {"inductor3.step", "large-unit workpiece in a 3-turn coil",
         [] { return makeInductor(largeUnitInductor()); }},
    };
}

std::vector<MeshingCase> scenarioMeshingCases()
{
    return {
        {"testMeshingStep", "workpiece1.stp", 3, 0.5, 12142, 67689},
        {"test3DBoundaryLayers2", "workpiece1.stp", 2, 0.5, 0, 0},
        {"testMeshingStep2", "workpiece2.stp", 10, 0.1, 2431, 12844},
        {"testMeshingStep3", "inductor1.step", 3, 0.5, 19846, 98028},
        {"testMeshingStep4", "inductor2.step", 3, 0.5, 0, 0},
        {"test3DBoundaryLayers3", "inductor3.step", 1500, 500, 0, 0},
    };
}
