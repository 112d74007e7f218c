#include "KernelStages.h"

#include "Detection.h"

#include <cstring>

namespace morvex {

std::size_t ByteMapStage::Process(const std::uint8_t* in, std::size_t n, std::uint8_t* out) {
    if (out != in) {
        std::memmove(out, in, n);
    }
    map_.Apply(out, n);
    return n;
}

std::size_t CopyStage::Process(const std::uint8_t* in, std::size_t n, std::uint8_t* out) {
    if (asciiOnly_ && !IsPlainAscii({in, n})) {
        throw NotPlainAscii{};
    }
    if (out != in) {
        std::memmove(out, in, n);
    }
    return n;
}

} // namespace morvex
