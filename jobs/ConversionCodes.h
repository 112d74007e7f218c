#pragma once

#include "kernels/Conversion.h"
#include "kernels/Encodings.h"

#include <span>
#include <string_view>

namespace morvex {

// One conversion: its number, its code (source letter then target letter) and its
// two encodings.
struct ConversionInfo {
    int number;
    std::string_view code;
    Encoding source;
    Encoding target;
};

// The 39 conversions in the order of their numbers. 34 to 39 are exactly the
// conversions into UTF-8.
std::span<const ConversionInfo> Conversions();

// The number of the conversion whose code is exactly `code`, or 0.
int FindConversionNumber(std::string_view code);
// The number of the conversion from `source` into `target`, or 0.
int FindConversionNumber(Encoding source, Encoding target);

// The conversion with this number, or nullptr.
const ConversionInfo* FindConversion(int number);

// Runs the kernel that conversion.ConversionNumber selects; nothing for any other
// number, 0 included.
void RunKernel(Conversion& conversion);

// True for the conversions into UTF-8 (34 to 39).
bool ConvertsIntoUtf8(int number);

} // namespace morvex
