#include "KernelStages.h"

#include <cstring>

namespace morvex {

std::size_t ByteMapStage::Process(const std::uint8_t* in, std::size_t n, std::uint8_t* out) {
    if (out != in) {
        std::memmove(out, in, n);
    }
    map_.Apply(out, n);
    return n;
}

} // namespace morvex
