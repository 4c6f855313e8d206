/*
 * Writes text dumps of the running process (message, time, process and thread, stack trace, loaded
 * modules) into a private folder, along two paths. writeMiniDump serves ordinary code: it opens
 * the folder afresh and builds the text with streams, localtime, symbolised frames and
 * dl_iterate_phdr. The crash filter serves fatal signals: installCrashDumpFilter must run first,
 * keeping the folder's descriptor, its path and the UTC offset in globals, so the handler only
 * formats into fixed buffers and makes system calls. Both name files time-digit-hex, the digit
 * from one shared counter.
 */
#include "ProcessDump.h"

#include "DescriptorIO.h"
#include "PrivateFolder.h"

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <iostream>
#include <memory>
#include <sstream>

#include <cxxabi.h>
#include <execinfo.h>
#include <fcntl.h>
#include <link.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace {

std::atomic<int> dumpCounter{0};

// On a failed compare-exchange, current is reloaded and the next digit recomputed, so concurrent
// callers get consecutive digits: 1, 2, ..., 9, 0, 1.
int nextDumpDigit()
{
    int current = dumpCounter.load();
    int next = 0;
    do {
        next = (current + 1) % 10;
    } while (!dumpCounter.compare_exchange_weak(current, next));
    return next;
}

constexpr size_t randomBytes = 8;

// Lower-case hexadecimal of `count` random bytes, appended at `at`. Uses
// only the getrandom system call, so the crash filter may call it too; when
// the kernel has no randomness to give, the time and process id stand in
// (the exclusive open still keeps an existing file from being replaced).
size_t appendRandomHex(char* buffer, size_t at, size_t capacity)
{
    unsigned char bytes[randomBytes] = {};
    // A short or failed call takes the fallback, which fills all eight bytes from the mix, lowest
    // byte first.
    if (syscall(SYS_getrandom, bytes, sizeof(bytes), GRND_NONBLOCK) != static_cast<long>(sizeof(bytes))) {
        unsigned long mix = static_cast<unsigned long>(time(nullptr)) * 2654435761ul ^ static_cast<unsigned long>(getpid());
        for (size_t i = 0; i < sizeof(bytes); ++i)
            bytes[i] = static_cast<unsigned char>(mix >> (8 * i));
    }
    const char* hex = "0123456789abcdef";
    for (unsigned char byte : bytes) {
        // Stops before a pair that would leave no room for the terminator; randomHex's 17-byte
        // buffer fits all 16 digits.
        if (at + 2 >= capacity)
            break;
        buffer[at++] = hex[byte >> 4];
        buffer[at++] = hex[byte & 0xf];
    }
    buffer[at] = '\0';
    return at;
}

std::string randomHex()
{
    char buffer[2 * randomBytes + 1];
    return std::string(buffer, appendRandomHex(buffer, 0, sizeof(buffer)));
}

// Dumps written and skipped: generous for a program that fails now and then,
// small next to a stream of bad input.
constexpr int defaultDumpsPerProcess = 100;
constexpr int defaultDumpsPerMinute = 10;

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
    // strftime returns 0 when the result does not fit, giving an empty string.
    size_t length = std::strftime(buffer, sizeof(buffer), format, &local);
    return std::string(buffer, length);
}

// "_ZN3foo3barEv+0x1c" inside a backtrace line becomes "foo::bar()+0x1c".
std::string demangleFrame(const std::string& frame)
{
    size_t open = frame.find('(');
    size_t plus = frame.find('+', open);
    // A frame without a symbol reads "module(+0x..)", so a '+' right after '(' keeps it unchanged;
    // searching from npos yields npos, which covers a missing '('.
    if (open == std::string::npos || plus == std::string::npos || plus == open + 1)
        return frame;
    std::string mangled = frame.substr(open + 1, plus - open - 1);
    int status = 0;
    std::unique_ptr<char, void (*)(void*)> demangled(
        abi::__cxa_demangle(mangled.c_str(), nullptr, nullptr, &status), std::free);
    // Unmangled names, such as C functions, make __cxa_demangle report a nonzero status, and the
    // frame stays as it was.
    if (status != 0 || !demangled)
        return frame;
    return frame.substr(0, open + 1) + demangled.get() + frame.substr(plus);
}

