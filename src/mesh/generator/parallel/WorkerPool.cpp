/*
 * Runs a fixed list of jobs in forked worker processes and hands their results back in job order.
 * Each worker loops: it reads a 32-bit job number from its task pipe, runs work into a ChunkSink,
 * and sends one framed result. run() gives every worker a job, polls the result pipes, rebuilds
 * frames with a FrameReader per worker, and files each result by job index. As soon as a worker
 * finishes, it is handed the next job. Results are accepted only as an unbroken prefix in job
 * order. Timeouts, stop requests, failed jobs and lost workers throw, and endWorker adds each
 * worker's resource use into WorkerUsage once.
 */
#include "mesh/generator/parallel/WorkerPool.h"

#include "mesh/generator/parallel/WorkerProcess.h"
#include "DescriptorIO.h"
#include "mesh/netgen/ByteStreams.h"
#include "tavin_exception.h"

#include <poll.h>
#include <unistd.h>

#include <csignal>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iostream>
#include <optional>
#include <sstream>

namespace {

using Clock = std::chrono::steady_clock;

// Used both for the worker's chunks and for the parent's read buffer: a 2.5 MiB result goes out as
// chunks of 1 MiB, 1 MiB and 0.5 MiB.
constexpr std::size_t kChunkSize = 1 << 20;
// The longest wait of one poll, which bounds how long a stop request or a time limit can go
// unnoticed.
constexpr int kPollMilliseconds = 100;

// In a worker: a parent that is gone or stopped listening leaves it nothing
// to do.
void sendOrExit(int fd, const void* data, std::size_t size)
{
    // _exit skips atexit handlers and stdio flushing, so the forked copy writes out nothing the
    // parent still has buffered.
    if (!writeAll(fd, data, size))
        ::_exit(1);
}

// The worker's side of a result: buffered chunks on the result pipe.
class ChunkSink : public ByteSink
{
public:
    // The job number is sent first, as the frame's header, before any chunk.
    ChunkSink(int fd, std::uint32_t job) : fd(fd)
    {
        buffer.reserve(kChunkSize);
        sendOrExit(fd, &job, sizeof job);
    }
    void write(const void* data, std::size_t size) override
    {
        const auto* at = static_cast<const char*>(data);
        while (size > 0) {
            // Fills the buffer up to kChunkSize; a full buffer is sent at once, and a partial one
            // waits for the next write or for finish.
            const std::size_t take = std::min(size, kChunkSize - buffer.size());
            buffer.append(at, take);
            at += take;
            size -= take;
            if (buffer.size() == kChunkSize)
                flush();
        }
    }
    // Frame layout: the job, then chunks as a 32-bit length followed by the bytes, then a zero
    // length, a status byte and, for a failure only, a 32-bit reason length and the reason. flush
    // never sends an empty chunk, so the zero length can only mean the end of the chunks.
    void finish(bool failed, const std::string& reason)
    {
        flush();
        const std::uint32_t end = 0;
        sendOrExit(fd, &end, sizeof end);
        const std::uint8_t status = failed ? 1 : 0;
        sendOrExit(fd, &status, sizeof status);
        if (failed) {
            const auto length = static_cast<std::uint32_t>(reason.size());
            sendOrExit(fd, &length, sizeof length);
            sendOrExit(fd, reason.data(), reason.size());
        }
    }

private:
    void flush()
    {
        if (buffer.empty())
            return;
        const auto length = static_cast<std::uint32_t>(buffer.size());
        sendOrExit(fd, &length, sizeof length);
        sendOrExit(fd, buffer.data(), buffer.size());
        buffer.clear();
    }

    int fd;
    std::string buffer;
};

// The parent's side: frames put together from whatever the pipe delivers.
class FrameReader
{
public:
    struct Frame
    {
        std::uint32_t job = 0;
        ByteBlocks chunks;
        bool failed = false;
        std::string reason;
    };

