/*
 * Turns byte counts into a whole percentage, a gauge value and a title, in integer arithmetic.
 */
#include "Progress.h"

#include <algorithm>

namespace morvex {

std::int64_t RoundedPercent(std::int64_t done, std::int64_t total) {
    if (total == 0) {
        return 100;
    }
    // Counters stay far below 2^63 / 100, so the product cannot overflow.
    std::int64_t scaled = done * 100;
    std::int64_t quotient = scaled / total;
    std::int64_t twiceRemainder = 2 * (scaled % total);
    // Ties go to even: 1 of 8 gives 12 remainder 4 and stays 12, 3 of 8 gives 37 remainder 4 and
    // becomes 38.
    if (twiceRemainder > total || (twiceRemainder == total && quotient % 2 != 0)) {
        ++quotient;
    }
    return quotient;
}

int GaugeValue(std::int64_t percent) {
    return static_cast<int>(std::clamp<std::int64_t>(percent, 0, 100));
}

std::string ProgressTitle(int gaugeValue) {
    return std::to_string(gaugeValue) + "% převádění";
}

} // namespace morvex
