#pragma once

#include "Conversion.h"
#include "Dbase.h"
#include "tools/Replacement.h"

#include <string>
#include <string_view>

// The job around every conversion of one file into another: open the source, write
// the target beside its final name, run the frame (dBASE header, kernel, the charset
// of a page, progress display) and put the target in place. Every failure throws
// FileError and leaves the target as it was.
namespace morvex {

inline constexpr std::string_view kSameNameMessage =
    " Cilovy soubor nesmi mit stejne jmeno jako zdrojovy!";

// Converts `source` into `target` with conversion.ConversionNumber. The target is
// replaced whole or not at all; one that denotes the source, under any name, is
// refused before anything is written.
WriteOutcome ConvertFile(Conversion& conversion, const std::string& source,
                         const std::string& target, const DbaseOptions& dbase);
// The same from a source already open (standard input, or a file looked at first).
WriteOutcome ConvertFile(Conversion& conversion, File input, const std::string& target,
                         const DbaseOptions& dbase);
// Converts `source` into `output`, a stream that is written as it goes (standard
// output); `output` stays open.
void ConvertToStream(Conversion& conversion, File source, File& output, const DbaseOptions& dbase);

enum class InPlaceOutcome {
    Converted,
    BackupTaken, // a file of the backup name exists: nothing was changed
};

// Converts the file open as `input` into a new file of the same name, owner, group
// and mode; the original stays, byte for byte, as `backup`. Until the end the name
// holds the original, and after a failure the folder holds what it held before. With
// `declareUtf8` the page's charset declaration is rewritten in the same pass.
InPlaceOutcome ConvertFileInPlace(Conversion& conversion, File input, const std::string& backup,
                                  const DbaseOptions& dbase, bool declareUtf8 = false);

void ShowStatus(Conversion& conversion, std::string_view text);

} // namespace morvex
