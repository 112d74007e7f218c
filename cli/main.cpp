// morvex: the command-line converter for scripts and servers.

#include "TerminalProgress.h"
#include "Version.h"
#include "jobs/ConversionCodes.h"
#include "jobs/Detection.h"
#include "jobs/InPlaceRun.h"
#include "jobs/LineEndJob.h"
#include "jobs/ThreeParameterRun.h"
#include "tools/Temporaries.h"

#include <algorithm>
#include <cerrno>
#include <clocale>
#include <cstdio>
#include <cstring>
#include <memory>
#include <span>
#include <stdio_ext.h>
#include <string>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

using namespace morvex;

constexpr int kSuccess = 0;
constexpr int kFileFailure = 1;
constexpr int kRefused = 2;

constexpr std::string_view kLineEndSameName = "Zdrojový a cílový soubor nemohou mít stejné jméno!";

// The characters of a UTF-8 text (code points, not bytes).
std::size_t CharacterCount(std::string_view text) {
    std::size_t characters = 0;
    for (char c : text) {
        characters += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    }
    return characters;
}

// The encodings as morvex lists them: those that can be a source, then the targets
// alone.
std::vector<const EncodingInfo*> SourcesFirst() {
    std::vector<const EncodingInfo*> encodings;
    for (const bool sources : {true, false}) {
        for (const EncodingInfo& info : kEncodings) {
            if (IsSource(info) == sources) {
                encodings.push_back(&info);
            }
        }
    }
    return encodings;
}

// "AW, AL, ...": the codes that detect their source, one per target.
std::string DetectingCodes() {
    std::string codes;
    for (const EncodingInfo* target : SourcesFirst()) {
        codes += (codes.empty() ? "A" : ", A") + std::string(target->letter);
    }
    return codes;
}

// The encodings' letters and names, the sources first, wrapped into lines of at most
// 80 characters after `first` characters already on the first line.
std::string EncodingLetters(std::size_t first) {
    std::vector<std::string> words;
    for (const EncodingInfo* info : SourcesFirst()) {
        words.push_back(std::string(info->letter) + " " + std::string(info->name) +
                        (IsSource(*info) ? "," : " (jen cíl)."));
    }
    std::string text;
    std::size_t column = first;
    for (const std::string& word : words) {
        const std::size_t length = CharacterCount(word);
        if (column + 1 + length > 80) {
            text += "\n";
            column = 0;
        } else if (column > 0) {
            text += " ";
            ++column;
        }
        text += word;
        column += length;
    }
    return text;
}

void PrintUsage(std::FILE* stream) {
    constexpr std::string_view codes = "velikosti písmen (například WU, iw, K8US):";
    std::fprintf(
        stream,
        "Použití:\n"
        "  morvex [VOLBY] ZDROJ CÍL KÓD        převede ZDROJ do nového souboru CÍL;\n"
        "                                      - je standardní vstup nebo výstup\n"
        "  morvex -i [VOLBY] KÓD SOUBOR...     převede soubory na místě, původní obsah\n"
        "                                      zůstane v záložním souboru JMÉNO.bak\n"
        "  morvex -i [VOLBY] KÓD SLOŽKA        převede na místě všechny soubory složky\n"
        "  morvex -i [VOLBY] KÓD 'SLOŽKA/*.txt'  ... soubory složky, které odpovídají masce\n"
        "  morvex --linux-win ZDROJ [CÍL]      konce řádků LF na CR LF\n"
        "  morvex --win-linux ZDROJ [CÍL]      konce řádků CR LF na LF\n"
        "  morvex --detect [--code] SOUBOR...  zjistí kódování souborů (--code: jen písmeno)\n"
        "  morvex --list [--code]              vypíše kódy převodů (--code: jen kódy)\n"
        "  morvex --help | --version\n"
        "\n"
        "Volby:\n"
        "  -i, --in-place   převod na místě se zálohou .bak\n"
        "  --no-charset     nedeklarovat UTF-8 ve stránkách (.html, .htm, .php...)\n"
        "                   převedených na místě do UTF-8\n"
        "  --keep-index     v tabulkách dBASE převedených na místě ponechat příznak indexu\n"
        "  --               konec voleb (další slovo je jméno, i když začíná -)\n"
        "\n"
        "KÓD je písmeno zdrojového kódování následované písmenem cílového, v libovolné\n"
        "%.*s%s\n"
        "Zdroj A zjistí kódování každého souboru autodetekcí (%s).\n"
        "Cíl s příponou .DBF je tabulka dBASE: její hlavička se zkopíruje nepřevedená.\n"
        "Bez CÍL převod konců řádků zapíše soubor se jménem zdroje doplněným o \"_\".\n"
        "\n"
        "Návratový kód: 0 hotovo, 1 soubor nelze číst nebo zapsat, 2 odmítnuto\n"
        "(neznámý kód, cíl je zdrojem, chybné parametry).\n",
        static_cast<int>(codes.size()), codes.data(),
        EncodingLetters(CharacterCount(codes)).c_str(), DetectingCodes().c_str());
}

