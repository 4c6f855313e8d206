/*
 * Runs a shape reader in a forked child and carries its outcome back over a pipe as one tagged
 * string: 'S' plus binary BREP, 'E' plus a refusal message, or 'N' plus a notice. readShapeInChild
 * creates the pipe and forks; the child encodes through answerOf and leaves with _exit. The parent
 * reads until end of file or a deadline, kills the child on timeout, reaps it, and decodeAnswer
 * turns the exit status and bytes into a ShapeReadOutcome. When pipe or fork fails, the reader
 * runs in this process through the same encode and decode path with status 0.
 */
#include "topology/ShapeAlgorithms/IsolatedShapeRead.h"

#include "DescriptorIO.h"
#include "topology/ShapeAlgorithms/OcctFailure.h"

#include <BinTools.hxx>
#include <Standard_Failure.hxx>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <csignal>
#include <cstring>
#include <sstream>

#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// The first byte of the child's answer.
constexpr char shapeFollows = 'S';
constexpr char refusalFollows = 'E';
constexpr char emptyShape = 'N';

// Runs the reader, catching everything: nothing may unwind out of the child.
std::string answerOf(const std::function<ShapeReadOutcome()>& read)
{
    try {
        // A refusal is checked before the shape, so an outcome carrying both is reported as a
        // refusal and its shape is dropped.
        ShapeReadOutcome outcome = read();
        if (!outcome.refusal.empty())
            return refusalFollows + outcome.refusal;
        if (outcome.shape.IsNull())
            return emptyShape + outcome.notice;
        std::ostringstream encoded;
        encoded << shapeFollows;
        // The triangulations a file brings come along: they are what
        // Netgen's local sizes start from, and making them anew for a large
        // B-spline face can take minutes.
        BinTools::Write(outcome.shape, encoded, Standard_True, Standard_False, BinTools_FormatVersion_CURRENT);
        return encoded.str();
    } catch (const Standard_Failure& failure) {
        return refusalFollows + describeOcctFailure(failure);
    } catch (const std::exception& error) {
        return refusalFollows + std::string(error.what());
    } catch (...) {
        return refusalFollows + std::string("unknown error");
    }
}

[[noreturn]] void runChild(int answerPipe, const std::function<ShapeReadOutcome()>& read)
{
    // Default actions make a fault end the child by that signal, so the parent sees WIFSIGNALED
    // and names the signal instead of running inherited host handlers in the copy.
    for (int signal : {SIGSEGV, SIGABRT, SIGFPE, SIGBUS, SIGILL})
        std::signal(signal, SIG_DFL);
    const std::string answer = answerOf(read);
    // _exit skips atexit handlers and static destructors of the copied process; a failed pipe
    // write gives exit status 1, which the parent reports as an unexpected stop.
    _exit(writeAll(answerPipe, answer.data(), answer.size()) ? 0 : 1);
}

// Reads the child's answer until end of file or the deadline; false on
// timeout.
bool readAnswer(int fd, std::chrono::steady_clock::time_point deadline, std::string& answer)
{
    char chunk[65536];
    for (;;) {
        // The remaining time is recomputed on every pass, so interrupted or repeated polls never
        // wait past the deadline.
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0)
            return false;
        pollfd waiting{fd, POLLIN, 0};
        // Each wait is capped at 60000 ms; the loop then recomputes what is left.
        int ready = poll(&waiting, 1, static_cast<int>(std::min<long long>(left.count(), 60000)));
        // A poll error other than an interrupt stops reading as if finished; decodeAnswer then
        // judges by the bytes read and the exit status.
        if (ready < 0 && errno != EINTR)
            return true;
        if (ready <= 0)
            continue;
        ssize_t got = read(fd, chunk, sizeof(chunk));
        if (got < 0 && errno == EINTR)
            continue;
        // Zero bytes means end of file, which arrives only because the parent closed its own copy
        // of the write end before reading.
        if (got <= 0)
            return true;
        answer.append(chunk, static_cast<size_t>(got));
    }
}

int waitForChild(pid_t child)
{
    int status = 0;
    // Retries waits cut short by a signal, so the child is always reaped and its status known.
    while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    return status;
}

ShapeReadOutcome decodeAnswer(const std::string& path, const std::string& answer, int status)
{
    const std::string prefix = "Could not read CAD file " + path + ": ";
    // A killing signal is reported first, then an empty answer or non-zero exit, so a partly
    // written answer is never decoded.
    if (WIFSIGNALED(status))
        return {TopoDS_Shape(), prefix + "the reader crashed (" + strsignal(WTERMSIG(status)) + ")"};
    if (answer.empty() || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return {TopoDS_Shape(), prefix + "the reader stopped unexpectedly (exit status "
                                    + std::to_string(WIFEXITED(status) ? WEXITSTATUS(status) : -1) + ")"};
    if (answer[0] == refusalFollows)
        return {TopoDS_Shape(), answer.substr(1)};
    if (answer[0] == emptyShape)
        return {TopoDS_Shape(), std::string(), answer.substr(1)};
    ShapeReadOutcome outcome;
    try {
        // Skips the tag byte before handing the BREP bytes to BinTools.
        std::istringstream encoded(answer.substr(1));
        BinTools::Read(outcome.shape, encoded);
    } catch (const Standard_Failure& failure) {
        return {TopoDS_Shape(), prefix + "its shape could not be passed back (" + describeOcctFailure(failure) + ")"};
    }
    return outcome;
}

} // namespace

ShapeReadOutcome readShapeInChild(const std::string& path, const std::function<ShapeReadOutcome()>& read,
                                  std::chrono::seconds timeout)
{
    int answerPipe[2];
    // O_CLOEXEC keeps the pipe ends out of programs that other threads may exec, whose open write
    // end would delay end of file.
    if (pipe2(answerPipe, O_CLOEXEC) != 0) {
        std::string answer = answerOf(read);
        return decodeAnswer(path, answer, 0);
    }
    // Output still buffered here would be written twice otherwise.
    std::fflush(nullptr);
    pid_t child = fork();
    // runChild never returns, so the child never runs the parent code below.
    if (child == 0) {
        close(answerPipe[0]);
        runChild(answerPipe[1], read);
    }
    close(answerPipe[1]);
    if (child < 0) {
        close(answerPipe[0]);
        return decodeAnswer(path, answerOf(read), 0);
    }
    std::string answer;
    bool finished = readAnswer(answerPipe[0], std::chrono::steady_clock::now() + timeout, answer);
    close(answerPipe[0]);
    // After the kill, waitForChild still reaps the child so no zombie is left.
    if (!finished)
        kill(child, SIGKILL);
    int status = waitForChild(child);
    if (!finished)
        return {TopoDS_Shape(), "Could not read CAD file " + path + ": the reader did not finish within "
                                    + std::to_string(timeout.count()) + " s"};
    return decodeAnswer(path, answer, status);
}
