#pragma once

#include <cstdint>
#include <istream>
#include <string>
#include <string_view>

// Line-by-line reader for Gmsh files that parses whitespace-separated tokens
// of the current line, and reads the binary blocks of binary files between
// lines. It is strict on purpose: a mesh file comes from outside, so every
// value that is missing, malformed or out of range raises tavin_exception
// naming the file and the line, instead of leaving a default value behind or
// reading past the data.
class GmshLineReader
{
public:
    // fileSize bounds the counts a section may announce.
    GmshLineReader(std::istream& in, std::string path, std::uint64_t fileSize);

    // Reads the next line; false at the end of the file.
    bool nextLine();
    // True when the current line begins with the text.
    bool startsWith(const char* text) const;
    const std::string& line() const { return current; }

    // Reads the line that holds a section's count and returns the count.
    // Raises for a missing, malformed or negative count, and for a count whose
    // entries (at least minimumEntryBytes each) cannot fit in the rest of the
    // file, so that no count alone can cause a huge reservation.
    int readCountLine(const char* what, std::size_t minimumEntryBytes);
    // Reads the line of entry index (0-based) of count; raises when the file
    // ends or a "$" line begins before all entries were read.
    void nextEntry(const char* what, long index, long count);

    // Token parsers on the current line.
    int readInt(const char* what);
    double readDouble(const char* what);
    // A double that must be finite (a coordinate): "inf" or "nan" raise.
    double readFiniteDouble(const char* what);
    std::string readToken(const char* what);
    void skipToken(const char* what);
    // What is left of the current line, without its surrounding blanks.
    std::string restOfLine();

    // Binary blocks. The file's byte order is set once from its probe;
    // values are turned into the machine's order as they are read.
    void setSwappedByteOrder(bool swapped) { swapBytes = swapped; }
    // Reads count 4-byte integers; raises when the file ends first.
    void readInts(std::int32_t* values, std::size_t count, const char* what);
    void readDoubles(double* values, std::size_t count, const char* what);
    // Bytes not yet read, for bounding the counts of binary blocks.
    std::uint64_t remainingBytes() const { return fileSize > consumed ? fileSize - consumed : 0; }

    // Raises tavin_exception "Gmsh file <path>, line <n>: <reason>".
    [[noreturn]] void fail(const std::string& reason) const;

private:
    template <typename Number>
    Number readNumber(const char* what);
    // The next token's text (empty at the end of the line); valid until the
    // next line is read.
    std::string_view nextToken();
    std::string describe(const char* what, std::string_view token) const;
    void readBytes(char* data, std::size_t size, std::size_t valueSize, const char* what);

    std::istream& in;
    std::string path;
    std::uint64_t fileSize;
    std::uint64_t consumed = 0;
    std::string current;
    std::size_t cursor = 0;
    long number = 0;
    bool swapBytes = false;
};
