#include "KernelSteps.h"

namespace morvex {

const KernelSteps& StepsOf(KernelPath path) {
    static constexpr KernelSteps kScalarSteps{};
    // One row per path, in the order of KernelPath.
    static const std::array<const KernelSteps*, kKernelPaths.size()> kRows = {
        &kScalarSteps, &kSsse3Steps, &kAvx2Steps, &kAvx512Steps};
    return *kRows[static_cast<std::size_t>(path)];
}

} // namespace morvex
