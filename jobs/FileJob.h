#pragma once

#include "kernels/Conversion.h"
#include "kernels/LetterTables.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

// The frame around every conversion of one file into another: open both files,
// run the job (dBASE header, kernel, progress display), close both files.
namespace morvex {

inline constexpr std::string_view kSameNameMessage =
    " Cilovy soubor nesmi mit stejne jmeno jako zdrojovy!";

enum class OpenResult {
    Opened,
    // The two names are equal or denote the same file: nothing was opened or created.
    SameFile,
};

// Opens `source` for reading and creates (or empties) `target`. Throws FileError
// when either cannot be opened; refuses a target that is the source itself before
// anything is written.
OpenResult OpenJobFiles(Conversion& conversion, const std::string& source,
                        const std::string& target);
// The same with the first and second of the command-line parameters.
OpenResult OpenCommandLineFiles(Conversion& conversion, std::span<const std::string> parameters);

// How the header of a dBASE table (a target named *.DBF in any letter case) is
// written: the language driver byte to set at offset 29, if any, and whether the
// production-index flag at offset 28 is cleared.
struct DbaseOptions {
    std::optional<std::uint8_t> languageDriver;
    bool clearIndexFlag = false;
};

// The language driver byte for a target encoding: Windows 1250 0x57, Latin II 852
// 0x1F, Kamenický 0x20; none for the others.
std::optional<std::uint8_t> DbaseLanguageDriver(Encoding target);

void RunConversionJob(Conversion& conversion, const DbaseOptions& dbase);
void CloseJobFiles(Conversion& conversion);
// Closes both files after a failure, without reporting errors of its own.
void AbandonJobFiles(Conversion& conversion) noexcept;
void ShowStatus(Conversion& conversion, std::string_view text);

// True when the name's extension (from its last dot) is ".DBF" in any letter case.
bool IsDbaseName(std::string_view name);

} // namespace morvex
