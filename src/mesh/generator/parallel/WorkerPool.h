#pragma once

#include "mesh/generator/parallel/WorkerUsage.h"
#include "mesh/netgen/ByteStreams.h"

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class WorkerProcess;

// Runs numbered jobs in worker processes forked from this one, at most a
// given number at once, and hands their results back in job order.
//
// Each worker is forked with this process's state (for the mesh generator:
// the geometry, the entity table, the meshes made so far and Netgen's
// globals) and keeps it for every job it runs: it receives job numbers on a
// pipe and sends each job's result back on another, in chunks:
//   job number (u32), chunks (u32 length + bytes) ended by a chunk of length
//   0, then a status byte (0 done, 1 failed) and, when failed, the reason.
// So a job's result needs no size known in advance and no copy in the
// worker. Jobs are handed out in the given order (the largest first keeps
// both processes busy to the end); results are accepted strictly by job
// number, whatever order they arrive in, so that what follows from them is
// the same as when the jobs run one after the other.
//
// A worker that crashes, exits or overruns its time limit fails its job with
// the job's name and how it ended; the stop flag stops the run. In every
// case, and when accepting a result throws, every worker is killed and
// reaped before run() returns or throws: none is left running.
class WorkerPool
{
public:
    struct Settings
    {
        int workers = 2;
        // Seconds a worker may spend on one job; 0: no limit.
        double jobTimeLimit = 0;
        // Read between polls; true stops the run ("Stopped by user.").
        const bool* stopFlag = nullptr;
    };
    // Runs in a worker: writes job's result to the sink. An exception fails
    // the job with its what().
    using Work = std::function<void(std::size_t job, ByteSink& result)>;
    // Runs here, in job order, with the job's result as it came in.
    using Accept = std::function<void(std::size_t job, ByteBlocks& result)>;
    // Runs here when a job is handed to a worker.
    using Started = std::function<void(std::size_t job)>;

    WorkerPool(const Settings& settings, Work work, WorkerUsage& usage);
    ~WorkerPool();
    WorkerPool(const WorkerPool&) = delete;
    WorkerPool& operator=(const WorkerPool&) = delete;

    // Runs jobs 0..names.size()-1, handed out in dispatchOrder (a
    // permutation of them), accepting each result in job order. Throws
    // tavin_exception "Could not mesh <name> in a worker process: <how it
    // ended>" for a worker that failed, and whatever accept throws.
    void run(const std::vector<std::string>& names, const std::vector<std::size_t>& dispatchOrder, const Accept& accept,
             const Started& started = {});

private:
    struct Worker;
    void startWorkers(std::size_t count);
    void endWorker(Worker& worker, bool kill);

    Settings settings;
    Work work;
    WorkerUsage& usage;
    std::vector<std::unique_ptr<Worker>> workers;
};
