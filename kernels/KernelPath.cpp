#include "KernelPath.h"

#include <cstdlib>

namespace morvex {

namespace {

constexpr std::array<std::string_view, kKernelPaths.size()> kNames = {"scalar", "ssse3", "avx2",
                                                                      "avx512"};

#if defined(__x86_64__) || defined(__i386__)
bool Probe(KernelPath path) {
    switch (path) {
    case KernelPath::Scalar:
        return true;
    case KernelPath::Ssse3:
        return __builtin_cpu_supports("ssse3");
    case KernelPath::Avx2:
        return __builtin_cpu_supports("avx2");
    case KernelPath::Avx512:
        return __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw") &&
               __builtin_cpu_supports("avx512vbmi") && __builtin_cpu_supports("avx512vbmi2") &&
               __builtin_cpu_supports("bmi2");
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
    static const std::array<bool, kKernelPaths.size()> supported = [] {
        std::array<bool, kKernelPaths.size()> all{};
        for (KernelPath p : kKernelPaths) {
            all[static_cast<std::size_t>(p)] = Probe(p);
        }
        return all;
    }();
    return supported[static_cast<std::size_t>(path)];
}

KernelPath ActiveKernelPath() {
    static const KernelPath active = ChoosePath();
    return active;
}

} // namespace morvex
