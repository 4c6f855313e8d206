/*
 * Runs tavin-mesh. parseMeshOptions reads the command line, run checks every option and input
 * before reading anything, meshInputs reads and meshes by the first input's kind, and the mesh is
 * then written and summarised. Library output is held for the whole reading, meshing and writing,
 * and any exception leaving run becomes one line on err plus an exit status.
 */
#include "app/MeshCommand.h"

#include "app/CommandError.h"
#include "app/CommandLogging.h"
#include "app/InputFiles.h"
#include "app/InputLoading.h"
#include "app/LayerRequest.h"
#include "app/LibraryOutput.h"
#include "app/MeshOutput.h"
#include "app/MeshSizes.h"
#include "app/MeshSummary.h"
#include "app/ProgressDisplay.h"
#include "app/ShapeMeshing.h"
#include "mesh/model/Mesh.h"

#include <chrono>
#include <memory>

namespace {

using Clock = std::chrono::steady_clock;

std::string joined(const std::vector<std::string>& paths)
{
    std::string text;
    for (const auto& path : paths)
        text += (text.empty() ? "" : ", ") + path;
    return text;
}

std::shared_ptr<Mesh> meshInputs(const MeshOptions& options, const std::vector<InputKind>& kinds,
                                 const MeshSizes& sizes, const std::optional<LayerRequest>& layers,
                                 ProgressDisplay& display)
{
    const MeshingNotes notes = [&display](const std::string& line) { display.detail(line); };
    display.phase("Reading " + joined(options.inputs));
    // checkInputs lets a description or a mesh come only alone, so those branches use the first
    // input only, and every other kind is CAD.
    switch (kinds.front()) {
    case InputKind::GmshMesh:
        // A mesh input is returned as read, with no meshing phase.
        return readGmshMesh(options.inputs.front());
    case InputKind::Description: {
        const auto description = readDescription(options.inputs.front());
        display.phase("Meshing");
        auto mesh = meshDescription(description, options.dimension, sizes, layers, display.reporter(), notes, options.jobs);
        display.meshingMessage("Meshing done", 100);
        return mesh;
    }
    default: {
        const TopoDS_Shape shape = shapeUpToDimension(readCadInputs(options.inputs, kinds), options.dimension);
        display.phase("Meshing");
        auto mesh = meshShape(shape, sizes, layers, display.reporter(), notes, options.jobs);
        display.meshingMessage("Meshing done", 100);
        return mesh;
    }
    }
}

int run(const MeshOptions& options, std::ostream& out, bool terminal, Clock::time_point start)
{
    // Seconds since runMeshCommand began, so parsing the command line is included.
    const auto elapsed = [start] { return std::chrono::duration<double>(Clock::now() - start).count(); };
    // All checks run before any input is read, so a bad output name, bad sizes or bad layers are
    // reported at once.
    const OutputTarget target = resolveOutput(options);
    const MeshSizes sizes = checkSizes(options.sizes);
    const std::optional<LayerRequest> layers = checkLayers(options);
    const std::vector<InputKind> kinds = checkInputs(options.inputs);
    if (kinds.front() == InputKind::GmshMesh && (sizes.any() || options.dimension || layers))
        throw CommandError::usage("sizes, --dim and --layers apply to CAD files and geometry descriptions, not to a mesh");

    MeshSummary summary;
    ProgressDisplay display(out, terminal, options.verbosity, elapsed);
    {
        // Verbose runs pass the held lines to the display as details; other runs drop them.
        LibraryOutput held(options.verbosity == Verbosity::Verbose
                               ? std::function<void(const std::string&)>(
                                   [&display](const std::string& line) { display.detail(line); })
                               : nullptr);
        display.detail("Log: " + configureCommandLogging(options.verbosity));
        const auto mesh = meshInputs(options, kinds, sizes, layers, display);
        display.finish();
        // An empty mesh is a failure here, so nothing is written for it.
        if (mesh->getElementCount() == 0)
            throw CommandError::failure("the mesh of " + joined(options.inputs) + " has no elements");

        display.phase("Writing " + writtenPath(target));
        writeMesh(*mesh, target);
        summary = summarizeMesh(*mesh);
    }
    if (options.verbosity != Verbosity::Quiet)
        printSummary(out, summary, elapsed(), writtenPath(target));
    return 0;
}

} // namespace

int runMeshCommand(int argc, const char* const* argv, std::ostream& out, std::ostream& err, bool terminal)
{
    const auto start = Clock::now();
    const ParsedCommandLine parsed = parseMeshOptions(argc, argv, out, err);
    if (!parsed.options)
        return parsed.exitStatus;
    try {
        return run(*parsed.options, out, terminal, start);
    } catch (const CommandError& error) {
        // Progress on out is flushed before the error goes to err, so a shared terminal shows them
        // in order.
        out.flush();
        err << "tavin-mesh: " << error.what() << std::endl;
        return error.exitStatus();
    } catch (const std::exception& error) {
        out.flush();
        err << "tavin-mesh: " << error.what() << std::endl;
        // Any other exception counts as a failure with status 1.
        return CommandError::FailureStatus;
    }
}