// Pads `text` with blanks to `width` characters (UTF-8 code points, not bytes).
std::string PadRight(std::string_view text, std::size_t width) {
    const std::size_t characters = CharacterCount(text);
    std::string padded(text);
    if (characters < width) {
        padded.append(width - characters, ' ');
    }
    return padded;
}

// The codes alone, one a line, for completion and scripts: the 49 and the A codes.
void PrintCodes() {
    for (const ConversionInfo& info : Conversions(PairSet::CommandLine)) {
        std::printf("%.*s\n", static_cast<int>(info.code.size()), info.code.data());
    }
    for (const EncodingInfo* target : SourcesFirst()) {
        std::printf("A%.*s\n", static_cast<int>(target->letter.size()), target->letter.data());
    }
}

void PrintConversions() {
    const std::size_t window = Conversions(PairSet::Window).size();
    for (const ConversionInfo& info : Conversions(PairSet::CommandLine)) {
        std::printf("%2d %c %s  %s -> %s\n", info.number,
                    static_cast<std::size_t>(info.number) <= window ? '*' : ' ',
                    PadRight(info.code, 5).c_str(),
                    PadRight(Describe(info.source).caption, 22).c_str(),
                    std::string(Describe(info.target).caption).c_str());
    }
    std::printf("* také v okně morvex32. Zdroj A (%s) zjistí\n"
                "  kódování každého souboru autodetekcí.\n",
                DetectingCodes().c_str());
}

void PrintUnknownCode(std::string_view code) {
    std::string codes;
    for (const ConversionInfo& info : Conversions(PairSet::CommandLine)) {
        codes += codes.empty() ? "" : " ";
        codes += info.code;
    }
    std::fprintf(stderr,
                 "morvex: neznámý kód převodu \"%.*s\".\nPlatné kódy: %s\n"
                 "a A s cílem (AU, AW, ...). Kódování jednotlivých převodů vypíše "
                 "morvex --list.\n",
                 static_cast<int>(code.size()), code.data(), codes.c_str());
}

void PrintFileError(const FileError& error) {
    std::fprintf(stderr, "morvex: %s\n", error.what());
}

void PrintAboutFile(const std::string& file, std::string_view text) {
    std::fprintf(stderr, "morvex: \"%s\": %.*s\n", file.c_str(), static_cast<int>(text.size()),
                 text.data());
}

// Tells on standard error what a run does not convert, and why.
class ConsoleObserver : public RunObserver {
public:
    ConsoleObserver() = default;
    // A run into `target`: a file detected in it already is told so.
    explicit ConsoleObserver(std::optional<Encoding> target) : target_(target) {}

    void Detected(const std::string& /*file*/, const Detection& detection) override {
        detected_ = detection.choice;
        undetected_ = !detection.choice;
        binary_ = detection.binary;
    }
    void Refused(Refusal refusal, const std::string& file) override {
        switch (refusal) {
        case Refusal::BackupName:
            PrintAboutFile(file, "záložní soubor se nepřevádí");
            break;
        case Refusal::UndefinedPair:
            if (binary_) {
                PrintAboutFile(file, kBinaryFileMessage);
            } else if (undetected_) {
                PrintAboutFile(file, "kódování nenalezeno, soubor nepřeveden");
            } else if (detected_ && detected_ == target_) {
                PrintAboutFile(file, "už je v kódování " + std::string(Describe(*target_).caption) +
                                         ", soubor nepřeveden");
            } else {
                PrintAboutFile(file, "tato kombinace není definována, soubor nepřeveden");
            }
            break;
        case Refusal::DbaseIntoUtf8:
            PrintAboutFile(file, kDbaseIntoUtf8Message);
            break;
        case Refusal::BadDbase:
            PrintAboutFile(file, kBadDbaseMessage);
            break;
        case Refusal::SameFile:
            std::fprintf(stderr, "%s\n", kSameNameMessage.data());
            break;
        case Refusal::UnknownCode:
            break; // told by the caller, which knows the code
        }
    }
    void Skipped(const std::string& file, Skip reason) override {
        switch (reason) {
        case Skip::Empty:
            PrintAboutFile(file, "prázdný soubor, nepřeveden");
            break;
        case Skip::BackupTaken:
            PrintAboutFile(file, "záložní soubor už existuje, soubor nepřeveden");
            break;
        case Skip::Binary:
            PrintAboutFile(file, kBinaryFileMessage);
            break;
        case Skip::NotRegular:
        case Skip::BackupFile:
            break; // a folder's subfolders, links and backups are passed over quietly
        }
    }
    void Failed(const FileError& error) override { PrintFileError(error); }

private:
    std::optional<Encoding> target_;
    std::optional<Encoding> detected_;
    bool undetected_ = false;
    bool binary_ = false;
};

