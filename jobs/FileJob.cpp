#include "FileJob.h"

#include "ConversionCodes.h"

#include <algorithm>

namespace morvex {

namespace {

constexpr std::size_t kHeaderLengthOffset = 8;
constexpr std::size_t kIndexFlagOffset = 28;
constexpr std::size_t kLanguageDriverOffset = 29;

// Copies the header of a dBASE table unconverted, with its language driver byte
// and index flag set as asked, and leaves the input at the first record. A header
// length beyond the file, or a file too short to state one, copies what the file
// holds; headers longer than the buffer are copied piece by piece.
void CopyDbaseHeader(Conversion& conversion, const DbaseOptions& dbase) {
    std::uint8_t* buffer = conversion.BlockBuffer.data();
    const std::size_t capacity = conversion.BlockBuffer.size();
    std::size_t got = conversion.InputFile.Read(buffer, kHeaderLengthOffset + 2);
    std::uint64_t headerLength = got == kHeaderLengthOffset + 2
                                     ? buffer[kHeaderLengthOffset] | buffer[kHeaderLengthOffset + 1]
                                                                         << 8
                                     : got;
    conversion.InputFile.Seek(0);
    for (std::uint64_t copied = 0; copied < headerLength;) {
        std::size_t want =
            static_cast<std::size_t>(std::min<std::uint64_t>(capacity, headerLength - copied));
        std::size_t n = conversion.InputFile.Read(buffer, want);
        if (copied == 0) {
            if (dbase.languageDriver && n > kLanguageDriverOffset) {
                buffer[kLanguageDriverOffset] = *dbase.languageDriver;
            }
            if (dbase.clearIndexFlag && n > kIndexFlagOffset) {
                buffer[kIndexFlagOffset] = 0;
            }
        }
        conversion.OutputFile.Write(buffer, n);
        copied += n;
        if (n < want) {
            break;
        }
    }
}

} // namespace

OpenResult OpenJobFiles(Conversion& conversion, const std::string& source,
                        const std::string& target) {
    conversion.SourceFileName = source;
    conversion.TargetFileName = target;
    if (source == target) {
        return OpenResult::SameFile;
    }
    File input = File::OpenRead(source);
    try {
        conversion.OutputFile = File::CreateDistinctFrom(target, input);
    } catch (const SameFileError&) {
        return OpenResult::SameFile;
    }
    conversion.InputFile = std::move(input);
    return OpenResult::Opened;
}

OpenResult OpenCommandLineFiles(Conversion& conversion, std::span<const std::string> parameters) {
    return OpenJobFiles(conversion, parameters[0], parameters[1]);
}

std::optional<std::uint8_t> DbaseLanguageDriver(Encoding target) {
    switch (target) {
    case Encoding::W:
        return 0x57;
    case Encoding::L:
        return 0x1F;
    case Encoding::K:
        return 0x20;
    default:
        return std::nullopt;
    }
}

bool IsDbaseName(std::string_view name) {
    std::size_t dot = name.rfind('.');
    if (dot == std::string_view::npos) {
        return false;
    }
    std::string_view extension = name.substr(dot);
    constexpr std::string_view dbf = ".DBF";
    return std::equal(extension.begin(), extension.end(), dbf.begin(), dbf.end(),
                      [](char a, char b) { return (a >= 'a' && a <= 'z' ? a - 32 : a) == b; });
}

void ShowStatus(Conversion& conversion, std::string_view text) {
    conversion.View.ShowStatus(text);
}

void RunConversionJob(Conversion& conversion, const DbaseOptions& dbase) {
    ProgressView& view = conversion.View;
    conversion.FileProgress.done = 0;
    conversion.FileProgress.total = conversion.InputFile.Size();
    ShowStatus(conversion, "Pracuji, cekej...");
    view.SetFileGauge(0);
    if (IsDbaseName(conversion.TargetFileName)) {
        CopyDbaseHeader(conversion, dbase);
    }
    RunKernel(conversion);
    if (!view.TotalGaugeVisible()) {
        ShowStatus(conversion, "");
        view.SetFileGauge(100);
        view.RestoreTitle();
    }
}

void CloseJobFiles(Conversion& conversion) {
    conversion.InputFile.Close();
    conversion.OutputFile.Close();
}

void AbandonJobFiles(Conversion& conversion) noexcept {
    conversion.InputFile = File();
    conversion.OutputFile = File();
}

} // namespace morvex
