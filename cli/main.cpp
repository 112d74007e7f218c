// morvex: the command-line converter for scripts and servers.

#include "Arguments.h"
#include "ConsoleObserver.h"
#include "Detect.h"
#include "Messages.h"
#include "Usage.h"
#include "Version.h"
#include "jobs/Detection.h"
#include "jobs/InPlaceRun.h"
#include "jobs/LineEndJob.h"
#include "jobs/ThreeParameterRun.h"
#include "tools/Temporaries.h"
#include "tools/Tools.h"

#include <cerrno>
#include <clocale>
#include <cstdio>
#include <cstring>
#include <new>
#include <span>
#include <stdio_ext.h>
#include <string>
#include <string_view>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>
#include <vector>

namespace {

using namespace morvex;
using namespace morvex::cli;

int ConvertFile(const Arguments& arguments) {
    const std::vector<Operand>& operands = arguments.operands;
    // A bar only for a file whose size is known: not while reading a stream.
    Progress progress(operands[0].word != "-" && arguments.verbosity != Verbosity::Quiet);
    Conversion conversion(progress.View());
    ConsoleObserver observer(arguments.verbosity);
    observer.SetNamed(true);
    const ThreeParameterOptions options{.pairs = PairSet::CommandLine,
                                        .streams = true,
                                        .rewriteCharset = !arguments.noCharset,
                                        .declaring = arguments.declaring,
                                        .eol = arguments.eol,
                                        .convertBinary = arguments.force,
                                        .strict = arguments.strict,
                                        .candidates = arguments.candidates,
                                        .minConfidence = arguments.minConfidence};
    // With --eol the code may be left out: the line ends alone change.
    const std::string code = operands.size() > 2 ? operands[2].word : "";
    switch (RunThreeParameters(conversion, operands[0].word, operands[1].word, code, options,
                               observer)) {
    case ThreeParameterOutcome::UnknownCode:
        PrintUnknownCode(code);
        return kRefused;
    case ThreeParameterOutcome::Binary:
        // A file is passed over; a stream would leave its reader with nothing.
        return operands[0].word == "-" ? kRefused : kSuccess;
    case ThreeParameterOutcome::SameFile:
    case ThreeParameterOutcome::DbaseIntoUtf8:
    case ThreeParameterOutcome::BadDbase:
    case ThreeParameterOutcome::DeclarationCut:
    case ThreeParameterOutcome::NotConvertible:
    case ThreeParameterOutcome::UndefinedPair:
    case ThreeParameterOutcome::Uncertain:
    case ThreeParameterOutcome::MixedInto8Bit:
        return kRefused;
    case ThreeParameterOutcome::Failed:
        return kFileFailure;
    case ThreeParameterOutcome::Converted:
        if (arguments.verbosity == Verbosity::Verbose) {
            PrintAboutFile(operands[1].word, "převeden");
        }
        break;
    case ThreeParameterOutcome::Unchanged:
        break;
    }
    return kSuccess;
}

// What `morvex -i` asks of the in-place run: detection for an "A" code, every name
// tried whatever fails, a file already in its target left as it is.
RunRequest InPlaceRequest(const Arguments& arguments, const std::optional<ConversionPair>& pair) {
    return {.source = pair ? pair->source : std::nullopt,
            .target = pair ? std::optional(pair->target) : std::nullopt,
            .detect = pair && !pair->source,
            .rewriteCharset = !arguments.noCharset,
            .clearIndexFlag = !arguments.keepIndex,
            .keepGoing = true,
            .unreadableFails = true,
            .pairs = PairSet::CommandLine,
            .passThrough = true,
            .backup = arguments.backup,
            .recursive = arguments.recursive,
            .keepTimes = arguments.keepDate,
            .eol = arguments.eol,
            .strict = arguments.strict,
            .forceNamed = arguments.force,
            .candidates = arguments.candidates,
            .minConfidence = arguments.minConfidence};
}

// Converts every file, folder and mask in place, in one process; a failure on one
// is told and the others go on. A name that exists is taken as it is; only one that
// does not, and holds a wildcard, is a mask.
int ConvertInPlace(const Arguments& arguments) {
    const std::string& code = arguments.operands[0].word;
    const std::optional<ConversionPair> pair = ReadConversionPair(code, PairSet::CommandLine);
    // With --eol the code may be left out. A first word that reads as a code and names
    // a file too is refused rather than guessed at.
    if (arguments.eol && pair && PathExists(code)) {
        std::fprintf(stderr,
                     "morvex: \"%s\" je kód převodu i jméno souboru; soubor zadejte jako "
                     "./%s, kód před ním\n",
                     code.c_str(), code.c_str());
        return kRefused;
    }
    if (!pair && !arguments.eol) {
        PrintUnknownCode(code);
        return kRefused;
    }
    const std::size_t firstFile = pair ? 1 : 0;
    const RunRequest request = InPlaceRequest(arguments, pair);
    Progress progress(arguments.verbosity != Verbosity::Quiet);
    Conversion conversion(progress.View());
    ConsoleObserver observer(arguments.verbosity);
    observer.SetLineEnds(arguments.eol, !pair);
    // One runner for every name: the files of all of them are committed in batches.
    InPlaceRunner runner(conversion, request, observer);
    int unmatched = 0;
    for (const Operand& operand : std::span(arguments.operands).subspan(firstFile)) {
        const std::string& name = operand.word;
        struct stat st {};
        const bool exists = ::lstat(name.c_str(), &st) == 0;
        observer.SetNamed(true);
        if (exists && ::stat(name.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) {
            observer.SetNamed(false);
            runner.ConvertFolder(name, "*");
        } else if (!exists && !operand.literal && name.find_first_of("*?[") != std::string::npos) {
            observer.SetNamed(false);
            // A folder that cannot be opened is told as a failure already.
            if (runner.ConvertFolder(name) == std::optional<std::size_t>(0)) {
                std::fprintf(stderr, "morvex: \"%s\": žádný soubor neodpovídá masce\n",
                             name.c_str());
                ++unmatched;
            }
        } else {
            runner.ConvertFile(name);
        }
        progress.View().ShowStatus(""); // a folder's bar leaves the line
    }
    RunOutcome total = runner.Finish();
    total.failed += unmatched;
    if (arguments.verbosity != Verbosity::Quiet) {
        std::fprintf(stderr,
                     "morvex: převedeno %d, beze změny %d, přeskočeno %d, odmítnuto %d, "
                     "selhalo %d\n",
                     total.converted, total.unchanged, total.skipped, total.refused, total.failed);
    }
    if (total.failed > 0 || total.foldersFailed > 0) {
        return kFileFailure;
    }
    return total.refused > 0 || total.refusal ? kRefused : kSuccess;
}

int ConvertLineEnds(std::string_view command, const std::vector<Operand>& names, bool force) {
    const std::string& source = names[0].word;
    // "-" is standard input and output; from standard input the output goes to standard
    // output unless a target is named.
    const bool fromStream = source == "-";
    std::string target = names.size() > 1 ? names[1].word
                         : fromStream     ? "-"
                                          : DefaultLineEndTarget(source);
    const bool toStream = target == "-";
    File input = fromStream ? File::Standard(STDIN_FILENO, source) : File::OpenRead(source);
    // A line end in a binary file is a byte like any other: changing it corrupts the
    // file. It is passed over, as dos2unix does, and nothing is written; a stream passed
    // over leaves its reader with nothing, a refusal.
    if (!force && LooksBinaryAhead(input)) {
        PrintAboutFile(source, kBinaryFileMessage);
        return fromStream ? kRefused : kSuccess;
    }
    const LineEndCommand kind =
        command == "--linux-win" ? LineEndCommand::LinuxToWin : LineEndCommand::WinToLinux;
    if (toStream) {
        File output = File::Standard(STDOUT_FILENO, target);
        ConvertLineEnds(kind, std::move(input), output);
        output.Close();
        return kSuccess;
    }
    if (ConvertLineEnds(kind, std::move(input), target) == WriteOutcome::TargetIsSource) {
        std::fprintf(stderr, "morvex: \"%s\": zdrojový a cílový soubor nemohou mít stejné jméno\n",
                     target.c_str());
        return kRefused;
    }
    return kSuccess;
}

int UsageError(const std::string& problem) {
    std::fprintf(stderr, "morvex: %s\nmorvex: Zkuste morvex --help\n", problem.c_str());
    return kRefused;
}

int Run(const std::vector<std::string>& words) {
    const Arguments arguments = Parse(words);
    const std::string& command = arguments.command;
    if (const std::string problem = Misfit(arguments); !problem.empty()) {
        return UsageError(problem);
    }
    if (command == "--help") {
        PrintUsage(stdout);
        return kSuccess;
    }
    if (command == "--version") {
        std::printf("morvex %s\n", MORVEX_VERSION);
        return kSuccess;
    }
    if (command == "--list") {
        arguments.detectCode ? PrintCodes() : PrintConversions();
        return kSuccess;
    }
    if (command == "--linux-win" || command == "--win-linux") {
        return ConvertLineEnds(command, arguments.operands, arguments.force);
    }
    if (command == "--detect") {
        return DetectEncodings(arguments);
    }
    if (arguments.inPlace) {
        return ConvertInPlace(arguments);
    }
    return ConvertFile(arguments);
}

// Standard output is written through a buffer: a full disk, a closed pipe or
// /dev/full shows only when it is flushed and closed. As coreutils do, a failure
// then is a message and a failing status; a standard output that was closed before
// the program started and got nothing is no failure.
int CloseStandardOutput(int status) {
    const bool pending = __fpending(stdout) > 0;
    const bool failedBefore = std::ferror(stdout) != 0;
    if (std::fclose(stdout) != 0 && (pending || failedBefore || errno != EBADF)) {
        std::fprintf(stderr, "morvex: chyba zápisu na standardní výstup: %s\n",
                     std::strerror(errno));
        return kFileFailure;
    }
    if (failedBefore) {
        std::fprintf(stderr, "morvex: chyba zápisu na standardní výstup\n");
        return kFileFailure;
    }
    return status;
}

} // namespace

int main(int argc, char** argv) {
    // The system's reasons in the user's language and its character set; the program's
    // own texts are Czech. Nothing else here depends on the locale, and each further
    // category costs files to open at every start.
    std::setlocale(LC_CTYPE, "");
    std::setlocale(LC_MESSAGES, "");
    morvex::CleanUpTemporariesOnSignals();
    morvex::RaiseDescriptorLimit();
    // Into a file or a pipe, the help and a list go out whole at the end, where a
    // failure to write them is told with its reason.
    static char outputBuffer[std::size_t{64} * 1024];
    if (!::isatty(STDOUT_FILENO)) {
        std::setvbuf(stdout, outputBuffer, _IOFBF, sizeof outputBuffer);
    }
    int status = kFileFailure;
    try {
        status = Run({argv + 1, argv + argc});
    } catch (const morvex::FileError& error) {
        PrintFileError(error);
    } catch (const std::bad_alloc&) {
        std::fprintf(stderr, "morvex: %s\n", std::strerror(ENOMEM));
    } catch (const std::system_error& error) {
        std::fprintf(stderr, "morvex: %s\n", error.what());
    }
    return CloseStandardOutput(status);
}
