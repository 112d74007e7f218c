// The row of the AVX2 path on a CPU family without it.
#include "KernelSteps.h"

namespace morvex {

const KernelSteps kAvx2Steps = {};

} // namespace morvex
