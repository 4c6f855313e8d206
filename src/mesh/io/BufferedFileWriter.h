#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <string_view>

// Writes a file through one large buffer. Mesh files hold millions of
// numbers: formatting them with std::to_chars into a buffer is several times
// faster than iostreams. Integers are written in decimal, doubles in their
// shortest round-trip form (the fewest digits that read back as the same
// double: 0.1, 100000, 1e-05, 0.30000000000000004), so that coordinates
// survive a write and a read bit for bit.
class BufferedFileWriter
{
public:
    // Opens path for writing with truncation (binary mode: bytes go out as
    // given); throws tavin_exception(openFailure) when it cannot be created
    // (callers put the path in the message).
    BufferedFileWriter(const std::string& path, const std::string& openFailure);
    BufferedFileWriter(const BufferedFileWriter&) = delete;
    BufferedFileWriter& operator=(const BufferedFileWriter&) = delete;
    // Flushes what was written so far and closes the file. Write errors are
    // reported only by close(), which every writer calls on its success
    // path; writers write into a StagedOutput, so a failed export leaves
    // nothing at the target.
    ~BufferedFileWriter();

    BufferedFileWriter& operator<<(std::string_view text);
    BufferedFileWriter& operator<<(const char* text) { return *this << std::string_view(text); }
    BufferedFileWriter& operator<<(const std::string& text) { return *this << std::string_view(text); }
    BufferedFileWriter& operator<<(char c);
    BufferedFileWriter& operator<<(int value);
    BufferedFileWriter& operator<<(long value);
    BufferedFileWriter& operator<<(long long value);
    BufferedFileWriter& operator<<(unsigned long value);
    BufferedFileWriter& operator<<(unsigned long long value);
    BufferedFileWriter& operator<<(double value);

    // Appends the object representation of value (machine byte order).
    void writeRaw(const void* data, std::size_t size);
    void writeInt32(std::int32_t value) { writeRaw(&value, sizeof value); }
    void writeDouble(double value) { writeRaw(&value, sizeof value); }

    // Flushes and closes; throws tavin_exception(failureMessage) when any
    // part of the file could not be written (disk full, I/O error).
    void close(const std::string& failureMessage);

private:
    template <typename Integer>
    BufferedFileWriter& appendInteger(Integer value);
    void reserveRoom(std::size_t size);
    bool flushBuffer();

    struct FileCloser
    {
        void operator()(std::FILE* f) const { std::fclose(f); }
    };
    std::unique_ptr<std::FILE, FileCloser> file;
    std::string buffer;
    std::size_t used = 0;
    bool failed = false;
};