// The progress bar on a terminal, or nothing.
class Progress {
public:
    explicit Progress(bool show) {
        if (show && ::isatty(STDERR_FILENO)) {
            view_ = std::make_unique<TerminalProgress>(stderr);
        } else {
            view_ = std::make_unique<SilentProgressView>();
        }
    }
    ProgressView& View() { return *view_; }

private:
    std::unique_ptr<ProgressView> view_;
};

// The parsed command line: options, then operands.
struct Arguments {
    bool inPlace = false;
    bool noCharset = false;
    bool keepIndex = false;
    bool detectCode = false;
    std::string command; // --linux-win, --win-linux, --detect, --list, --help, --version
    std::vector<std::string> operands;
    std::string unknownOption;
};

Arguments Parse(std::span<const std::string> words) {
    Arguments arguments;
    bool optionsEnded = false;
    for (const std::string& word : words) {
        if (optionsEnded || word == "-" || !word.starts_with('-')) {
            arguments.operands.push_back(word);
        } else if (word == "--") {
            optionsEnded = true;
        } else if (word == "-i" || word == "--in-place") {
            arguments.inPlace = true;
        } else if (word == "--no-charset") {
            arguments.noCharset = true;
        } else if (word == "--keep-index") {
            arguments.keepIndex = true;
        } else if (word == "--code") {
            arguments.detectCode = true;
        } else if (word == "-h") {
            arguments.command = "--help";
        } else if (arguments.command.empty() &&
                   (word == "--linux-win" || word == "--win-linux" || word == "--detect" ||
                    word == "--list" || word == "--help" || word == "--version")) {
            arguments.command = word;
        } else if (arguments.unknownOption.empty()) {
            arguments.unknownOption = word;
        }
    }
    return arguments;
}

int ConvertFile(const Arguments& arguments) {
    const std::vector<std::string>& parameters = arguments.operands;
    // A bar only for a file whose size is known: not while reading a stream.
    Progress progress(parameters[0] != "-");
    Conversion conversion(progress.View());
    ConsoleObserver observer;
    const ThreeParameterOptions options{.pairs = PairSet::CommandLine, .streams = true};
    switch (RunThreeParameters(conversion, parameters[0], parameters[1], parameters[2], options,
                               observer)) {
    case ThreeParameterOutcome::UnknownCode:
        PrintUnknownCode(parameters[2]);
        return kRefused;
    case ThreeParameterOutcome::SameFile:
    case ThreeParameterOutcome::DbaseIntoUtf8:
    case ThreeParameterOutcome::BadDbase:
    case ThreeParameterOutcome::UndefinedPair:
        return kRefused;
    case ThreeParameterOutcome::Failed:
        return kFileFailure;
    case ThreeParameterOutcome::Converted:
        break;
    }
    return kSuccess;
}

