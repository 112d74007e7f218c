#pragma once

#include <array>
#include <optional>
#include <string_view>

// The instruction sets the kernels can run on, from the plainest to the widest.
namespace morvex {

enum class KernelPath {
    Scalar, // plain C++ (with SSE2, which every x86-64 has, where a kernel uses it)
    Ssse3,
    Avx2,
    Avx512, // AVX-512 F, BW, VBMI and VBMI2, with BMI2
};

inline constexpr std::array<KernelPath, 4> kKernelPaths = {KernelPath::Scalar, KernelPath::Ssse3,
                                                           KernelPath::Avx2, KernelPath::Avx512};

// "scalar", "ssse3", "avx2", "avx512": the names MORVEX_KERNEL_PATH takes.
std::string_view KernelPathName(KernelPath path);
std::optional<KernelPath> KernelPathNamed(std::string_view name);

// Whether this CPU runs the path: the program's one look at what the CPU has.
bool KernelPathSupported(KernelPath path);

// The path the kernels take: the widest this CPU has, or the one that the
// environment variable MORVEX_KERNEL_PATH names (for tests and benchmarks), held to
// what the CPU has. Read once.
KernelPath ActiveKernelPath();

} // namespace morvex
