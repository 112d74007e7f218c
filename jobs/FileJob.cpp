/*
 * Runs one conversion from an open input to an output, with three kinds of target: a replacement
 * committed here, a stream, and a replacement the caller commits. Each entry point first stores
 * the source and target names in the Conversion, because RunJob reads them there to tell a dBASE
 * table from other files. RunJob then builds the stages, passes them to the frame and leaves its
 * results (Kept, LineEndsChanged) in the same Conversion.
 */
#include "FileJob.h"

#include "Backup.h"
#include "ConversionCodes.h"
#include "HtmlCharset.h"
#include "KernelStages.h"

#include <memory>
#include <optional>
#include <vector>

namespace morvex {

namespace {

// Runs the job from `input` into `output`: shows it, copies a table's header, runs
// the kernel (and the charset stage of a page) through the frame. The input is
// closed at the end; the output stays open for its owner.
void RunJob(Conversion& conversion, File input, File& output, const DbaseOptions& dbase,
            DeclaringKind declaring) {
    ProgressView& view = conversion.View;
    conversion.FileProgress.done = 0;
    conversion.FileProgress.total = input.Size();
    ShowStatus(conversion, "Pracuji, cekej...");
    view.SetFileGauge(0);
    // A table copied unchanged is copied whole, its header too.
    const bool table = IsDbaseJob(conversion.SourceFileName, conversion.TargetFileName) &&
                       conversion.Copying == Copy::None;
    // The header step and the record stage get the same layout object; without a table there is
    // none.
    const auto layout = table ? std::make_shared<DbaseLayout>() : nullptr;
    const StreamFrame::HeadStep head = table ? DbaseHeaderStep(dbase, layout) : nullptr;
    // No conversion (number 0): the target holds a table's header alone, or nothing.
    std::unique_ptr<Stage> kernel =
        conversion.ConversionNumber == 0 && conversion.Copying != Copy::None
            ? std::make_unique<CopyStage>(conversion.Copying == Copy::AsciiOnly)
        : conversion.MixedRest
            ? std::make_unique<MixedIntoUtf8Stage>(*Describe(*conversion.MixedRest).codePage)
            : MakeKernelStage(conversion.ConversionNumber, table);
    // The kernel is tested first because it may be null, when nothing but a header is to be
    // written. One that does not work in place is left unwrapped.
    if (table && kernel && kernel->InPlace()) {
        kernel = DbaseRecordsStage(std::move(kernel), layout);
    }
    // Cleared so that a job without a UTF-8 decoder does not show what an earlier job kept.
    conversion.Kept.reset();
    // Null for any other kernel, and for none. The kernel still owns the stage, so this pointer
    // holds until the function ends.
    auto* decode = dynamic_cast<DecodeUtf8Stage*>(kernel.get());
    if (decode && conversion.Strict) {
        decode->MakeStrict();
    }
    // This stage and the next are declared outside the branches because `stages` holds bare
    // pointers, which must stay valid through Run.
    CharsetStage charset(declaring);
    std::optional<LineEndStage> lineEnds;
    std::vector<Stage*> stages;
    if (kernel) {
        stages.push_back(kernel.get());
        if (declaring != DeclaringKind::None && ConvertsIntoUtf8(conversion.ConversionNumber)) {
            stages.push_back(&charset);
        }
        // The records of a table have fixed widths, and no lines.
        if (conversion.Eol && !IsDbaseJob(conversion.SourceFileName, conversion.TargetFileName)) {
            // IsDbaseJob is asked again since `table` is false for a table copied unchanged, whose
            // records must keep their widths too.
            stages.push_back(&lineEnds.emplace(*conversion.Eol));
        }
    }
    conversion.Frame.Run(input, output, stages, head, [&conversion](std::int64_t written) {
        ReportProgress(conversion, written);
    });
    input.Close();
    // Read only after Run, when the decoder has seen the whole text.
    if (decode) {
        conversion.Kept = decode->Kept();
    }
    // False also when no line end stage was added.
    conversion.LineEndsChanged = lineEnds && lineEnds->Changed();
    if (!conversion.DirectoryRun) { // a directory run finishes the display after its last file
        ShowStatus(conversion, "");
        view.SetFileGauge(100);
        view.RestoreTitle();
    }
}

} // namespace

WriteOutcome ConvertFile(Conversion& conversion, const std::string& source,
                         const std::string& target, const DbaseOptions& dbase,
                         DeclaringKind declaring) {
    conversion.SourceFileName = source;
    conversion.TargetFileName = target;
    // Catches equal spelling before anything is opened; another name for the same file is caught
    // by the overload below, through Replacement::Of.
    if (source == target) {
        return WriteOutcome::TargetIsSource;
    }
    return ConvertFile(conversion, File::OpenRead(source), target, dbase, declaring);
}

WriteOutcome ConvertFile(Conversion& conversion, File input, const std::string& target,
                         const DbaseOptions& dbase, DeclaringKind declaring) {
    conversion.SourceFileName = input.Name();
    conversion.TargetFileName = target;
    // Needs the input still open and not yet moved from, so it comes before RunJob.
    std::optional<Replacement> replacement = Replacement::Of(target, input);
    if (!replacement) {
        return WriteOutcome::TargetIsSource;
    }
    RunJob(conversion, std::move(input), replacement->Output(), dbase, declaring);
    // Reached only when RunJob returns: an exception skips it, and the target is not replaced.
    replacement->Commit();
    return WriteOutcome::Written;
}

// Nothing is committed here, so what was written before a failure stays in the stream.
void ConvertToStream(Conversion& conversion, File source, File& output, const DbaseOptions& dbase,
                     DeclaringKind declaring) {
    conversion.SourceFileName = source.Name();
    conversion.TargetFileName = output.Name();
    RunJob(conversion, std::move(source), output, dbase, declaring);
}

Replacement ConvertBesideOriginal(Conversion& conversion, File input,
                                  std::shared_ptr<const Folder> folder, const std::string& name,
                                  const DbaseOptions& dbase, DeclaringKind declaring) {
    // The names look swapped, but the result takes over the input's name, while the original goes
    // by its backup name. Both are read before `input` and `folder` are moved away.
    conversion.TargetFileName = input.Name();
    conversion.SourceFileName = folder->PathOf(BackupName(name));
    Replacement replacement = Replacement::InPlaceOf(std::move(folder), name, input);
    RunJob(conversion, std::move(input), replacement.Output(), dbase, declaring);
    return replacement;
}

void ShowStatus(Conversion& conversion, std::string_view text) {
    conversion.View.ShowStatus(text);
}

} // namespace morvex
