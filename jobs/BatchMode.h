#pragma once

#include "FileJob.h"
#include "kernels/Conversion.h"

#include <span>
#include <string>
#include <string_view>

// Converting one file named by three parameters: source, target, conversion code.
namespace morvex {

// The conversion number of a code given in any letter case of its ASCII letters
// ("k8us" and "K8US" both give 18), or 0.
int ReadCommandLineConversion(std::string_view code);

// The dBASE rule of this mode: the window's target group shows "WINDOWS 1250" and
// "zruš index" is checked, so a .DBF target gets 0x57 and a cleared index flag.
DbaseOptions CommandLineDbaseOptions();

enum class BatchOutcome { Converted, UnknownCode, SameFile };

// Runs the whole job on the three parameters (source, target, code): an unknown
// code or a target that is the source touches no file. Throws FileError when a
// file cannot be opened, read or written.
BatchOutcome RunBatchJob(Conversion& conversion, std::span<const std::string> parameters);

} // namespace morvex