    // Takes the bytes; true when a frame is complete (then in frame()).
    // A worker sends its next frame only after it was given the next job,
    // so no bytes are left over.
    bool feed(const char*& data, std::size_t& size)
    {
        // A state machine: each stage takes bytes until its field is complete, so a field split
        // across two reads resumes where it stopped. data and size are advanced past everything
        // taken.
        while (size > 0) {
            switch (stage) {
            case Stage::Job:
                if (fill(data, size, 4)) {
                    // Fixed-width fields are copied in host byte order, which matches because the
                    // same machine wrote them.
                    std::memcpy(&current.job, small, 4);
                    next(Stage::Length);
                }
                break;
            case Stage::Length:
                if (fill(data, size, 4)) {
                    std::memcpy(&remaining, small, 4);
                    // A zero length ends the chunk list, and the status byte comes next.
                    if (remaining == 0) {
                        next(Stage::Status);
                    } else {
                        current.chunks.emplace_back();
                        current.chunks.back().reserve(remaining);
                        next(Stage::Data);
                    }
                }
                break;
            case Stage::Data: {
                const std::size_t take = std::min<std::size_t>(remaining, size);
                current.chunks.back().append(data, take);
                data += take;
                size -= take;
                remaining -= std::uint32_t(take);
                if (remaining == 0)
                    next(Stage::Length);
                break;
            }
            case Stage::Status:
                if (fill(data, size, 1)) {
                    current.failed = small[0] != 0;
                    // A success frame ends at its status byte; the return leaves any bytes after
                    // it in data and size.
                    if (!current.failed)
                        return complete();
                    next(Stage::ReasonLength);
                }
                break;
            case Stage::ReasonLength:
                if (fill(data, size, 4)) {
                    std::memcpy(&remaining, small, 4);
                    // An empty reason also ends a failure frame.
                    if (remaining == 0)
                        return complete();
                    next(Stage::Reason);
                }
                break;
            case Stage::Reason: {
                const std::size_t take = std::min<std::size_t>(remaining, size);
                current.reason.append(data, take);
                data += take;
                size -= take;
                remaining -= std::uint32_t(take);
                if (remaining == 0)
                    return complete();
                break;
            }
            }
        }
        return false;
    }
    Frame take()
    {
        // Moving out and resetting current readies it for the next frame; complete() has already
        // set the stage back to Job.
        Frame done = std::move(current);
        current = Frame{};
        return done;
    }

private:
    enum class Stage { Job, Length, Data, Status, ReasonLength, Reason };

    // Collects a fixed-width field in small across calls, with have counting the bytes gathered so
    // far; want is at most 4, which fits in small.
    bool fill(const char*& data, std::size_t& size, std::size_t want)
    {
        const std::size_t take = std::min(want - have, size);
        std::memcpy(small + have, data, take);
        have += take;
        data += take;
        size -= take;
        return have == want;
    }
    void next(Stage to)
    {
        stage = to;
        have = 0;
    }
    bool complete()
    {
        next(Stage::Job);
        return true;
    }

    Stage stage = Stage::Job;
    char small[8] = {};
    std::size_t have = 0;
    std::uint32_t remaining = 0;
    Frame current;
};

// While it lives, writing to a pipe whose reader is gone (a worker that
// ended between sending its result and taking its next task) fails with
// EPIPE instead of killing this process.
class BrokenPipesIgnored
{
public:
    // Ignores SIGPIPE and keeps the previous action so that the destructor can put it back.
    BrokenPipesIgnored()
    {
        struct sigaction ignore {};
        ignore.sa_handler = SIG_IGN;
        sigemptyset(&ignore.sa_mask);
        ::sigaction(SIGPIPE, &ignore, &saved);
    }
    ~BrokenPipesIgnored() { ::sigaction(SIGPIPE, &saved, nullptr); }
    BrokenPipesIgnored(const BrokenPipesIgnored&) = delete;
    BrokenPipesIgnored& operator=(const BrokenPipesIgnored&) = delete;

private:
    struct sigaction saved {};
};

// Reads the resident page count, the second field of /proc/self/statm, and converts it to KiB:
// 5000 pages of 4096 bytes give 20000. A failed read leaves it 0.
long residentKilobytes()
{
    std::ifstream statm("/proc/self/statm");
    long size = 0, resident = 0;
    statm >> size >> resident;
    return resident * (::sysconf(_SC_PAGESIZE) / 1024);
}

// Default stream formatting, so 2.5 prints as "2.5" and 10 prints as "10".
std::string seconds(double value)
{
    std::ostringstream text;
    text << value;
    return text.str();
}

} // namespace

struct WorkerPool::Worker
{
    std::unique_ptr<WorkerProcess> process;
    FrameReader reader;
    // The index of the job the worker holds; empty while it is idle or after its task pipe was
    // closed.
    std::optional<std::size_t> job;
    Clock::time_point jobStart;
    // Set once this worker's usage has been added, so a second endWorker does not count it again.
    bool counted = false;
};

WorkerPool::WorkerPool(const Settings& settings, Work work, WorkerUsage& usage)
    : settings(settings), work(std::move(work)), usage(usage)
{
}

