/*
 * Captures everything the meshing code says in a worker process and says it again in the parent.
 * The constructor points std::cout, std::cerr and std::clog at one string buffer and Netgen's
 * mycout and myerr at another. It also installs a callback that collects the easylogging++ records
 * while the default dispatch is switched off. The destructor restores all of these in reverse
 * order. take() drains the captures into EntityNotes, and replayEntityNotes writes such notes out
 * in the current process.
 */
#include <mystdlib.h>
#include <meshing.hpp>

#include "mesh/generator/parallel/WorkerOutput.h"

#include <easylogging++.h>

#include <iostream>
#include <mutex>
#include <vector>

namespace {

const char* const kCaptureId = "TavinWorkerOutput";
const char* const kDefaultDispatchId = "DefaultLogDispatchCallback";

// Holds the worker's log records; easylogging++ makes the object itself.
class LogHold : public el::LogDispatchCallback
{
public:
    // Takes the same lock as handle, so a record being logged on another thread cannot be half
    // added while the batch is handed over.
    std::vector<LogRecord> take()
    {
        std::lock_guard<std::mutex> lock(mutex);
        return std::move(records);
    }

protected:
    // Only the level, as an int, and the message text are kept from each record.
    void handle(const el::LogDispatchData* data) override
    {
        std::lock_guard<std::mutex> lock(mutex);
        records.push_back({static_cast<int>(data->logMessage()->level()), data->logMessage()->message()});
    }

private:
    std::mutex mutex;
    std::vector<LogRecord> records;
};

// With the default dispatch off, records no longer reach the console or the log files, but LogHold
// still receives them; nothing happens when no callback is registered under that id.
void setDefaultDispatch(bool enabled)
{
    if (auto* dispatch = el::Helpers::logDispatchCallback<el::base::DefaultLogDispatchCallback>(kDefaultDispatchId))
        dispatch->setEnabled(enabled);
}

} // namespace

struct WorkerOutput::Streams
{
    std::ostringstream standard;
    std::ostringstream meshing;
    std::streambuf* savedOut = nullptr;
    std::streambuf* savedErr = nullptr;
    std::streambuf* savedLog = nullptr;
    std::ostream* savedNetgenOut = nullptr;
    std::ostream* savedNetgenErr = nullptr;
};

WorkerOutput::WorkerOutput() : streams(std::make_unique<Streams>())
{
    // The three standard streams share one buffer, so their output lands in notes.output in the
    // order it was written.
    streams->savedOut = std::cout.rdbuf(streams->standard.rdbuf());
    streams->savedErr = std::cerr.rdbuf(streams->standard.rdbuf());
    streams->savedLog = std::clog.rdbuf(streams->standard.rdbuf());
    streams->savedNetgenOut = netgen::mycout;
    streams->savedNetgenErr = netgen::myerr;
    netgen::mycout = &streams->meshing;
    netgen::myerr = &streams->meshing;
    el::Helpers::installLogDispatchCallback<LogHold>(kCaptureId);
    setDefaultDispatch(false);
}

WorkerOutput::~WorkerOutput()
{
    setDefaultDispatch(true);
    el::Helpers::uninstallLogDispatchCallback<LogHold>(kCaptureId);
    netgen::mycout = streams->savedNetgenOut;
    netgen::myerr = streams->savedNetgenErr;
    std::clog.rdbuf(streams->savedLog);
    std::cerr.rdbuf(streams->savedErr);
    std::cout.rdbuf(streams->savedOut);
}

EntityNotes WorkerOutput::take()
{
    EntityNotes notes;
    if (auto* hold = el::Helpers::logDispatchCallback<LogHold>(kCaptureId))
        notes.log = hold->take();
    // Both buffers are emptied after they are read, so each take() returns only what was said
    // since the previous call.
    notes.meshingLog = streams->meshing.str();
    notes.output = streams->standard.str();
    streams->meshing.str("");
    streams->standard.str("");
    return notes;
}

void replayEntityNotes(const EntityNotes& notes, const std::string& failure)
{
    for (const LogRecord& record : notes.log) {
        const auto level = static_cast<el::Level>(record.level);
        // Only an error record whose text equals the failure message exactly is skipped; other
        // error records are still logged.
        if (level == el::Level::Error && record.text == failure)
            continue;
        switch (level) {
        case el::Level::Error:
            LOG(ERROR) << record.text;
            break;
        case el::Level::Warning:
            LOG(WARNING) << record.text;
            break;
        case el::Level::Debug:
            LOG(DEBUG) << record.text;
            break;
        // Every level besides error, warning and debug is logged as info.
        default:
            LOG(INFO) << record.text;
            break;
        }
    }
    // Netgen's output is dropped when Netgen has no output stream set in this process.
    if (!notes.meshingLog.empty() && netgen::mycout)
        (*netgen::mycout) << notes.meshingLog << std::flush;
    if (!notes.output.empty())
        std::cout << notes.output << std::flush;
}
