#include "ProcessDump.h"

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <iostream>
#include <memory>
#include <sstream>

#include <cxxabi.h>
#include <execinfo.h>
#include <fcntl.h>
#include <link.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace {

std::atomic<int> dumpCounter{0};

int nextDumpDigit()
{
    int current = dumpCounter.load();
    int next = 0;
    do {
        next = (current + 1) % 10;
    } while (!dumpCounter.compare_exchange_weak(current, next));
    return next;
}

long currentThreadId()
{
    return static_cast<long>(syscall(SYS_gettid));
}

std::string formatLocalTime(const char* format)
{
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char buffer[128];
    size_t length = std::strftime(buffer, sizeof(buffer), format, &local);
    return std::string(buffer, length);
}

// "_ZN3foo3barEv+0x1c" inside a backtrace line becomes "foo::bar()+0x1c".
std::string demangleFrame(const std::string& frame)
{
    size_t open = frame.find('(');
    size_t plus = frame.find('+', open);
    if (open == std::string::npos || plus == std::string::npos || plus == open + 1)
        return frame;
    std::string mangled = frame.substr(open + 1, plus - open - 1);
    int status = 0;
    std::unique_ptr<char, void (*)(void*)> demangled(
        abi::__cxa_demangle(mangled.c_str(), nullptr, nullptr, &status), std::free);
    if (status != 0 || !demangled)
        return frame;
    return frame.substr(0, open + 1) + demangled.get() + frame.substr(plus);
}

void writeStackTrace(std::ostream& out, const std::vector<void*>& frames)
{
    out << "Stack trace:\n";
    if (frames.empty())
        return;
    std::unique_ptr<char*, void (*)(void*)> symbols(
        backtrace_symbols(frames.data(), static_cast<int>(frames.size())), std::free);
    for (size_t i = 0; i < frames.size(); ++i) {
        out << "  #" << i << " ";
        out << (symbols ? demangleFrame(symbols.get()[i]) : std::string("?")) << "\n";
    }
}

int appendModule(dl_phdr_info* info, size_t, void* data)
{
    auto* out = static_cast<std::ostream*>(data);
    const char* name = (info->dlpi_name && *info->dlpi_name) ? info->dlpi_name : "[main program]";
    *out << "  0x" << std::hex << info->dlpi_addr << std::dec << " " << name << "\n";
    return 0;
}

std::string dumpText(const DumpContext& context)
{
    std::ostringstream out;
    out << "Message: " << context.message << "\n";
    out << "Time: " << formatLocalTime("%Y-%m-%d %H:%M:%S") << "\n";
    out << "Process: " << getpid() << "\n";
    out << "Thread: " << context.threadId << "\n";
    writeStackTrace(out, context.stackFrames);
    out << "Loaded modules:\n";
    dl_iterate_phdr(appendModule, &out);
    return out.str();
}

// ---- state fixed when the crash filter is installed (read in the handler) ----
char crashDumpFolder[4096];
long crashUtcOffsetSeconds = 0;

// Async-signal-safe helpers for the crash filter.
size_t appendText(char* buffer, size_t at, size_t capacity, const char* text)
{
    while (*text && at + 1 < capacity)
        buffer[at++] = *text++;
    buffer[at] = '\0';
    return at;
}

size_t appendNumber(char* buffer, size_t at, size_t capacity, long value, int minDigits)
{
    char digits[24];
    int count = 0;
    bool negative = value < 0;
    unsigned long magnitude = negative ? static_cast<unsigned long>(-value) : static_cast<unsigned long>(value);
    do {
        digits[count++] = static_cast<char>('0' + magnitude % 10);
        magnitude /= 10;
    } while (magnitude > 0 && count < 20);
    while (count < minDigits)
        digits[count++] = '0';
    if (negative && at + 1 < capacity)
        buffer[at++] = '-';
    while (count > 0 && at + 1 < capacity)
        buffer[at++] = digits[--count];
    buffer[at] = '\0';
    return at;
}

void writeAll(int fd, const char* text, size_t length)
{
    while (length > 0) {
        ssize_t written = write(fd, text, length);
        if (written <= 0) {
            if (written < 0 && errno == EINTR)
                continue;
            return;
        }
        text += written;
        length -= static_cast<size_t>(written);
    }
}

void writeText(int fd, const char* text)
{
    writeAll(fd, text, std::strlen(text));
}

// Civil date from days since 1970-01-01 (Howard Hinnant's algorithm).
void civilFromDays(long days, long& year, long& month, long& day)
{
    days += 719468;
    long era = (days >= 0 ? days : days - 146096) / 146097;
    long dayOfEra = days - era * 146097;
    long yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
    long dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    long mp = (5 * dayOfYear + 2) / 153;
    day = dayOfYear - (153 * mp + 2) / 5 + 1;
    month = mp < 10 ? mp + 3 : mp - 9;
    year = yearOfEra + era * 400 + (month <= 2 ? 1 : 0);
}