WorkerPool::~WorkerPool()
{
    for (auto& worker : workers)
        endWorker(*worker, true);
}

void WorkerPool::startWorkers(std::size_t count)
{
    // What this process has buffered would otherwise be written twice.
    std::cout.flush();
    std::cerr.flush();
    std::fflush(nullptr);
    // The loop returns 0 when reading a job fails, which is how closing a worker's task pipe ends
    // it.
    const auto body = [this](int taskFd, int resultFd) {
        for (;;) {
            std::uint32_t job = 0;
            if (!readAll(taskFd, &job, sizeof job))
                return 0;
            ChunkSink sink(resultFd, job);
            std::string reason;
            bool failed = false;
            try {
                // A throwing job becomes a failure frame, and the worker goes on to read its next
                // job.
                work(job, sink);
            } catch (const std::exception& error) {
                failed = true;
                reason = error.what();
            } catch (...) {
                failed = true;
                reason = "unknown failure";
            }
            // The end marker and status are sent even when work threw after some chunks were
            // already sent; the parent then reports the reason and does not store the chunks.
            sink.finish(failed, reason);
        }
    };
    for (std::size_t i = 0; i < count; ++i) {
        // Pipe descriptors of workers already started are passed to the new process; descriptors
        // already closed (negative) are left out.
        std::vector<int> others;
        for (const auto& worker : workers)
            for (int fd : {worker->process->taskDescriptor(), worker->process->resultDescriptor()})
                if (fd >= 0)
                    others.push_back(fd);
        // Resident size is measured just before the fork and summed into sharedAtForkKilobytesSum.
        const long resident = residentKilobytes();
        auto worker = std::make_unique<Worker>();
        worker->process = std::make_unique<WorkerProcess>(body, others);
        ++usage.workers;
        usage.sharedAtForkKilobytesSum += resident;
        workers.push_back(std::move(worker));
    }
}

// Closes both pipes, reaps the process (killing it if asked), then adds its usage once; the
// destructor calls this again after run, and counted keeps that from counting twice.
void WorkerPool::endWorker(Worker& worker, bool kill)
{
    worker.process->closeTasks();
    worker.process->closeResults();
    worker.process->reap(kill);
    if (worker.counted)
        return;
    worker.counted = true;
    const rusage& used = worker.process->usage();
    // Example: 2 s 500000 µs of user time plus 1 s 250000 µs of system time give 3 + 0.75 = 3.75
    // s.
    usage.processorSeconds += double(used.ru_utime.tv_sec + used.ru_stime.tv_sec)
        + 1e-6 * double(used.ru_utime.tv_usec + used.ru_stime.tv_usec);
    usage.peakKilobytesSum += used.ru_maxrss;
    usage.peakKilobytesMax = std::max(usage.peakKilobytesMax, long(used.ru_maxrss));
}