void writeStackTrace(std::ostream& out, const std::vector<void*>& frames)
{
    out << "Stack trace:\n";
    if (frames.empty())
        return;
    // backtrace_symbols returns one malloc'd block holding the pointers and their strings, so one
    // free releases it all; when it fails, every frame prints as "?".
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
    // The main program's entry has an empty name; the load address is printed in hex, then the
    // stream is set back to decimal.
    const char* name = (info->dlpi_name && *info->dlpi_name) ? info->dlpi_name : "[main program]";
    *out << "  0x" << std::hex << info->dlpi_addr << std::dec << " " << name << "\n";
    // Zero lets dl_iterate_phdr go on to the next module.
    return 0;
}

std::string dumpText(const DumpContext& context)
{
    std::ostringstream out;
    // The headings match those writeSignalSafeDump writes, so both kinds of dump read alike.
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
// Stays -1 until installCrashDumpFilter keeps a folder open; the handler then writes no dump.
int crashDumpFolderDescriptor = -1;
// Captured at installation because the handler cannot call localtime; every crash time is shifted
// by this fixed offset.
long crashUtcOffsetSeconds = 0;

// Async-signal-safe helpers for the crash filter.
size_t appendText(char* buffer, size_t at, size_t capacity, const char* text)
{
    // Copies while a byte remains for the terminator, so over-long text is cut and the buffer
    // always ends in '\0', provided at is below capacity.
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
    // Digits come out least significant first, are padded with zeros, then written in reverse: 7
    // with minDigits 2 gives "07", -5 gives "-05".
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

void writeText(int fd, const char* text)
{
    writeAll(fd, text, std::strlen(text));
}

// Civil date from days since 1970-01-01 (Howard Hinnant's algorithm).
void civilFromDays(long days, long& year, long& month, long& day)
{
    // Example: days 0 gives era 4, dayOfEra 135080, yearOfEra 369, dayOfYear 306 and mp 10, so day
    // 1, month 1 and year 369 + 1600 + 1 = 1970.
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
    // Rounds down before 1970 so secondOfDay stays in 0..86399; seconds 90061 gives days 1 and
    // secondOfDay 3661, written "1970-01-02-010101".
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
    // Same layout as makeDumpName, "<time>-<digit>-<16 hex digits>".
    at = appendSignalSafeTime(buffer, at, capacity);
    at = appendText(buffer, at, capacity, "-");
    at = appendNumber(buffer, at, capacity, nextDumpDigit(), 1);
    at = appendText(buffer, at, capacity, "-");
    return appendRandomHex(buffer, at, capacity);
}

void copyFileTo(const char* source, int fd)
{
    // Reads 4096-byte chunks until end of file or a read error; a source that cannot be opened
    // adds nothing.
    int in = open(source, O_RDONLY);
    if (in < 0)
        return;
    char chunk[4096];
    ssize_t got = 0;
    while ((got = read(in, chunk, sizeof(chunk))) > 0)
        writeAll(fd, chunk, static_cast<size_t>(got));
    close(in);
}

bool writeSignalSafeDump(int signal, int fd)
{
    if (fd < 0)
        return false;
    // All headings go into one fixed 256-byte line written at once; anything beyond it is cut.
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
    // Writes each frame straight to the descriptor, without the allocated array backtrace_symbols
    // returns.
    backtrace_symbols_fd(frames, count, fd);
    writeText(fd, "Loaded modules:\n");
    // The kernel's mapping list stands in for dl_iterate_phdr, which is not called here.
    copyFileTo("/proc/self/maps", fd);
    close(fd);
    // True for any given descriptor, whatever the writes returned; the descriptor is closed here.
    return true;
}

// The private folder the dumps go to: the dump folder (given) when it is (or
// can be made) private, else "tavin-<uid>" beside it. Null when neither is
// usable; then `refusal`, when given, says why.
std::unique_ptr<PrivateFolder> openDumpFolder(const std::string& dumpFolder, std::string* refusal = nullptr)
{
    auto preferred = std::make_unique<PrivateFolder>(dumpFolder);
    if (preferred->isOpen())
        return preferred;
    // The effective uid in the name gives each user a folder of their own beside the shared one.
    auto own = std::make_unique<PrivateFolder>(getTempFolder() + "/tavin-" + std::to_string(geteuid()));
    if (own->isOpen())
        return own;
    if (refusal)
        *refusal = "No private dump folder: " + preferred->path() + " is refused (" + preferred->refusal()
                   + "), and so is " + own->path() + " (" + own->refusal() + ")";
    return nullptr;
}

} // namespace

std::string getTempFolder()
{
    // TEMP wins over TMPDIR; a variable set to an empty string counts as unset.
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

std::string getPrivateDumpFolder()
{
    // Without the TEMP notice of getDumpFolder: the log and the diagnostic
    // files ask for this folder on every meshing run.
    std::unique_ptr<PrivateFolder> folder = openDumpFolder(getTempFolder() + "/tavin/");
    // Only the path survives: the folder's descriptor closes on return, so callers open files by
    // path.
    return folder ? folder->path() : std::string();
}

std::string makeDumpName()
{
    int digit = nextDumpDigit();
    // Gives "<YYYY-mm-dd-HHMMSS>-<digit>-<16 hex digits>"; the digit and random part keep names
    // apart within one second.
    return formatLocalTime("%Y-%m-%d-%H%M%S") + "-" + std::to_string(digit) + "-" + randomHex();
}

DumpBudget& processDumpBudget()
{
    // A function-local static is built once on first use, and C++11 makes that construction
    // thread-safe, so all callers share one budget.
    static DumpBudget budget(defaultDumpsPerProcess, defaultDumpsPerMinute);
    return budget;
}

std::vector<void*> captureStack()
{
    // At most 64 frames, captureStack's own included; the vector is cut to what backtrace filled.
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
    std::string refusal;
    // Opened afresh on each call, which also repeats getDumpFolder's TEMP notice when TEMP is
    // unset.
    std::unique_ptr<PrivateFolder> folder = openDumpFolder(getDumpFolder(), &refusal);
    if (!folder) {
        std::cerr << refusal << std::endl;
        return std::string();
    }
    std::string name = makeDumpName() + ".dmp";
    int fd = folder->createFile(name);
    // A name clash makes the exclusive create fail, and no other name is tried: the result is
    // empty.
    if (fd < 0)
        return std::string();
    std::string text = dumpText(*context);
    bool written = writeAll(fd, text.data(), text.size());
    // close is checked too, because a write error can first be reported when the file is closed.
    written = close(fd) == 0 && written;
    return written ? folder->path() + name : std::string();
}

void crashDumpFilter(int signal, siginfo_t*, void*)
{
    // Room for the folder path plus a name of about forty characters; only the name is opened,
    // relative to the kept descriptor, and the full path is only printed.
    char path[sizeof(crashDumpFolder) + 96];
    size_t nameStart = appendText(path, 0, sizeof(path), crashDumpFolder);
    size_t at = appendSignalSafeStem(path, nameStart, sizeof(path));
    appendText(path, at, sizeof(path), ".dmp");
    int fd = crashDumpFolderDescriptor < 0 ? -1
                                           : openat(crashDumpFolderDescriptor, path + nameStart,
                                                    O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (writeSignalSafeDump(signal, fd)) {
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
    // The signal is blocked while this handler runs, so the raised one stays pending and, with the
    // default action restored, ends the process once the handler returns.
    sigaction(signal, &fallback, nullptr);
    raise(signal);
}

void installCrashDumpFilter()
{
    std::unique_ptr<PrivateFolder> folder = openDumpFolder(getDumpFolder());
    // A repeated installation closes the previously kept descriptor before replacing it.
    if (crashDumpFolderDescriptor >= 0)
        close(crashDumpFolderDescriptor);
    // release keeps the descriptor open after the PrivateFolder is destroyed at the end of this
    // function.
    crashDumpFolderDescriptor = folder ? folder->release() : -1;
    // The array is static, hence zero-filled, and at most 4095 bytes are copied, so its last byte
    // stays '\0'; strncpy also zero-fills the rest, clearing a longer earlier path.
    std::strncpy(crashDumpFolder, folder ? folder->path().c_str() : "", sizeof(crashDumpFolder) - 1);
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    // tm_gmtoff is the local offset east of UTC in seconds.
    crashUtcOffsetSeconds = local.tm_gmtoff;
    void* warmUp[1];
    backtrace(warmUp, 1); // loads the unwinder now, not inside the handler

    struct sigaction action {};
    action.sa_sigaction = crashDumpFilter;
    // SA_SIGINFO selects the three-argument handler; the empty mask blocks no other signals during
    // it.
    action.sa_flags = SA_SIGINFO;
    sigemptyset(&action.sa_mask);
    for (int signal : {SIGSEGV, SIGABRT, SIGFPE, SIGBUS, SIGILL})
        sigaction(signal, &action, nullptr);
}