bool IsFolder(const std::string& name) {
    struct stat st {};
    return ::stat(name.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// Converts every file, folder and mask in place, in one process; a failure on one
// is told and the others go on.
int ConvertInPlace(const Arguments& arguments) {
    const std::string& code = arguments.operands[0];
    const std::optional<ConversionPair> pair = ReadConversionPair(code, PairSet::CommandLine);
    if (!pair) {
        PrintUnknownCode(code);
        return kRefused;
    }
    const RunRequest request{.source = pair->source,
                             .target = pair->target,
                             .detect = !pair->source,
                             .rewriteCharset = !arguments.noCharset,
                             .clearIndexFlag = !arguments.keepIndex,
                             .keepGoing = true,
                             .unreadableFails = true,
                             .pairs = PairSet::CommandLine};
    Progress progress(true);
    Conversion conversion(progress.View());
    ConsoleObserver observer(pair->target);
    // One runner for every name: the files of all of them are committed in batches.
    InPlaceRunner runner(conversion, request, observer);
    for (const std::string& name : std::span(arguments.operands).subspan(1)) {
        if (name.find_first_of("*?[") != std::string::npos) {
            runner.ConvertFolder(name);
        } else if (IsFolder(name)) {
            runner.ConvertFolder(name + (name.ends_with('/') ? "*" : "/*"));
        } else {
            runner.ConvertFile(name);
        }
        progress.View().ShowStatus(""); // a folder's bar leaves the line
    }
    RunOutcome total = runner.Finish();
    total.skipped += runner.RefusedFiles();
    std::fprintf(stderr, "morvex: převedeno %d, přeskočeno %d, selhalo %d\n", total.converted,
                 total.skipped, total.failed);
    return total.failed > 0 ? kFileFailure : kSuccess;
}

int ConvertLineEnds(std::string_view command, const std::vector<std::string>& names) {
    const std::string& source = names[0];
    std::string target = names.size() > 1 ? names[1] : DefaultLineEndTarget(source);
    const WriteOutcome outcome =
        command == "--linux-win" ? LinuxToWinFile(source, target) : WinToLinuxFile(source, target);
    if (outcome == WriteOutcome::TargetIsSource) {
        std::fprintf(stderr, "%s\n", kLineEndSameName.data());
        return kRefused;
    }
    return kSuccess;
}

// Prints, for each file, the encoding that detection chooses and its counts, or with
// `codeOnly` just its letter ("-" for none). Succeeds when every file got a choice.
int DetectEncodings(std::span<const std::string> files, bool codeOnly) {
    bool allFound = true;
    for (const std::string& file : files) {
        Detection detection = DetectFileEncoding(file);
        allFound = allFound && detection.choice.has_value();
        if (codeOnly) {
            std::puts(detection.choice ? std::string(Describe(*detection.choice).letter).c_str()
                                       : "-");
            continue;
        }
        if (!detection.opened) {
            std::string message = CannotOpenForDetectionMessage(file);
            std::replace(message.begin(), message.end(), '\r', ' ');
            std::printf("%s: %s\n", file.c_str(), message.c_str());
            continue;
        }
        std::string_view found = detection.choice   ? Describe(*detection.choice).caption
                                 : detection.binary ? "binární soubor"
                                                    : "kódování nenalezeno";
        std::printf("%s: %.*s; %s\n", file.c_str(), static_cast<int>(found.size()), found.data(),
                    detection.status.c_str());
    }
    return allFound ? kSuccess : kFileFailure;
}

int Run(const std::vector<std::string>& words) {
    const Arguments arguments = Parse(words);
    const std::vector<std::string>& operands = arguments.operands;
    const std::string& command = arguments.command;
    if (!arguments.unknownOption.empty()) {
        std::fprintf(stderr, "morvex: neznámá volba \"%s\"\n", arguments.unknownOption.c_str());
        PrintUsage(stderr);
        return kRefused;
    }
    if (command == "--help") {
        PrintUsage(stdout);
        return kSuccess;
    }
    if (command == "--version" && operands.empty()) {
        std::printf("morvex %s\n", MORVEX_VERSION);
        return kSuccess;
    }
    if (command == "--list" && operands.empty()) {
        arguments.detectCode ? PrintCodes() : PrintConversions();
        return kSuccess;
    }
    if ((command == "--linux-win" || command == "--win-linux") && arguments.inPlace) {
        // Not a conversion in place: it would write NAME_ beside each file.
        std::fprintf(stderr, "morvex: %s převádí do nového souboru, ne na místě (-i)\n",
                     command.c_str());
        return kRefused;
    }
    if ((command == "--linux-win" || command == "--win-linux") &&
        (operands.size() == 1 || operands.size() == 2)) {
        return ConvertLineEnds(command, operands);
    }
    if (command == "--detect" && !operands.empty()) {
        return DetectEncodings(operands, arguments.detectCode);
    }
    if (command.empty() && arguments.inPlace && operands.size() >= 2) {
        return ConvertInPlace(arguments);
    }
    if (command.empty() && !arguments.inPlace && operands.size() == 3) {
        return ConvertFile(arguments);
    }
    PrintUsage(stderr);
    return kRefused;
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
    // The system's reasons in the user's language; the program's own texts are Czech.
    std::setlocale(LC_ALL, "");
    std::setlocale(LC_NUMERIC, "C");
    morvex::CleanUpTemporariesOnSignals();
    int status = kFileFailure;
    try {
        status = Run({argv + 1, argv + argc});
    } catch (const morvex::FileError& error) {
        PrintFileError(error);
    }
    return CloseStandardOutput(status);
}
