#include "LineEndJob.h"

#include "KernelStages.h"
#include "StreamFrame.h"

#include <optional>

namespace morvex {

namespace {

WriteOutcome ConvertLineEnds(const std::string& source, const std::string& target, Stage& stage) {
    File input = File::OpenRead(source);
    std::optional<Replacement> replacement = Replacement::Of(target, input);
    if (!replacement) {
        return WriteOutcome::TargetIsSource;
    }
    Stage* const stages[] = {&stage};
    StreamFrame().Run(input, replacement->Output(), stages);
    input.Close();
    replacement->Commit();
    return WriteOutcome::Written;
}

} // namespace

std::string DefaultLineEndTarget(const std::string& source) {
    return source + "_";
}

WriteOutcome LinuxToWinFile(const std::string& source, const std::string& target) {
    LinuxToWinStage stage;
    return ConvertLineEnds(source, target, stage);
}

WriteOutcome WinToLinuxFile(const std::string& source, const std::string& target) {
    WinToLinuxStage stage;
    return ConvertLineEnds(source, target, stage);
}

} // namespace morvex
