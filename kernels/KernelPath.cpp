#include "KernelPath.h"

#include <cstdlib>

#if defined(__x86_64__) || defined(__i386__)
#include <cpuid.h>
#endif

namespace morvex {

namespace {

constexpr std::array<std::string_view, kKernelPaths.size()> kNames = {"scalar", "ssse3", "avx2",
                                                                      "avx512"};

#if defined(__x86_64__) || defined(__i386__)

// What the CPU has and the system saves across a task switch, read with CPUID
// directly: a few instructions at the first conversion instead of the compiler's
// probe of every feature at start-up (CPUID traps to the host under a hypervisor).
struct Features {
    bool ssse3 = false;
    bool avx2 = false;
    bool avx512 = false; // F, BW, VBMI, VBMI2 and BMI2
};

Features ReadFeatures() {
    Features has;
    unsigned eax = 0;
    unsigned ebx = 0;
    unsigned ecx = 0;
    unsigned edx = 0;
    const unsigned lastLeaf = __get_cpuid_max(0, nullptr);
    if (lastLeaf < 1) {
        return has;
    }
    __cpuid(1, eax, ebx, ecx, edx);
    has.ssse3 = (ecx & bit_SSSE3) != 0;
    // The system saves the vector registers only if it says so in XCR0.
    if (lastLeaf < 7 || (ecx & bit_OSXSAVE) == 0 || (ecx & bit_AVX) == 0) {
        return has;
    }
    unsigned xcrLow = 0;
    unsigned xcrHigh = 0;
    __asm__("xgetbv" : "=a"(xcrLow), "=d"(xcrHigh) : "c"(0));
    const bool ymm = (xcrLow & 0x06) == 0x06; // SSE and AVX state
    const bool zmm = (xcrLow & 0xE6) == 0xE6; // and the opmask and upper ZMM state
    __cpuid_count(7, 0, eax, ebx, ecx, edx);
    has.avx2 = ymm && (ebx & bit_AVX2) != 0;
    has.avx512 = zmm && (ebx & bit_AVX512F) != 0 && (ebx & bit_AVX512BW) != 0 &&
                 (ecx & bit_AVX512VBMI) != 0 && (ecx & bit_AVX512VBMI2) != 0 &&
                 (ebx & bit_BMI2) != 0;
    return has;
}

bool Probe(KernelPath path) {
    static const Features has = ReadFeatures();
    switch (path) {
    case KernelPath::Scalar:
        return true;
    case KernelPath::Ssse3:
        return has.ssse3;
    case KernelPath::Avx2:
        return has.avx2;
    case KernelPath::Avx512:
        return has.avx512;
    }
    return false;
}
#else
bool Probe(KernelPath path) {
    return path == KernelPath::Scalar;
}
#endif

KernelPath ChoosePath() {
    KernelPath widest = KernelPath::Scalar;
    for (KernelPath path : kKernelPaths) {
        if (KernelPathSupported(path)) {
            widest = path;
        }
    }
    const char* forced = std::getenv("MORVEX_KERNEL_PATH");
    if (forced == nullptr) {
        return widest;
    }
    // A path the CPU lacks gives the widest one below it that it has.
    std::optional<KernelPath> named = KernelPathNamed(forced);
    KernelPath chosen = KernelPath::Scalar;
    for (KernelPath path : kKernelPaths) {
        if (named && path <= *named && KernelPathSupported(path)) {
            chosen = path;
        }
    }
    return named ? chosen : widest;
}

} // namespace

std::string_view KernelPathName(KernelPath path) {
    return kNames[static_cast<std::size_t>(path)];
}

std::optional<KernelPath> KernelPathNamed(std::string_view name) {
    for (KernelPath path : kKernelPaths) {
        if (KernelPathName(path) == name) {
            return path;
        }
    }
    return std::nullopt;
}

bool KernelPathSupported(KernelPath path) {
    return Probe(path);
}

KernelPath ActiveKernelPath() {
    static const KernelPath active = ChoosePath();
    return active;
}

} // namespace morvex
