// The rows of the SSSE3 and AVX2 paths on a CPU family without them.
#include "KernelSteps.h"

namespace morvex {

const KernelSteps kSsse3Steps = {};
const KernelSteps kAvx2Steps = {};

} // namespace morvex