// "%Y-%m-%d-%H%M%S" of the local time, without localtime (not signal-safe).
size_t appendSignalSafeTime(char* buffer, size_t at, size_t capacity)
{
    long seconds = static_cast<long>(time(nullptr)) + crashUtcOffsetSeconds;
    long days = seconds >= 0 ? seconds / 86400 : (seconds - 86399) / 86400;
    long secondOfDay = seconds - days * 86400;
    long year = 0, month = 0, day = 0;
    civilFromDays(days, year, month, day);
    at = appendNumber(buffer, at, capacity, year, 4);
    at = appendText(buffer, at, capacity, "-");
    at = appendNumber(buffer, at, capacity, month, 2);
    at = appendText(buffer, at, capacity, "-");
    at = appendNumber(buffer, at, capacity, day, 2);
    at = appendText(buffer, at, capacity, "-");
    at = appendNumber(buffer, at, capacity, secondOfDay / 3600, 2);
    at = appendNumber(buffer, at, capacity, secondOfDay / 60 % 60, 2);
    return appendNumber(buffer, at, capacity, secondOfDay % 60, 2);
}

size_t appendSignalSafeStem(char* buffer, size_t at, size_t capacity)
{
    at = appendSignalSafeTime(buffer, at, capacity);
    at = appendText(buffer, at, capacity, "-");
    return appendNumber(buffer, at, capacity, nextDumpDigit(), 1);
}

void copyFileTo(const char* source, int fd)
{
    int in = open(source, O_RDONLY);
    if (in < 0)
        return;
    char chunk[4096];
    ssize_t got = 0;
    while ((got = read(in, chunk, sizeof(chunk))) > 0)
        writeAll(fd, chunk, static_cast<size_t>(got));
    close(in);
}

bool writeSignalSafeDump(int signal, const char* path)
{
    int fd = open(path, O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd < 0)
        return false;
    char line[256];
    size_t at = appendText(line, 0, sizeof(line), "Message: fatal signal ");
    at = appendNumber(line, at, sizeof(line), signal, 1);
    at = appendText(line, at, sizeof(line), "\nTime: ");
    at = appendSignalSafeTime(line, at, sizeof(line));
    at = appendText(line, at, sizeof(line), "\nProcess: ");
    at = appendNumber(line, at, sizeof(line), getpid(), 1);
    at = appendText(line, at, sizeof(line), "\nThread: ");
    at = appendNumber(line, at, sizeof(line), currentThreadId(), 1);
    appendText(line, at, sizeof(line), "\nStack trace:\n");
    writeText(fd, line);
    void* frames[64];
    int count = backtrace(frames, 64);
    backtrace_symbols_fd(frames, count, fd);
    writeText(fd, "Loaded modules:\n");
    copyFileTo("/proc/self/maps", fd);
    close(fd);
    return true;
}

} // namespace

std::string getTempFolder()
{
    for (const char* variable : {"TEMP", "TMPDIR"}) {
        const char* value = std::getenv(variable);
        if (value && *value)
            return value;
    }
    return "/tmp";
}

std::string getDumpFolder()
{
    const char* temp = std::getenv("TEMP");
    if (!temp || !*temp)
        std::cout << "Environment variable TEMP not found.\n";
    return getTempFolder() + "/tavin/";
}

std::string makeDumpName()
{
    int digit = nextDumpDigit();
    return formatLocalTime("%Y-%m-%d-%H%M%S") + "-" + std::to_string(digit);
}

std::vector<void*> captureStack()
{
    std::vector<void*> frames(64);
    int count = backtrace(frames.data(), static_cast<int>(frames.size()));
    frames.resize(count > 0 ? static_cast<size_t>(count) : 0);
    return frames;
}

std::string writeMiniDump(const DumpContext* context)
{
    DumpContext own;
    if (!context) {
        own.threadId = currentThreadId();
        own.stackFrames = captureStack();
        context = &own;
    }
    std::string folder = getDumpFolder();
    std::string path = folder + makeDumpName() + ".dmp";
    mkdir(folder.c_str(), 0755); // only the last level; an existing folder is fine
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    if (!file)
        return std::string();
    file << dumpText(*context);
    file.close();
    return file ? path : std::string();
}

void crashDumpFilter(int signal, siginfo_t*, void*)
{
    char path[sizeof(crashDumpFolder) + 64];
    size_t at = appendText(path, 0, sizeof(path), crashDumpFolder);
    mkdir(path, 0755);
    at = appendSignalSafeStem(path, at, sizeof(path));
    appendText(path, at, sizeof(path), ".dmp");
    if (writeSignalSafeDump(signal, path)) {
        writeText(STDOUT_FILENO, "Crash dump written to: ");
        writeText(STDOUT_FILENO, path);
        writeText(STDOUT_FILENO, "\n");
    } else {
        writeText(STDOUT_FILENO, "Cannot write dump\n");
    }
    // Let the signal end the process the way it would have without us.
    struct sigaction fallback {};
    fallback.sa_handler = SIG_DFL;
    sigemptyset(&fallback.sa_mask);
    sigaction(signal, &fallback, nullptr);
    raise(signal);
}

void installCrashDumpFilter()
{
    std::string folder = getDumpFolder();
    std::strncpy(crashDumpFolder, folder.c_str(), sizeof(crashDumpFolder) - 1);
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    crashUtcOffsetSeconds = local.tm_gmtoff;
    void* warmUp[1];
    backtrace(warmUp, 1); // loads the unwinder now, not inside the handler

    struct sigaction action {};
    action.sa_sigaction = crashDumpFilter;
    action.sa_flags = SA_SIGINFO;
    sigemptyset(&action.sa_mask);
    for (int signal : {SIGSEGV, SIGABRT, SIGFPE, SIGBUS, SIGILL})
        sigaction(signal, &action, nullptr);
}
