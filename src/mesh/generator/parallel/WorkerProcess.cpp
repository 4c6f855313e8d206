/*
 * Forks one worker process joined to this one by a task pipe and a result pipe, runs the given
 * body in the child and ends the child with _exit, while the parent keeps only the task write end
 * and the result read end. reap() waits for the child with wait4, killing it first when asked, and
 * keeps its wait status and resource usage; ending() turns that status into text. The destructor
 * closes both parent ends before reaping with a kill, so the process is gone once the object is.
 */
#include "mesh/generator/parallel/WorkerProcess.h"

#include "tavin_exception.h"

#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstring>

namespace {

// Sets fd to -1 after closing, so a later call (closeTasks and then the destructor) closes nothing
// twice.
void closeDescriptor(int& fd)
{
    if (fd >= 0)
        ::close(fd);
    fd = -1;
}

// Runs in the child, before the body.
void becomeWorker(pid_t parent)
{
    // Dies with its parent, however the parent ends.
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    // The death signal is set only after the fork: if the parent ended before that, no signal
    // would ever come, and the child would run on under a new parent. A changed parent id
    // therefore ends the child at once with status 1.
    if (::getppid() != parent)
        ::_exit(1);
    // A crash handler of the parent (a dump writer) must not run here: the
    // worker ends by the signal, which its parent reports.
    for (int signalNumber : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT, SIGTERM, SIGPIPE})
        std::signal(signalNumber, SIG_DFL);
}

} // namespace

WorkerProcess::WorkerProcess(const std::function<int(int, int)>& body, const std::vector<int>& closeInChild)
{
    int tasks[2], results[2];
    if (::pipe(tasks) != 0)
        throw tavin_exception(std::string("Cannot start a worker process: no pipe (") + std::strerror(errno) + ")");
    if (::pipe(results) != 0) {
        // errno is saved first because the close calls below may overwrite it.
        const int error = errno;
        ::close(tasks[0]);
        ::close(tasks[1]);
        throw tavin_exception(std::string("Cannot start a worker process: no pipe (") + std::strerror(error) + ")");
    }
    const pid_t parent = ::getpid();
    processId = ::fork();
    if (processId < 0) {
        const int error = errno;
        for (int fd : {tasks[0], tasks[1], results[0], results[1]})
            ::close(fd);
        throw tavin_exception(std::string("Cannot start a worker process: ") + std::strerror(error));
    }
    if (processId == 0) {
        becomeWorker(parent);
        ::close(tasks[1]);
        ::close(results[0]);
        // A child holding another worker's task write end would keep that pipe open after the
        // parent closes it, and that worker would never read end of input.
        for (int fd : closeInChild)
            ::close(fd);
        int code = 70;
        // An exception from the body ends the child with 71 instead of unwinding into the parent's
        // copied code.
        try {
            code = body(tasks[0], results[1]);
        } catch (...) {
            code = 71;
        }
        ::_exit(code);
    }
    ::close(tasks[0]);
    ::close(results[1]);
    // The child's ends are closed above, so the parent reads end of file on results once the child
    // ends.
    taskFd = tasks[1];
    resultFd = results[0];
}

WorkerProcess::~WorkerProcess()
{
    closeTasks();
    closeResults();
    reap(true);
}

void WorkerProcess::closeTasks()
{
    closeDescriptor(taskFd);
}

void WorkerProcess::closeResults()
{
    closeDescriptor(resultFd);
}

void WorkerProcess::reap(bool kill)
{
    if (reaped || processId <= 0)
        return;
    if (kill)
        ::kill(processId, SIGKILL);
    int waitStatus = 0;
    pid_t done;
    do {
        // Retries only when interrupted by a signal; resources receives the child's usage.
        done = ::wait4(processId, &waitStatus, 0, &resources);
    } while (done < 0 && errno == EINTR);
    reaped = true;
    // When wait4 fails for any other reason, status stays 0 and ending() reports "ended without a
    // result".
    status = done == processId ? waitStatus : 0;
}

std::string WorkerProcess::ending() const
{
    if (WIFSIGNALED(status)) {
        const int signalNumber = WTERMSIG(status);
        const char* name = ::strsignal(signalNumber);
        return "was killed by signal " + std::to_string(signalNumber) + (name ? std::string(" (") + name + ")" : "");
    }
    // Exit status 0 falls through to the last text, because the worker ended normally without
    // giving a result.
    if (WIFEXITED(status) && WEXITSTATUS(status) != 0)
        return "exited with status " + std::to_string(WEXITSTATUS(status));
    return "ended without a result";
}
