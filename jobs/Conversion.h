#pragma once

#include "Progress.h"
#include "StreamFrame.h"
#include "Unconverted.h"

#include <cstdint>
#include <optional>

namespace morvex {

// What the conversions of a run share and report: the frame (with its buffers, kept
// from file to file), the counters, the view that shows the progress, and what the
// last job found. Owned by the window or the command-line program; one job runs at a
// time per object. What a job does is its Job (Job.h), handed to it.
struct Conversion {
    explicit Conversion(ProgressView& view) : View(view) {}

    StreamFrame Frame;
    ProgressCounter FileProgress;
    ProgressCounter TotalProgress;
    // Out of UTF-8: what the last job kept as it was, if anything.
    std::optional<Unconverted> Kept;
    // With an end of line asked for: the last job changed a line end.
    bool LineEndsChanged = false;
    ProgressView& View;
};

// Which gauges a block moves: the file's alone, or in a directory run the run's too.
enum class Gauges { File, FileAndTotal };

// The step after every block: advances the counters by the bytes written for it and
// shows the gauges and the title.
void ReportProgress(Conversion& conversion, std::int64_t written, Gauges gauges);

} // namespace morvex