void WorkerPool::run(const std::vector<std::string>& names, const std::vector<std::size_t>& dispatchOrder,
                     const Accept& accept, const Started& started)
{
    const std::size_t jobs = names.size();
    // Only the size is checked; each entry is then used directly as a job index.
    if (dispatchOrder.size() != jobs)
        throw tavin_exception("WorkerPool::run: the dispatch order must name every job once");
    if (jobs == 0)
        return;
    const auto failure = [&](std::size_t job, const std::string& how) {
        return tavin_exception("Could not mesh " + names[job] + " in a worker process: " + how);
    };

    // Lives for the whole run, so the previous SIGPIPE action is restored on every exit, including
    // throws.
    const BrokenPipesIgnored brokenPipes;
    // Results are held by job index until every earlier job has been accepted.
    std::vector<std::optional<ByteBlocks>> results(jobs);
    std::size_t dispatched = 0, accepted = 0;
    const auto handOut = [&](Worker& worker) {
        // With no jobs left, closing the task pipe makes the worker's next read fail, so its loop
        // returns; the reset marks the worker idle, so its end of file is not treated as a
        // failure.
        if (dispatched == jobs) {
            worker.process->closeTasks();
            worker.job.reset();
            return;
        }
        const std::size_t job = dispatchOrder[dispatched++];
        const auto number = static_cast<std::uint32_t>(job);
        // A dead worker's pipe gives EPIPE here rather than a signal, because SIGPIPE is ignored;
        // any short write throws.
        if (::write(worker.process->taskDescriptor(), &number, sizeof number) != sizeof number)
            throw failure(job, "it does not take tasks (" + std::string(std::strerror(errno)) + ")");
        worker.job = job;
        worker.jobStart = Clock::now();
        if (started)
            started(job);
    };

    // Example: workers set to 0 still starts 1 worker, and 8 workers with 3 jobs starts 3.
    startWorkers(std::min<std::size_t>(std::max(1, settings.workers), jobs));
    for (auto& worker : workers)
        handOut(*worker);

    std::vector<char> buffer(kChunkSize);
    while (accepted < jobs) {
        // Checked at the start of each round, so a stop is noticed within about one poll period
        // once the current reads are handled.
        if (settings.stopFlag && *settings.stopFlag)
            throw tavin_exception("Stopped by user.");

        std::vector<pollfd> polled;
        std::vector<Worker*> polledWorkers;
        int timeout = kPollMilliseconds;
        const auto now = Clock::now();
        for (auto& worker : workers) {
            // Workers whose result pipe endWorker has closed are no longer polled.
            if (worker->process->resultDescriptor() < 0)
                continue;
            polled.push_back({worker->process->resultDescriptor(), POLLIN, 0});
            polledWorkers.push_back(worker.get());
            if (worker->job && settings.jobTimeLimit > 0) {
                const double spent = std::chrono::duration<double>(now - worker->jobStart).count();
                // The worker is killed before the throw, so it cannot keep running the job.
                if (spent >= settings.jobTimeLimit) {
                    const std::size_t job = *worker->job;
                    endWorker(*worker, true);
                    throw failure(job, "it exceeded its time limit of " + seconds(settings.jobTimeLimit) + " s");
                }
                // Example: a 10 s limit with 9.95 s spent gives 50 + 1 = 51 ms, so the poll wakes
                // just after the limit; the added 1 keeps the timeout above 0 when the product
                // truncates to 0.
                timeout = std::min(timeout, int(1000 * (settings.jobTimeLimit - spent)) + 1);
            }
        }
        // Every result pipe is closed while some jobs are still not accepted.
        if (polled.empty())
            throw tavin_exception("Meshing in worker processes: no worker left for the remaining entities");
        const int ready = ::poll(polled.data(), polled.size(), timeout);
        // On EINTR ready is negative, so the read loop below is skipped and the round simply
        // repeats.
        if (ready < 0 && errno != EINTR)
            throw tavin_exception(std::string("Meshing in worker processes: poll failed: ") + std::strerror(errno));

        for (std::size_t i = 0; ready > 0 && i < polled.size(); ++i) {
            // POLLHUP and POLLERR are also read, so that a worker's end of file is seen here.
            if (!(polled[i].revents & (POLLIN | POLLHUP | POLLERR)))
                continue;
            Worker& worker = *polledWorkers[i];
            const ssize_t n = ::read(worker.process->resultDescriptor(), buffer.data(), buffer.size());
            if (n < 0 && errno == EINTR)
                continue;
            // Zero is end of file; a negative count other than EINTR is handled the same way.
            if (n <= 0) {
                // The worker is gone: normal after its last task, a failure
                // while it held one.
                const auto job = worker.job;
                endWorker(worker, false);
                if (job)
                    throw failure(*job, "it " + worker.process->ending());
                continue;
            }
            const char* data = buffer.data();
            std::size_t size = std::size_t(n);
            // Feeds the bytes just read; each completed frame is taken and checked before feeding
            // continues.
            while (size > 0 && worker.reader.feed(data, size)) {
                FrameReader::Frame frame = worker.reader.take();
                // The frame must carry the job this worker was given, and that job must be in
                // range.
                if (!worker.job || frame.job != *worker.job || frame.job >= jobs)
                    throw failure(worker.job ? *worker.job : 0, "it sent a result for another task");
                if (frame.failed)
                    throw failure(frame.job, frame.reason);
                // Stored by index, and the worker gets its next job right away.
                results[frame.job] = std::move(frame.chunks);
                handOut(worker);
            }
        }

        // Example: if job 2 finishes before jobs 0 and 1, it waits in results; when job 0 and then
        // job 1 arrive, this loop accepts 0, 1 and 2 in one pass.
        while (accepted < jobs && results[accepted]) {
            ByteBlocks blocks = std::move(*results[accepted]);
            results[accepted].reset();
            accept(accepted, blocks);
            ++accepted;
        }
    }
    // Every job is accepted, so each worker's task pipe is already closed and it is ending on its
    // own; it is reaped without being killed.
    for (auto& worker : workers)
        endWorker(*worker, false);
}
