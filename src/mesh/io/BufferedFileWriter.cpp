/*
 * Collects formatted numbers, text and raw bytes in one buffer and writes them to the file with
 * fwrite whenever the next piece would not fit, on close() and in the destructor. A failed write
 * only sets a flag. close() flushes, closes the file and throws when that flag or fclose reports
 * an error. The destructor flushes silently when close() was never reached.
 */
#include "mesh/io/BufferedFileWriter.h"

#include "tavin_exception.h"

#include <charconv>
#include <cstring>

namespace {
// 1 << 20 = 1048576 bytes.
constexpr std::size_t bufferSize = 1 << 20;
// Longest text a single number can take (the shortest form of a double,
// "-2.2250738585072014e-308" at most, or a 64-bit int).
constexpr std::size_t longestNumber = 32;
} // namespace

BufferedFileWriter::BufferedFileWriter(const std::string& path, const std::string& openFailure)
    : file(std::fopen(path.c_str(), "wb")), buffer(bufferSize, '\0')
{
    if (!file)
        throw tavin_exception(openFailure);
}

BufferedFileWriter::~BufferedFileWriter()
{
    // file is null once close() has released it, so nothing is flushed twice.
    if (file)
        flushBuffer();
}

bool BufferedFileWriter::flushBuffer()
{
    // used is reset even when the write fails, dropping those bytes; failed stays set, so close()
    // still throws.
    if (used > 0 && std::fwrite(buffer.data(), 1, used, file.get()) != used)
        failed = true;
    used = 0;
    return !failed;
}

void BufferedFileWriter::reserveRoom(std::size_t size)
{
    if (used + size > buffer.size())
        flushBuffer();
}

void BufferedFileWriter::writeRaw(const void* data, std::size_t size)
{
    // A piece larger than the whole buffer goes straight to the file, after the pending bytes, so
    // the order of output is kept.
    if (size > buffer.size()) {
        flushBuffer();
        if (std::fwrite(data, 1, size, file.get()) != size)
            failed = true;
        return;
    }
    reserveRoom(size);
    std::memcpy(buffer.data() + used, data, size);
    used += size;
}

BufferedFileWriter& BufferedFileWriter::operator<<(std::string_view text)
{
    writeRaw(text.data(), text.size());
    return *this;
}

BufferedFileWriter& BufferedFileWriter::operator<<(char c)
{
    reserveRoom(1);
    buffer[used++] = c;
    return *this;
}

template <typename Integer>
BufferedFileWriter& BufferedFileWriter::appendInteger(Integer value)
{
    // Reserves the full 32 bytes even when the number is shorter. For example, with used =
    // 1048570, 1048570 + 32 > 1048576 triggers a flush, so to_chars always has 32 free bytes and
    // its result needs no check.
    reserveRoom(longestNumber);
    char* begin = buffer.data() + used;
    auto result = std::to_chars(begin, begin + longestNumber, value);
    used += static_cast<std::size_t>(result.ptr - begin);
    return *this;
}

BufferedFileWriter& BufferedFileWriter::operator<<(int value) { return appendInteger(value); }
BufferedFileWriter& BufferedFileWriter::operator<<(long value) { return appendInteger(value); }
BufferedFileWriter& BufferedFileWriter::operator<<(long long value) { return appendInteger(value); }
BufferedFileWriter& BufferedFileWriter::operator<<(unsigned long value) { return appendInteger(value); }
BufferedFileWriter& BufferedFileWriter::operator<<(unsigned long long value) { return appendInteger(value); }

BufferedFileWriter& BufferedFileWriter::operator<<(double value)
{
    reserveRoom(longestNumber);
    char* begin = buffer.data() + used;
    // The shortest text that reads back as the same double (fixed or
    // exponential form, whichever is shorter).
    auto result = std::to_chars(begin, begin + longestNumber, value);
    // Advances only by the characters to_chars actually wrote.
    used += static_cast<std::size_t>(result.ptr - begin);
    return *this;
}

void BufferedFileWriter::close(const std::string& failureMessage)
{
    flushBuffer();
    // release() hands the FILE to fclose, so the deleter does not close it again and the
    // destructor sees null.
    bool closedCleanly = std::fclose(file.release()) == 0;
    if (failed || !closedCleanly)
        throw tavin_exception(failureMessage);
}
