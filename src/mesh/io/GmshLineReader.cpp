/*
 * Tokenizes a Gmsh file line by line and reads the binary blocks between lines, turning every
 * missing, malformed or oversized value into an exception that names the file and line. nextLine
 * refills the current line and resets the cursor that the token readers advance. consumed tracks
 * the bytes read so far, and readCountLine and remainingBytes compare it against the file size to
 * bound counts before anything is reserved.
 */
#include "mesh/io/GmshLineReader.h"

#include "tavin_exception.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>

namespace {

bool isSpace(char c)
{
    // '\r' too: files written on Windows end their lines with "\r\n".
    return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f';
}

// Streams accept a leading '+'; std::from_chars does not.
const char* skipPlus(const char* first, const char* last)
{
    // Drops a '+' only when a character follows and it is not '-', so "+5" parses as 5 while "+"
    // and "+-5" stay as they are and fail.
    return (first != last && *first == '+' && first + 1 != last && first[1] != '-') ? first + 1 : first;
}

// Succeeds only when the whole token is a number: "12x", an empty token or a value out of the
// type's range fail.
template <typename Number>
bool parseWhole(std::string_view token, Number& value)
{
    const char* first = skipPlus(token.data(), token.data() + token.size());
    const char* last = token.data() + token.size();
    auto result = std::from_chars(first, last, value);
    return result.ec == std::errc() && result.ptr == last;
}

} // namespace

GmshLineReader::GmshLineReader(std::istream& in, std::string path, std::uint64_t fileSize)
    : in(in), path(std::move(path)), fileSize(fileSize)
{
}

bool GmshLineReader::nextLine()
{
    if (!std::getline(in, current))
        return false;
    ++number;
    // The +1 counts the newline getline removed; a last line without one overcounts by a byte.
    consumed += current.size() + 1;
    cursor = 0;
    return true;
}

bool GmshLineReader::startsWith(const char* text) const
{
    return current.rfind(text, 0) == 0;
}

void GmshLineReader::fail(const std::string& reason) const
{
    throw tavin_exception("Gmsh file " + path + ", line " + std::to_string(number) + ": " + reason);
}

std::string GmshLineReader::describe(const char* what, std::string_view token) const
{
    // An empty token means the line ran out, which reads as missing rather than malformed.
    if (token.empty())
        return std::string(what) + " missing";
    return "malformed " + std::string(what) + " '" + std::string(token) + "'";
}

std::string_view GmshLineReader::nextToken()
{
    while (cursor < current.size() && isSpace(current[cursor]))
        ++cursor;
    std::size_t start = cursor;
    while (cursor < current.size() && !isSpace(current[cursor]))
        ++cursor;
    return std::string_view(current).substr(start, cursor - start);
}

int GmshLineReader::readCountLine(const char* what, std::size_t minimumEntryBytes)
{
    if (!nextLine())
        fail(std::string("file ends before the ") + what + " count");
    std::string_view token = nextToken();
    long long count = 0;
    if (!parseWhole(token, count))
        fail(describe((std::string(what) + " count").c_str(), token));
    if (count < 0)
        fail("negative " + std::string(what) + " count " + std::string(token));
    // The last line of a file may lack its newline: one byte of grace.
    std::uint64_t rest = (fileSize > consumed ? fileSize - consumed : 0) + 1;
    // Example: fileSize 1000, consumed 200 and 8-byte entries allow at most 801 / 8 = 100 entries;
    // the int limit keeps the cast below from overflowing.
    if (static_cast<std::uint64_t>(count) > rest / minimumEntryBytes ||
        count > std::numeric_limits<int>::max())
        fail(std::string(what) + " count " + std::string(token) + " is larger than the rest of the file can hold");
    return static_cast<int>(count);
}

void GmshLineReader::nextEntry(const char* what, long index, long count)
{
    if (!nextLine() || startsWith("$")) {
        // A failed getline leaves the stream false, which tells a file end apart from a "$" line.
        std::string ended = in ? "section ends" : "file ends";
        fail(ended + " after " + std::to_string(index) + " of " + std::to_string(count) + " " + what + "s");
    }
}

template <typename Number>
Number GmshLineReader::readNumber(const char* what)
{
    std::string_view token = nextToken();
    Number value{};
    if (!parseWhole(token, value))
        fail(describe(what, token));
    return value;
}

int GmshLineReader::readInt(const char* what)
{
    return readNumber<int>(what);
}

double GmshLineReader::readDouble(const char* what)
{
    return readNumber<double>(what);
}

double GmshLineReader::readFiniteDouble(const char* what)
{
    std::string_view token = nextToken();
    double value = 0;
    if (!parseWhole(token, value))
        fail(describe(what, token));
    // from_chars accepts "inf" and "nan", so finiteness is checked separately.
    if (!std::isfinite(value))
        fail("non-finite " + std::string(what) + " '" + std::string(token) + "'");
    return value;
}

std::string GmshLineReader::restOfLine()
{
    std::size_t first = cursor;
    while (first < current.size() && isSpace(current[first]))
        ++first;
    std::size_t last = current.size();
    while (last > first && isSpace(current[last - 1]))
        --last;
    // Consumes the whole line, so later token reads return empty.
    cursor = current.size();
    return current.substr(first, last - first);
}

void GmshLineReader::readBytes(char* data, std::size_t size, std::size_t valueSize, const char* what)
{
    if (!in.read(data, static_cast<std::streamsize>(size)))
        fail(std::string("file ends inside the binary ") + what + " data");
    // Binary reads bypass nextLine, so their bytes are added to consumed here.
    consumed += size;
    if (!swapBytes)
        return;
    // Reverses each value's bytes in place; size is a multiple of valueSize, as readInts and
    // readDoubles pass it.
    for (std::size_t at = 0; at < size; at += valueSize)
        std::reverse(data + at, data + at + valueSize);
}

void GmshLineReader::readInts(std::int32_t* values, std::size_t count, const char* what)
{
    readBytes(reinterpret_cast<char*>(values), count * sizeof(std::int32_t), sizeof(std::int32_t), what);
}

void GmshLineReader::readDoubles(double* values, std::size_t count, const char* what)
{
    readBytes(reinterpret_cast<char*>(values), count * sizeof(double), sizeof(double), what);
}

std::string GmshLineReader::readToken(const char* what)
{
    std::string_view token = nextToken();
    if (token.empty())
        fail(std::string(what) + " missing");
    return std::string(token);
}

void GmshLineReader::skipToken(const char* what)
{
    if (nextToken().empty())
        fail(std::string(what) + " missing");
}
