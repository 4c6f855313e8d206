/*
 * Turns the value of TAVIN_SCENARIOS into a list of runnable Scenario entries. Names are split on
 * commas, trimmed, and looked up in a map built fresh for the folder. In that map, run list
 * scenarios are judged by their counts, while those outside the run list are wrapped to count as
 * passed. "runList" expands in place to the whole run list. Without a selection, the plain run
 * list of test functions is returned.
 */
#include "Scenarios.h"

#include "ScenarioMeshing.h"
#include "ScenarioOutsideRunList.h"

#include <map>
#include <sstream>
#include <stdexcept>

namespace {

std::string trimmed(const std::string& text)
{
    // Only spaces and tabs count as blanks: "  testMeshingBox\t" gives "testMeshingBox", and an
    // all-blank text gives an empty string.
    const auto first = text.find_first_not_of(" \t");
    if (first == std::string::npos)
        return {};
    const auto last = text.find_last_not_of(" \t");
    return text.substr(first, last - first + 1);
}

std::vector<std::string> namesIn(const std::string& selection)
{
    std::vector<std::string> names;
    std::istringstream items(selection);
    // Empty items are dropped: " a, ,b," yields a and b.
    for (std::string item; std::getline(items, item, ',');)
        if (auto name = trimmed(item); !name.empty())
            names.push_back(name);
    return names;
}

// The run list's scenarios, in their order, run in folder.
std::vector<Scenario> runListIn(const std::string& folder)
{
    std::vector<Scenario> scenarios;
    for (const MeshingScenario& scenario : meshingScenarios())
        scenarios.push_back({scenario.name, [scenario, folder] {
                                 return runMeshingScenario(scenario, folder).countsMatch;
                             }});
    return scenarios;
}

// Every scenario the program holds, by name, run in folder.
std::map<std::string, Scenario> scenariosByName(const std::string& folder)
{
    std::map<std::string, Scenario> byName;
    for (const Scenario& scenario : runListIn(folder))
        byName.emplace(scenario.label, scenario);
    for (const FolderScenario& scenario : scenariosOutsideRunList())
        byName.emplace(scenario.name, Scenario{scenario.name, [scenario, folder] {
                                                   scenario.run(folder);
                                                   return true;
                                               }});
    return byName;
}

} // namespace

std::string testRoot()
{
    return TAVIN_TEST_ROOT;
}

std::vector<Scenario> runList()
{
    return {
        {"testMeshingEdges", testMeshingEdges},
        {"testMeshingWire", testMeshingWire},
        {"testMeshingFace", testMeshingFace},
        {"testMeshingFaces", testMeshingFaces},
        {"testMeshingSphereFaces", testMeshingSphereFaces},
        {"testMeshingBox", testMeshingBox},
        {"testMeshingCompound", testMeshingCompound},
        {"testMeshingStep", testMeshingStep},
        {"testMeshingStep2", testMeshingStep2},
        {"testMeshingStep3", testMeshingStep3},
        {"test2DBoundaryLayers1", test2DBoundaryLayers1},
    };
}

std::vector<Scenario> selectScenarios(const std::string& selection, const std::string& folder)
{
    const auto names = namesIn(selection);
    if (names.empty())
        throw std::invalid_argument("no scenario named in \"" + selection + "\"");
    const auto byName = scenariosByName(folder);
    std::vector<Scenario> selected;
    for (const std::string& name : names) {
        // Names are handled in the given order and may repeat; a name given twice runs twice.
        if (name == "runList") {
            const auto all = runListIn(folder);
            selected.insert(selected.end(), all.begin(), all.end());
            continue;
        }
        const auto found = byName.find(name);
        if (found == byName.end())
            throw std::invalid_argument("unknown scenario \"" + name + "\"");
        selected.push_back(found->second);
    }
    return selected;
}

std::vector<Scenario> scenariosToRun(const char* selection)
{
    // With no selection, the run list's test functions run directly, each in the scratch folder it
    // picks itself.
    if (!selection || trimmed(selection).empty())
        return runList();
    return selectScenarios(selection, scratchFolder(testRoot()));
}
