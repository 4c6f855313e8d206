#pragma once

// Plain binary writing and reading for the messages between meshing
// processes: values in this machine's byte order and layout, strings and
// blocks with a 64-bit length first. Both ends run the same build.

#include "tavin_exception.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <deque>
#include <string>
#include <type_traits>

// Where bytes go: a string, a pipe.
class ByteSink
{
public:
    virtual ~ByteSink() = default;
    virtual void write(const void* data, std::size_t size) = 0;

    template <typename T>
    void value(const T& v)
    {
        static_assert(std::is_trivially_copyable<T>::value, "only plain values are written as bytes");
        write(&v, sizeof v);
    }
    void text(const std::string& s)
    {
        value<std::uint64_t>(s.size());
        write(s.data(), s.size());
    }
};

// Appends to a string.
class StringSink : public ByteSink
{
public:
    explicit StringSink(std::string& target) : target(target) {}
    void write(const void* data, std::size_t size) override
    {
        target.append(static_cast<const char*>(data), size);
    }

private:
    std::string& target;
};

// Bytes received in blocks (the chunks a pipe delivered), in order.
using ByteBlocks = std::deque<std::string>;

// Reads what a ByteSink wrote, from blocks in memory that it owns. A block
// is freed as soon as everything in it was read, so that reading a large
// message into another structure holds little more than one of the two.
// Reading past the end throws tavin_exception "Truncated message: ...".
class ByteReader
{
public:
    explicit ByteReader(std::string block) { blocks.push_back(std::move(block)); count(); }
    explicit ByteReader(ByteBlocks received) : blocks(std::move(received)) { count(); }

    // The next n bytes, valid until the next read.
    const char* bytes(std::size_t n)
    {
        if (n > left)
            throw tavin_exception("Truncated message: " + std::to_string(n) + " bytes wanted, " + std::to_string(left)
                                  + " left");
        left -= n;
        dropReadBlocks();
        if (!blocks.empty() && blocks.front().size() - offset >= n) {
            const char* at = blocks.front().data() + offset;
            offset += n;
            return at;
        }
        // Straddles blocks: gathered.
        scratch.resize(n);
        std::size_t have = 0;
        while (have < n) {
            dropReadBlocks();
            const std::size_t take = std::min(n - have, blocks.front().size() - offset);
            std::memcpy(&scratch[have], blocks.front().data() + offset, take);
            have += take;
            offset += take;
        }
        return scratch.data();
    }
    template <typename T>
    T value()
    {
        static_assert(std::is_trivially_copyable<T>::value, "only plain values are read as bytes");
        T v;
        std::memcpy(static_cast<void*>(&v), bytes(sizeof v), sizeof v);
        return v;
    }
    std::string text()
    {
        const auto n = value<std::uint64_t>();
        if (n > left)
            throw tavin_exception("Truncated message: a text of " + std::to_string(n) + " bytes, " + std::to_string(left)
                                  + " left");
        const char* at = bytes(static_cast<std::size_t>(n));
        return std::string(at, static_cast<std::size_t>(n));
    }
    std::size_t remaining() const { return left; }

private:
    void count()
    {
        for (const auto& block : blocks)
            left += block.size();
    }
    void dropReadBlocks()
    {
        while (!blocks.empty() && offset >= blocks.front().size()) {
            blocks.pop_front();
            offset = 0;
        }
    }

    ByteBlocks blocks;
    std::size_t offset = 0;
    std::size_t left = 0;
    std::string scratch;
};
