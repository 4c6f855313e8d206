// Runs one command in a child process under a processor-time limit and
// prints what it cost, measured by the kernel for that child alone:
//
//   realcad_run SECONDS LOG -- PROGRAM [ARGUMENT...]
//
// The child gets RLIMIT_CPU = SECONDS (the kernel sends SIGXCPU, then
// SIGKILL a second later), its standard output and error go to LOG, and it
// execs PROGRAM directly (no shell in between, so the figures are the
// program's own). A child that hangs without using processor time is killed
// after ten times the limit of wall time (generous: on a machine shared with
// builds a busy child gets a fraction of a core). Prints one line:
//
//   status=ok|fail|timeout|missing exit=N signal=N cpu=S wall=S peak_mib=M
//
// "missing" when PROGRAM cannot be executed, "timeout" when the child was
// stopped by either limit, "fail" for any other non-zero exit or signal.
// The runner's own exit status is 0 whenever it could measure, 2 on misuse.
#include <sys/resource.h>
#include <sys/wait.h>
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

namespace {

constexpr int missingProgramExit = 127;

struct Outcome
{
    int exitCode = -1;
    int signal = 0;
    bool wallExceeded = false;
    rusage usage{};
    double wallSeconds = 0;
};

[[noreturn]] void runChild(rlim_t seconds, const char* log, char** argv)
{
    const rlimit limit{seconds, seconds + 1};
    setrlimit(RLIMIT_CPU, &limit);
    const int fd = open(log, O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd >= 0) {
        dup2(fd, STDOUT_FILENO);
        dup2(fd, STDERR_FILENO);
        close(fd);
    }
    execvp(argv[0], argv);
    std::fprintf(stderr, "cannot execute %s: %s\n", argv[0], std::strerror(errno));
    _exit(missingProgramExit);
}

Outcome waitFor(pid_t child, double wallLimit)
{
    using Clock = std::chrono::steady_clock;
    const Clock::time_point start = Clock::now();
    Outcome outcome;
    int status = 0;
    for (;;) {
        const pid_t done = wait4(child, &status, WNOHANG, &outcome.usage);
        if (done == child)
            break;
        if (done < 0 && errno != EINTR) {
            std::perror("wait4");
            std::exit(2);
        }
        const double elapsed = std::chrono::duration<double>(Clock::now() - start).count();
        if (!outcome.wallExceeded && elapsed > wallLimit) {
            outcome.wallExceeded = true;
            kill(child, SIGKILL);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    outcome.wallSeconds = std::chrono::duration<double>(Clock::now() - start).count();
    if (WIFEXITED(status))
        outcome.exitCode = WEXITSTATUS(status);
    if (WIFSIGNALED(status))
        outcome.signal = WTERMSIG(status);
    return outcome;
}

double seconds(const timeval& t)
{
    return double(t.tv_sec) + 1e-6 * double(t.tv_usec);
}

const char* statusName(const Outcome& outcome, double cpuLimit, double cpu)
{
    if (outcome.exitCode == 0)
        return "ok";
    if (outcome.exitCode == missingProgramExit)
        return "missing";
    if (outcome.wallExceeded || outcome.signal == SIGXCPU || (outcome.signal == SIGKILL && cpu >= cpuLimit))
        return "timeout";
    return "fail";
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 5 || std::strcmp(argv[3], "--") != 0) {
        std::fprintf(stderr, "usage: realcad_run SECONDS LOG -- PROGRAM [ARGUMENT...]\n");
        return 2;
    }
    const long limit = std::strtol(argv[1], nullptr, 10);
    if (limit <= 0) {
        std::fprintf(stderr, "realcad_run: the limit must be a positive number of seconds\n");
        return 2;
    }
    std::fflush(nullptr);
    const pid_t child = fork();
    if (child < 0) {
        std::perror("fork");
        return 2;
    }
    if (child == 0)
        runChild(rlim_t(limit), argv[2], argv + 4);

    const Outcome outcome = waitFor(child, 10.0 * double(limit));
    const double cpu = seconds(outcome.usage.ru_utime) + seconds(outcome.usage.ru_stime);
    std::printf("status=%s exit=%d signal=%d cpu=%.2f wall=%.2f peak_mib=%.1f\n",
                statusName(outcome, double(limit), cpu), outcome.exitCode, outcome.signal, cpu,
                outcome.wallSeconds, double(outcome.usage.ru_maxrss) / 1024.0);
    return 0;
}
