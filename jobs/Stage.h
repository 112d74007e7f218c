#pragma once

#include <cstddef>
#include <cstdint>

// One step of the streaming frame: turns a stream of bytes, given in spans of any
// size, into another. A stage may hold bytes back (the start of a UTF-8 sequence cut
// off by a span's end, the head of a page not yet whole) and writes them at Finish.
namespace morvex {

class Stage {
public:
    virtual ~Stage() = default;

    // The most bytes Process writes for `n` bytes of input; Finish writes at most
    // MostOutput(0).
    virtual std::size_t MostOutput(std::size_t n) const = 0;
    // True when the stage writes exactly its input's length, holds nothing back and
    // may write over its own input: the frame then converts a block where it lies.
    virtual bool InPlace() const { return false; }
    // Writes the output for in[0, n) at `out` (which may be `in` for a stage that
    // runs in place) and returns its length.
    virtual std::size_t Process(const std::uint8_t* in, std::size_t n, std::uint8_t* out) = 0;
    // The stream has ended: writes what is still held back and returns its length.
    virtual std::size_t Finish(std::uint8_t* /*out*/) { return 0; }
};

} // namespace morvex
