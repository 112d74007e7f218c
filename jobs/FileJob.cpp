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
// holds; headers longer than the buffer are copied piece by piece. Reads straight
// on, so that standard input works as well as a file.
void CopyDbaseHeader(Conversion& conversion, const DbaseOptions& dbase) {
    std::uint8_t* buffer = conversion.BlockBuffer.data();
    const std::size_t capacity = conversion.BlockBuffer.size();
    std::size_t n = conversion.InputFile.Read(buffer, kHeaderLengthOffset + 2);
    const std::uint64_t headerLength =
        n == kHeaderLengthOffset + 2
            ? buffer[kHeaderLengthOffset] | buffer[kHeaderLengthOffset + 1] << 8
            : n;
    if (headerLength < n) { // a header shorter than the bytes read: the rest are records
        conversion.InputFile.Unread(buffer + headerLength, n - headerLength);
        n = static_cast<std::size_t>(headerLength);
    }
    for (std::uint64_t copied = 0;;) {
        // The first piece: what was read so far, and the rest of the header up to a
        // buffer's worth.
        const std::size_t want =
            static_cast<std::size_t>(std::min<std::uint64_t>(capacity, headerLength - copied));
        if (n < want) {
            n += conversion.InputFile.Read(buffer + n, want - n);
        }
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
        if (n < want || copied >= headerLength) {
            break;
        }
        n = 0;
    }
}

} // namespace

namespace {

// Runs the job from `source` into `output`, which its owner (a replacement, or the
// caller of a stream) gets back open whatever happens; the source is closed.
void RunInto(Conversion& conversion, File source, File& output, const DbaseOptions& dbase) {
    struct CloseJobFiles {
        Conversion& conversion;
        File& output;
        ~CloseJobFiles() {
            conversion.InputFile = File();
            output = std::move(conversion.OutputFile);
        }
    } closeJobFiles{conversion, output};
    conversion.InputFile = std::move(source);
    conversion.OutputFile = std::move(output);
    RunConversionJob(conversion, dbase);
    conversion.InputFile.Close();
}

} // namespace

WriteOutcome ConvertFile(Conversion& conversion, const std::string& source,
                         const std::string& target, const DbaseOptions& dbase) {
    conversion.SourceFileName = source;
    conversion.TargetFileName = target;
    if (source == target) {
        return WriteOutcome::TargetIsSource;
    }
    return ConvertFile(conversion, File::OpenRead(source), target, dbase);
}

WriteOutcome ConvertFile(Conversion& conversion, File input, const std::string& target,
                         const DbaseOptions& dbase) {
    conversion.SourceFileName = input.Name();
    conversion.TargetFileName = target;
    std::optional<Replacement> replacement = Replacement::Of(target, input);
    if (!replacement) {
        return WriteOutcome::TargetIsSource;
    }
    RunInto(conversion, std::move(input), replacement->Output(), dbase);
    replacement->Commit();
    return WriteOutcome::Written;
}

void ConvertToStream(Conversion& conversion, File source, File& output, const DbaseOptions& dbase) {
    conversion.SourceFileName = source.Name();
    conversion.TargetFileName = output.Name();
    RunInto(conversion, std::move(source), output, dbase);
}

InPlaceOutcome ConvertFileInPlace(Conversion& conversion, const std::string& file,
                                  const std::string& backup, const DbaseOptions& dbase) {
    return ConvertFileInPlace(conversion, File::OpenRead(file), backup, dbase);
}

InPlaceOutcome ConvertFileInPlace(Conversion& conversion, File input, const std::string& backup,
                                  const DbaseOptions& dbase) {
    conversion.SourceFileName = backup;
    conversion.TargetFileName = input.Name();
    Replacement replacement = Replacement::InPlaceOf(input);
    RunInto(conversion, std::move(input), replacement.Output(), dbase);
    return replacement.CommitKeepingBackup(backup) ? InPlaceOutcome::Converted
                                                   : InPlaceOutcome::BackupTaken;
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

bool BreaksDbaseTable(std::string_view target, int number) {
    return IsDbaseName(target) && ConvertsIntoUtf8(number);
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
    if (!conversion.DirectoryRun) { // a directory run finishes the display after its last file
        ShowStatus(conversion, "");
        view.SetFileGauge(100);
        view.RestoreTitle();
    }
}

} // namespace morvex
