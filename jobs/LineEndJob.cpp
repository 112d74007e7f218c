/*
 * Runs a file through one line-end stage. The functions taking a target name open the source and
 * pass it to the stream overload, whose output is a replacement for the target.
 */
#include "LineEndJob.h"

#include "KernelStages.h"
#include "StreamFrame.h"

#include <memory>
#include <optional>

namespace morvex {

namespace {

std::unique_ptr<Stage> StageOf(LineEndCommand command) {
    if (command == LineEndCommand::LinuxToWin) {
        return std::make_unique<LinuxToWinStage>();
    }
    return std::make_unique<WinToLinuxStage>();
}

} // namespace

std::string DefaultLineEndTarget(const std::string& source) {
    return source + "_";
}

WriteOutcome ConvertLineEnds(LineEndCommand command, File input, const std::string& target) {
    // Compares the target with `input`, so it must come before the move below gives the file away.
    std::optional<Replacement> replacement = Replacement::Of(target, input);
    if (!replacement) {
        return WriteOutcome::TargetIsSource;
    }
    ConvertLineEnds(command, std::move(input), replacement->Output());
    // Reached only if neither the run nor closing the input threw; an exception leaves the
    // replacement uncommitted.
    replacement->Commit();
    return WriteOutcome::Written;
}

void ConvertLineEnds(LineEndCommand command, File input, File& output) {
    // Owns the stage, while the array holds a bare pointer, so it must outlive the run.
    const std::unique_ptr<Stage> stage = StageOf(command);
    Stage* const stages[] = {stage.get()};
    StreamFrame().Run(input, output, stages);
    input.Close();
}

WriteOutcome LinuxToWinFile(const std::string& source, const std::string& target) {
    return ConvertLineEnds(LineEndCommand::LinuxToWin, File::OpenRead(source), target);
}

WriteOutcome WinToLinuxFile(const std::string& source, const std::string& target) {
    return ConvertLineEnds(LineEndCommand::WinToLinux, File::OpenRead(source), target);
}

} // namespace morvex
