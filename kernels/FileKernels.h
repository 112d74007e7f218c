#pragma once

#include "CodePages.h"
#include "Conversion.h"
#include "LetterTables.h"

#include <cstdint>

// The kernels that convert a whole file: from the current position of InputFile to
// its end, appending to OutputFile, reporting progress after every block. They leave
// both files open and throw FileError when a read or write fails.
namespace morvex {

void ConvertSingleByte(Conversion& conversion, const LetterTable& source,
                       const LetterTable& target);
void DecodeUtf8(Conversion& conversion, const CodePage& target);
// UTF-8 into ASCII: the 40 letters lose their accents, everything else is copied.
void DecodeUtf8ToAscii(Conversion& conversion, const LetterTable& ascii);
void EncodeUtf8(Conversion& conversion, const CodePage& source);

// The step after every block: advances the counters by the bytes written for it and
// shows the gauges and the title; then lets the window handle its messages.
void ReportProgress(Conversion& conversion, std::int64_t written);

} // namespace morvex
