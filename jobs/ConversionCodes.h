#pragma once

#include "Stage.h"
#include "kernels/Encodings.h"

#include <memory>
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

// Which conversions a caller offers: the window's 39, or the command line's, in which
// every source converts into every other target (49 with today's encodings).
enum class PairSet { Window, CommandLine };

// The conversions in the order of their numbers: 1 to 39 for the window, and from 40
// on the command line's besides. Of the window's, 34 to 39 are exactly those into UTF-8.
std::span<const ConversionInfo> Conversions(PairSet pairs = PairSet::Window);

// The number of the conversion whose code is exactly `code`, or 0.
int FindConversionNumber(std::string_view code, PairSet pairs = PairSet::Window);
// The number of the conversion from `source` into `target`, or 0.
int FindConversionNumber(Encoding source, Encoding target, PairSet pairs = PairSet::Window);

// The conversion with this number, or nullptr.
const ConversionInfo* FindConversion(int number);

// The kernel that the conversion `number` selects, as a stage of the frame; none for
// any other number, 0 included.
// A dBASE `table` keeps the width of its records: into ASCII each byte becomes one.
std::unique_ptr<Stage> MakeKernelStage(int number, bool table = false);

// True for the conversions into UTF-8 (of the window's, 34 to 39).
bool ConvertsIntoUtf8(int number);

} // namespace morvex
