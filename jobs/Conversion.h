#pragma once

#include "Progress.h"
#include "StreamFrame.h"
#include "Unconverted.h"
#include "kernels/LineEnds.h"

#include <cstdint>
#include <optional>
#include <string>

namespace morvex {

// The state of one conversion: its frame (with its buffers, kept from file to file),
// its counters, the names of its files, and the view that shows its progress. Owned
// by the window or the command-line program; one conversion runs at a time per object.
// How a job without a conversion (number 0) copies its source: not at all, as it
// is, or as it is while it is plain ASCII, a byte above 0x7F ending the job with
// NotPlainAscii (KernelStages.h).
enum class Copy { None, Unchanged, AsciiOnly };

struct Conversion {
    explicit Conversion(ProgressView& view) : View(view) {}

    StreamFrame Frame;
    ProgressCounter FileProgress;
    ProgressCounter TotalProgress;
    int ConversionNumber = 0;
    Copy Copying = Copy::None;
    // The source is UTF-8 put together with text of this 8-bit encoding: the job, into
    // UTF-8 by ConversionNumber, keeps the UTF-8 as it is and converts the rest.
    std::optional<Encoding> MixedRest;
    // Set while the conversion is one file of a directory run, whose total progress
    // it then also reports.
    bool DirectoryRun = false;
    std::string SourceFileName;
    std::string TargetFileName;
    // Out of UTF-8: a byte that does not decode into the target ends the job with
    // NotConvertible (KernelStages.h) instead of being kept.
    bool Strict = false;
    // Out of UTF-8: what the last job kept as it was, if anything.
    std::optional<Unconverted> Kept;
    // Every line end of a text becomes this one (--eol); a dBASE table keeps its bytes.
    std::optional<LineEnd> Eol;
    // With Eol: the last job changed a line end.
    bool LineEndsChanged = false;
    ProgressView& View;
};

// The step after every block: advances the counters by the bytes written for it and
// shows the gauges and the title.
void ReportProgress(Conversion& conversion, std::int64_t written);

} // namespace morvex
