#pragma once

#include "FileJob.h"
#include "RunObserver.h"
#include "kernels/Conversion.h"

#include <string>
#include <string_view>

// Converting one file named by three parameters: source, target, conversion code.
// The window started with three parameters and `morvex SOURCE TARGET CODE` both run
// this.
namespace morvex {

// The conversion number of a code given in any letter case of its ASCII letters
// ("k8us" and "K8US" both give 18), or 0.
int ReadCommandLineConversion(std::string_view code);

// The dBASE rule of this run: the window's target group shows "WINDOWS 1250" and
// "zruš index" is checked at start, so a .DBF target gets 0x57 and a cleared index
// flag, whatever the code.
DbaseOptions CommandLineDbaseOptions();

enum class ThreeParameterOutcome {
    Converted,
    UnknownCode,   // refused: no file was touched
    SameFile,      // refused: the target is the source; no file was touched
    DbaseIntoUtf8, // refused: a dBASE table into UTF-8; no file was touched
    Failed,        // a file could not be read or written: reported to the observer, and
                   // the target is as it was
};

// Converts `source` into `target` with the conversion `code`. The target is either
// its old content or the complete new text, never anything between.
ThreeParameterOutcome RunThreeParameters(Conversion& conversion, const std::string& source,
                                         const std::string& target, std::string_view code,
                                         const DbaseOptions& dbase, RunObserver& observer);

} // namespace morvex
