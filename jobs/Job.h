#pragma once

#include "Dbase.h"
#include "Declarations.h"
#include "kernels/Encodings.h"
#include "kernels/LineEnds.h"

#include <optional>

namespace morvex {

// How a job without a conversion (number 0) copies its source: not at all, as it
// is, or as it is while it is plain ASCII, a byte above 0x7F ending the job with
// NotPlainAscii (KernelStages.h).
enum class Copy { None, Unchanged, AsciiOnly };

// What the job of one file does, decided where its request is read and handed down
// whole: nothing of it is left over from the file before.
struct Job {
    // The conversion (ConversionCodes.h); 0 converts nothing, and `copy` says how the
    // source is copied then.
    int number = 0;
    Copy copy = Copy::None;
    // The source is UTF-8 put together with text of this 8-bit encoding: the job, into
    // UTF-8 by `number`, keeps the UTF-8 as it is and converts the rest.
    std::optional<Encoding> mixedRest{};
    // A dBASE table: its header is copied as `dbase` says and read, its records are
    // converted field by field where the kernel works in place, and its bytes 10 and 13
    // are data, never line ends.
    bool table = false;
    DbaseOptions dbase{};
    // Into UTF-8: the declarations of a document of this kind are rewritten.
    DeclaringKind declaring = DeclaringKind::None;
    // Out of UTF-8: a byte that does not decode into the target ends the job with
    // NotConvertible (KernelStages.h) instead of being kept.
    bool strict = false;
    // Every line end of a text becomes this one (--eol).
    std::optional<LineEnd> eol{};
    // One file of a directory run: the run's gauge moves too, and the run finishes the
    // display after its last file.
    bool inDirectoryRun = false;
};

} // namespace morvex
