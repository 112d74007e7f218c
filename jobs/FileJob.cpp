#include "FileJob.h"

#include "ConversionCodes.h"
#include "HtmlCharset.h"
#include "KernelStages.h"

#include <memory>
#include <optional>
#include <vector>

namespace morvex {

namespace {

// The kernel of a job: a copy, the mixed text's own stage, or the conversion's.
std::unique_ptr<Stage> KernelOf(const Job& job) {
    if (job.number == 0 && job.copy != Copy::None) {
        return std::make_unique<CopyStage>(job.copy == Copy::AsciiOnly);
    }
    if (job.mixedRest) {
        return std::make_unique<MixedIntoUtf8Stage>(*Describe(*job.mixedRest).codePage);
    }
    // No conversion (number 0): the target holds a table's header alone, or nothing.
    return MakeKernelStage(job.number, job.table);
}

// Runs the job from `input` into `output`: shows it, copies a table's header, runs
// the kernel (and the charset stage of a page) through the frame. The input is
// closed at the end; the output stays open for its owner.
void RunJob(Conversion& conversion, const Job& job, File input, File& output) {
    ProgressView& view = conversion.View;
    conversion.FileProgress.done = 0;
    conversion.FileProgress.total = input.Size();
    ShowStatus(conversion, "Pracuji, cekej...");
    view.SetFileGauge(0);
    // A table copied unchanged is copied whole, its header too.
    const bool table = job.table && job.copy == Copy::None;
    const auto layout = table ? std::make_shared<DbaseLayout>() : nullptr;
    const StreamFrame::HeadStep head = table ? DbaseHeaderStep(job.dbase, layout) : nullptr;
    std::unique_ptr<Stage> kernel = KernelOf(job);
    if (table && kernel && kernel->InPlace()) {
        kernel = DbaseRecordsStage(std::move(kernel), layout);
    }
    conversion.Kept.reset();
    auto* decode = dynamic_cast<DecodeUtf8Stage*>(kernel.get());
    if (decode && job.strict) {
        decode->MakeStrict();
    }
    CharsetStage charset(job.declaring);
    std::optional<LineEndStage> lineEnds;
    std::vector<Stage*> stages;
    if (kernel) {
        stages.push_back(kernel.get());
        if (job.declaring != DeclaringKind::None && ConvertsIntoUtf8(job.number)) {
            stages.push_back(&charset);
        }
        // The records of a table have fixed widths, and no lines.
        if (job.eol && !job.table) {
            stages.push_back(&lineEnds.emplace(*job.eol));
        }
    }
    const Gauges gauges = job.inDirectoryRun ? Gauges::FileAndTotal : Gauges::File;
    conversion.Frame.Run(input, output, stages, head, [&conversion, gauges](std::int64_t written) {
        ReportProgress(conversion, written, gauges);
    });
    input.Close();
    if (decode) {
        conversion.Kept = decode->Kept();
    }
    conversion.LineEndsChanged = lineEnds && lineEnds->Changed();
    if (!job.inDirectoryRun) { // a directory run finishes the display after its last file
        ShowStatus(conversion, "");
        view.SetFileGauge(100);
        view.RestoreTitle();
    }
}

} // namespace

WriteOutcome ConvertFile(Conversion& conversion, const Job& job, const std::string& source,
                         const std::string& target) {
    if (source == target) {
        return WriteOutcome::TargetIsSource;
    }
    return ConvertFile(conversion, job, File::OpenRead(source), target);
}

WriteOutcome ConvertFile(Conversion& conversion, const Job& job, File input,
                         const std::string& target) {
    std::optional<Replacement> replacement = Replacement::Of(target, input);
    if (!replacement) {
        return WriteOutcome::TargetIsSource;
    }
    RunJob(conversion, job, std::move(input), replacement->Output());
    replacement->Commit();
    return WriteOutcome::Written;
}

void ConvertToStream(Conversion& conversion, const Job& job, File source, File& output) {
    RunJob(conversion, job, std::move(source), output);
}

Replacement ConvertBesideOriginal(Conversion& conversion, const Job& job, File input,
                                  std::shared_ptr<const Folder> folder, const std::string& name) {
    Replacement replacement = Replacement::InPlaceOf(std::move(folder), name, input);
    RunJob(conversion, job, std::move(input), replacement.Output());
    return replacement;
}

void ShowStatus(Conversion& conversion, std::string_view text) {
    conversion.View.ShowStatus(text);
}

} // namespace morvex
