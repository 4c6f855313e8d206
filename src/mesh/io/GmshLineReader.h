#pragma once

#include <cstdint>
#include <istream>
#include <string>
#include <string_view>

// Line-by-line reader for Gmsh text files that parses whitespace-separated
// tokens of the current line. It is strict on purpose: a mesh file comes from
// outside, so every value that is missing, malformed or out of range raises
// tavin_exception naming the file and the line, instead of leaving a default
// value behind or reading past the data.
class GmshLineReader
{
public:
    // fileSize bounds the counts a section may announce.
    GmshLineReader(std::istream& in, std::string path, std::uint64_t fileSize);

    // Reads the next line; false at the end of the file.
    bool nextLine();
    // True when the current line begins with the text.
    bool startsWith(const char* text) const;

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
    float readFloat(const char* what);
    double readDouble(const char* what);
    std::string readToken(const char* what);
    void skipToken(const char* what);

    // Raises tavin_exception "Gmsh file <path>, line <n>: <reason>".
    [[noreturn]] void fail(const std::string& reason) const;

private:
    template <typename Number>
    Number readNumber(const char* what);
    // The next token's text (empty at the end of the line); valid until the
    // next line is read.
    std::string_view nextToken();
    std::string describe(const char* what, std::string_view token) const;

    std::istream& in;
    std::string path;
    std::uint64_t fileSize;
    std::uint64_t consumed = 0;
    std::string current;
    std::size_t cursor = 0;
    long number = 0;
};
