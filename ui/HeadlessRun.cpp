#include "HeadlessRun.h"

#include "WindowMessages.h"
#include "jobs/Dbase.h"
#include "jobs/Detection.h"
#include "jobs/FileJob.h"
#include "jobs/HtmlCharset.h"
#include "kernels/Encodings.h"
#include "tools/Tools.h"

#include <algorithm>
#include <cstdio>
#include <string_view>

namespace morvex {

namespace {

// A message box of the window, as a line of standard error; the window's texts break
// their lines with a carriage return.
void Tell(std::string_view text) {
    std::string line(text);
    std::replace(line.begin(), line.end(), '\r', '\n');
    std::fprintf(stderr, "morvex32: %s\n", line.c_str());
}

// What the window reports of a three-parameter run that a user would see in a box.
class ConsoleReports : public RunObserver {
public:
    explicit ConsoleReports(const std::string& helpPage) : helpPage_(helpPage) {}

    void Detected(const std::string& file, const Detection& detection) override {
        if (!detection.opened) {
            Tell(CannotOpenForDetectionMessage(file));
        } else if (!detection.choice) {
            Tell(kNoEncodingFoundMessage);
        }
    }
    void Refused(Refusal refusal, const std::string& /*file*/) override {
        switch (refusal) {
        case Refusal::BackupName:
            Tell(kSameNamesMessage);
            break;
        case Refusal::UndefinedPair:
            Tell(kUndefinedPairMessage);
            break;
        case Refusal::SameFile:
            Tell(kSameNameMessage);
            break;
        case Refusal::UnknownCode: // the window opens its help page on the codes
            Tell(std::string(kUnknownCodeHelpMessage) + helpPage_);
            break;
        case Refusal::DbaseIntoUtf8:
            Tell(kDbaseIntoUtf8Message);
            break;
        case Refusal::BadDbase:
            Tell(kBadDbaseMessage);
            break;
        case Refusal::DeclarationCut:
            Tell(kDeclarationCutMessage);
            break;
        case Refusal::NotConvertible: // the window converts without --strict
        case Refusal::Uncertain:      // the window takes detection's choice, however sure
        case Refusal::MixedInto8Bit:  // the window reads a mixed text as UTF-8
            break;
        }
    }
    void Failed(const FileError& error) override { failure_ = error.what(); }

    // A failure is shown when the run has ended, after what it reported on the way.
    void TellFailure() const {
        if (!failure_.empty()) {
            Tell(failure_);
        }
    }

private:
    const std::string& helpPage_;
    std::string failure_;
};

} // namespace

int RunWithoutScreen(const std::string& source, const std::string& target, const std::string& code,
                     const std::string& helpPage) {
    // The window runs the command line only for a source with something in it.
    if (FileSizeOf(source) <= 0) {
        std::fprintf(stderr, "morvex32: \"%s\" neexistuje, nelze jej číst nebo je prázdný.\n",
                     source.c_str());
        return 1;
    }
    SilentProgressView view;
    Conversion conversion(view);
    ConsoleReports reports(helpPage);
    // As the window starts: "zruš index" checked.
    const ThreeParameterOutcome outcome =
        RunThreeParameters(conversion, source, target, code, {.clearIndexFlag = true}, reports);
    reports.TellFailure();
    return ExitStatusOf(outcome);
}

int ExitStatusOf(ThreeParameterOutcome outcome) {
    switch (outcome) {
    case ThreeParameterOutcome::Converted:
    case ThreeParameterOutcome::Unchanged:
    case ThreeParameterOutcome::Binary: // passed over, as a run over files does
        return 0;
    case ThreeParameterOutcome::Failed:
        return 1;
    case ThreeParameterOutcome::UnknownCode:
    case ThreeParameterOutcome::SameFile:
    case ThreeParameterOutcome::DbaseIntoUtf8:
    case ThreeParameterOutcome::BadDbase:
    case ThreeParameterOutcome::DeclarationCut:
    case ThreeParameterOutcome::NotConvertible:
    case ThreeParameterOutcome::UndefinedPair:
    case ThreeParameterOutcome::Uncertain:
    case ThreeParameterOutcome::MixedInto8Bit:
        break;
    }
    return 2;
}

} // namespace morvex
