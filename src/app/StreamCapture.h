#pragma once

#include <ostream>
#include <sstream>
#include <string>

// Collects what is written to a stream (std::cerr, say) while it lives and
// gives the stream its own buffer back at the end, also when the scope is
// left by an exception. For library calls that report on the standard
// streams where the command wants to say one line of its own.
class StreamCapture
{
public:
    explicit StreamCapture(std::ostream& stream) : stream(stream), previous(stream.rdbuf(captured.rdbuf())) {}
    ~StreamCapture() { stream.rdbuf(previous); }
    StreamCapture(const StreamCapture&) = delete;
    StreamCapture& operator=(const StreamCapture&) = delete;

    std::string text() const { return captured.str(); }

private:
    std::ostream& stream;
    std::ostringstream captured;
    std::streambuf* previous;
};
