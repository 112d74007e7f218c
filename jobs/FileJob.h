#pragma once

#include "kernels/Conversion.h"
#include "tools/Replacement.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// The frame around every conversion of one file into another: open the source,
// write the target beside its final name, run the job (dBASE header, kernel,
// progress display) and put the target in place. Every failure throws FileError
// and leaves the target as it was.
namespace morvex {

inline constexpr std::string_view kSameNameMessage =
    " Cilovy soubor nesmi mit stejne jmeno jako zdrojovy!";

inline constexpr std::string_view kDbaseIntoUtf8Message =
    "Tabulku dBASE (.DBF) nelze převést do UTF-8: její záznamy mají pevnou délku!";

// How the header of a dBASE table (a target named *.DBF in any letter case) is
// written: the language driver byte to set at offset 29, if any, and whether the
// production-index flag at offset 28 is cleared.
struct DbaseOptions {
    std::optional<std::uint8_t> languageDriver;
    bool clearIndexFlag = false;
};

// Converts `source` into `target` with conversion.ConversionNumber. The target is
// replaced whole or not at all; one that denotes the source, under any name, is
// refused before anything is written.
WriteOutcome ConvertFile(Conversion& conversion, const std::string& source,
                         const std::string& target, const DbaseOptions& dbase);
// The same from a source already open (standard input, or a file looked at first).
WriteOutcome ConvertFile(Conversion& conversion, File source, const std::string& target,
                         const DbaseOptions& dbase);
// Converts `source` into `output`, a stream that is written as it goes (standard
// output); `output` stays open.
void ConvertToStream(Conversion& conversion, File source, File& output, const DbaseOptions& dbase);

enum class InPlaceOutcome {
    Converted,
    BackupTaken, // a file of the backup name exists: nothing was changed
};

// Converts `file` into a new file of the same name, owner, group and mode; the
// original stays, byte for byte, as `backup`. Until the end `file` holds the
// original, and after a failure the folder holds what it held before.
InPlaceOutcome ConvertFileInPlace(Conversion& conversion, const std::string& file,
                                  const std::string& backup, const DbaseOptions& dbase);
// The same for the file already open as `file`.
InPlaceOutcome ConvertFileInPlace(Conversion& conversion, File file, const std::string& backup,
                                  const DbaseOptions& dbase);

// The job on the files already open as conversion.InputFile and OutputFile.
void RunConversionJob(Conversion& conversion, const DbaseOptions& dbase);
void ShowStatus(Conversion& conversion, std::string_view text);

// True when the name's extension (from its last dot) is ".DBF" in any letter case.
bool IsDbaseName(std::string_view name);

// True when writing `target` with the conversion `number` would break a dBASE table:
// its records have a fixed width, and UTF-8 makes letters longer.
bool BreaksDbaseTable(std::string_view target, int number);

} // namespace morvex
