// morvex: the command-line converter for scripts and servers.

#include "TerminalProgress.h"
#include "jobs/ConversionCodes.h"
#include "jobs/Detection.h"
#include "jobs/ThreeParameterRun.h"
#include "tools/LineEnds.h"
#include "tools/Temporaries.h"

#include <algorithm>
#include <cstdio>
#include <span>
#include <string>
#include <string_view>
#include <unistd.h>
#include <vector>

namespace {

using namespace morvex;

constexpr int kSuccess = 0;
constexpr int kFileFailure = 1;
constexpr int kRefused = 2;

constexpr std::string_view kLineEndSameName = "Zdrojový a cílový soubor nemohou mít stejné jméno!";

void PrintUsage(std::FILE* stream) {
    std::fputs("Použití:\n"
               "  morvex ZDROJ CÍL KÓD           převede soubor ZDROJ do nového souboru CÍL\n"
               "  morvex --linux-win ZDROJ [CÍL]  konce řádků LF na CR LF\n"
               "  morvex --win-linux ZDROJ [CÍL]  konce řádků CR LF na LF\n"
               "  morvex --detect SOUBOR...       zjistí kódování souborů\n"
               "  morvex --list                   vypíše kódy převodů\n"
               "  morvex --help | --version\n"
               "\n"
               "KÓD je písmeno zdrojového kódování následované písmenem cílového, v libovolné\n"
               "velikosti písmen (například WU, iw, K8US): W Windows 1250, L Latin II 852,\n"
               "I ISO 8859-2, K Kamenický, K8 KOI8-CS (jen zdroj), M Mac, U UTF-8,\n"
               "US ASCII bez diakritiky (jen cíl). Cíl s příponou .DBF je tabulka dBASE:\n"
               "její hlavička se zkopíruje nepřevedená. Bez CÍL převod konců řádků zapíše\n"
               "soubor se jménem zdroje doplněným o \"_\".\n",
               stream);
}

// Pads `text` with blanks to `width` characters (UTF-8 code points, not bytes).
std::string PadRight(std::string_view text, std::size_t width) {
    std::size_t characters = 0;
    for (char c : text) {
        characters += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    }
    std::string padded(text);
    if (characters < width) {
        padded.append(width - characters, ' ');
    }
    return padded;
}

void PrintConversions() {
    for (const ConversionInfo& info : Conversions()) {
        std::printf("%2d  %s  %s -> %s\n", info.number, PadRight(info.code, 5).c_str(),
                    PadRight(Describe(info.source).caption, 22).c_str(),
                    std::string(Describe(info.target).caption).c_str());
    }
}

void PrintUnknownCode(std::string_view code) {
    std::string codes;
    for (const ConversionInfo& info : Conversions()) {
        codes += codes.empty() ? "" : " ";
        codes += info.code;
    }
    std::fprintf(stderr,
                 "morvex: neznámý kód převodu \"%.*s\".\nPlatné kódy: %s\n"
                 "Kódování jednotlivých převodů vypíše morvex --list.\n",
                 static_cast<int>(code.size()), code.data(), codes.c_str());
}

void PrintFileError(const FileError& error) {
    std::fprintf(stderr, "morvex: %s\n", error.what());
}

// Reports the three-parameter run on standard error.
class ConsoleObserver : public RunObserver {
public:
    void Failed(const FileError& error) override { PrintFileError(error); }
};

int ConvertFile(const std::vector<std::string>& parameters) {
    SilentProgressView silent;
    TerminalProgress terminal(stderr);
    ProgressView& view = ::isatty(STDERR_FILENO) ? static_cast<ProgressView&>(terminal) : silent;
    Conversion conversion(view);
    ConsoleObserver observer;
    switch (RunThreeParameters(conversion, parameters[0], parameters[1], parameters[2],
                               CommandLineDbaseOptions(), observer)) {
    case ThreeParameterOutcome::UnknownCode:
        PrintUnknownCode(parameters[2]);
        return kRefused;
    case ThreeParameterOutcome::SameFile:
        std::fprintf(stderr, "%s\n", kSameNameMessage.data());
        return kRefused;
    case ThreeParameterOutcome::DbaseIntoUtf8:
        std::fprintf(stderr, "morvex: \"%s\": %s\n", parameters[1].c_str(),
                     kDbaseIntoUtf8Message.data());
        return kRefused;
    case ThreeParameterOutcome::Failed:
        return kFileFailure;
    case ThreeParameterOutcome::Converted:
        break;
    }
    return kSuccess;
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

// Prints, for each file, the encoding that detection chooses and its counts.
// Succeeds when every file got a choice.
int DetectEncodings(std::span<const std::string> files) {
    bool allFound = true;
    for (const std::string& file : files) {
        Detection detection = DetectFileEncoding(file);
        if (!detection.opened) {
            std::string message = CannotOpenForDetectionMessage(file);
            std::replace(message.begin(), message.end(), '\r', ' ');
            std::printf("%s: %s\n", file.c_str(), message.c_str());
            allFound = false;
            continue;
        }
        std::string_view found =
            detection.choice ? Describe(*detection.choice).caption : "kódování nenalezeno";
        std::printf("%s: %.*s; %s\n", file.c_str(), static_cast<int>(found.size()), found.data(),
                    detection.status.c_str());
        allFound = allFound && detection.choice.has_value();
    }
    return allFound ? kSuccess : kFileFailure;
}

int Run(const std::vector<std::string>& arguments) {
    if (arguments.size() == 1 && (arguments[0] == "--help" || arguments[0] == "-h")) {
        PrintUsage(stdout);
        return kSuccess;
    }
    if (arguments.size() == 1 && arguments[0] == "--version") {
        std::printf("morvex %s\n", MORVEX_VERSION);
        return kSuccess;
    }
    if (arguments.size() == 1 && arguments[0] == "--list") {
        PrintConversions();
        return kSuccess;
    }
    if (!arguments.empty() && (arguments[0] == "--linux-win" || arguments[0] == "--win-linux") &&
        (arguments.size() == 2 || arguments.size() == 3)) {
        return ConvertLineEnds(arguments[0], {arguments.begin() + 1, arguments.end()});
    }
    if (arguments.size() >= 2 && arguments[0] == "--detect") {
        return DetectEncodings(std::span(arguments).subspan(1));
    }
    if (arguments.size() == 3 && !arguments[0].starts_with("--")) {
        return ConvertFile(arguments);
    }
    PrintUsage(stderr);
    return kRefused;
}

} // namespace

int main(int argc, char** argv) {
    morvex::CleanUpTemporariesOnSignals();
    try {
        return Run({argv + 1, argv + argc});
    } catch (const morvex::FileError& error) {
        PrintFileError(error);
        return kFileFailure;
    }
}
