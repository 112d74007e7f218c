// morvex: the command-line converter for scripts and servers.

#include "TerminalProgress.h"
#include "Version.h"
#include "jobs/ConversionCodes.h"
#include "jobs/Dbase.h"
#include "jobs/Detection.h"
#include "jobs/HtmlCharset.h"
#include "jobs/InPlaceRun.h"
#include "jobs/LineEndJob.h"
#include "jobs/ThreeParameterRun.h"
#include "tools/FileFormats.h"
#include "tools/Temporaries.h"
#include "tools/Tools.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <charconv>
#include <clocale>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <memory>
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

constexpr int kSuccess = 0;
constexpr int kFileFailure = 1;
constexpr int kRefused = 2;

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
// "W, L, I, K, K8, M, U": the encodings detection tells apart, as --from takes them.
std::string DetectedLetters() {
    std::string letters;
    for (const EncodingInfo& info : DetectedEncodings()) {
        letters += (letters.empty() ? "" : ", ") + std::string(info.letter);
    }
    return letters;
}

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
        "  morvex -i [VOLBY] KÓD SLOŽKA...     převede na místě všechny soubory složek\n"
        "  morvex -i [VOLBY] KÓD 'SLOŽKA/*.txt'  ... soubory složky odpovídající masce\n"
        "  morvex --eol=lf|crlf [VOLBY] ZDROJ CÍL [KÓD]\n"
        "  morvex -i --eol=lf|crlf [VOLBY] [KÓD] SOUBOR|SLOŽKA...\n"
        "                                      všechny konce řádků na LF nebo CR LF,\n"
        "                                      s KÓD v témž průchodu jako kódování\n"
        "  morvex --linux-win ZDROJ [CÍL]      konce řádků LF na CR LF\n"
        "  morvex --win-linux ZDROJ [CÍL]      konce řádků CR LF na LF\n"
        "                                      (- je standardní vstup nebo výstup)\n"
        "  morvex --detect [--code] [-r] SOUBOR|SLOŽKA...\n"
        "                                      zjistí kódování a konce řádků souborů\n"
        "                                      (--code: jedno slovo na řádek)\n"
        "  morvex --list [--code]              vypíše kódy převodů (--code: jen kódy)\n"
        "  morvex --help | --version\n"
        "\n"
        "Volby převodu na místě:\n"
        "  -i, --in-place     převod na místě se zálohou: celé jméno a .bak (a.html.bak)\n"
        "  --suffix=PŘÍPONA   záloha: celé jméno a PŘÍPONA (a.html.orig)\n"
        "  --no-backup        bez zálohy (nový text přesto nahradí soubor celý naráz)\n"
        "  -r, --recursive    i podsložky (symbolické odkazy na složky se nesledují);\n"
        "                     maska platí pro jména na každé úrovni\n"
        "  -k, --keep-date    převedený soubor si ponechá čas změny původního\n"
        "  -f, --force        převést i jmenovaný soubor, který vypadá jako binární\n"
        "                     (PDF, obrázek, archiv...); ve složkách se binární\n"
        "                     soubory přeskočí vždy\n"
        "  --keep-index       v tabulkách dBASE ponechat příznak indexu\n"
        "Volby převodu:\n"
        "  --eol=lf, --eol=crlf  každý konec řádku (CR LF, LF i samotné CR) bude LF,\n"
        "                     nebo CR LF; bez KÓD se mění jen konce řádků\n"
        "  --no-charset       nedeklarovat UTF-8 v dokumentech převedených do UTF-8\n"
        "                     (stránky .html .php..., XML .xml .svg..., styly .css)\n"
        "  --html, --xml, --css  cíl ZDROJ CÍL KÓD je stránka, XML nebo styl, ať se\n"
        "                     jmenuje jakkoli (i -): deklarovat v něm UTF-8\n"
        "  --strict           z UTF-8 odmítnout soubor se znakem, který cílové kódování\n"
        "                     nemá, nebo s bajtem, který není UTF-8 (jinak zůstanou\n"
        "                     beze změny a ohlásí se jejich počet a místo prvního)\n"
        "Volby autodetekce (kódy A a --detect):\n"
        "  --from=W,L,...     vybírat jen z těchto kódování (W, L, I, K, K8, M, U)\n"
        "  --min-confidence=N  jistota v %%, pod kterou kódy A soubor odmítnou\n"
        "                     (\"kódování nejisté\") a --detect ji ohlásí; výchozí %d\n"
        "Další volby:\n"
        "  -q, --quiet        hlásit jen chyby a odmítnuté soubory\n"
        "  -v, --verbose      řádek o každém souboru: převeden, beze změny, přeskočen;\n"
        "                     u kódů A i co viděla autodetekce (jistota, konce řádků)\n"
        "  --                 konec voleb; další slova jsou jména souborů, i když\n"
        "                     začínají - nebo obsahují *, ? či [\n"
        "\n"
        "KÓD je písmeno zdrojového kódování následované písmenem cílového, v libovolné\n"
        "%.*s%s\n"
        "Zdroj A (%s) zjistí kódování každého souboru\n"
        "autodetekcí; soubor už v cílovém kódování nebo v čistém ASCII zůstane, jak je.\n"
        "Autodetekce čte text jako češtinu, slovenštinu, polštinu, maďarštinu, němčinu,\n"
        "slovinštinu, chorvatštinu nebo rumunštinu. Jistota N %% znamená, že z odpovědí\n"
        "s jistotou N %% a vyšší je na zkušebních textech správných nejméně N %%; text,\n"
        "který v žádném kódování nedává smysl, nemá kódování žádné. Soubor smíšený z UTF-8\n"
        "a osmibitového textu převede kód A do UTF-8 a jeho UTF-8 ponechá.\n"
        "Jméno, které existuje, platí přesně tak, jak je; jen jméno, které neexistuje\n"
        "a obsahuje *, ? nebo [, je maskou pro jména své složky.\n"
        "Cíl s příponou .DBF je tabulka dBASE: její hlavička se zkopíruje nepřevedená.\n"
        "Bez CÍL převod konců řádků zapíše soubor se jménem zdroje doplněným o \"_\".\n"
        "\n"
        "Návratový kód: 0 každý soubor převeden, beze změny nebo přeskočen podle pravidla\n"
        "(binární, symbolický odkaz, podsložka bez -r, záloha, tabulka dBASE ve složce\n"
        "převáděné do UTF-8); 1 některý soubor nelze\n"
        "číst nebo zapsat, chybí nebo maska nic nenašla; 2 některý soubor odmítnut\n"
        "(obsazené jméno zálohy, soubor .bak, dBASE do UTF-8, kódování nenalezeno či\n"
        "nejisté, deklaraci kódování nelze přepsat celou, znak mimo cíl s --strict)\n"
        "a žádný neselhal, nebo neznámý kód či chybné parametry.\n",
        kDefaultMinConfidence, static_cast<int>(codes.size()), codes.data(),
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
                 "morvex: neznámý kód převodu \"%.*s\"\nmorvex: platné kódy: %s\n"
                 "morvex: a A s cílem (AU, AW, ...); kódování jednotlivých převodů vypíše "
                 "morvex --list\n",
                 static_cast<int>(code.size()), code.data(), codes.c_str());
}

void PrintFileError(const FileError& error) {
    std::fprintf(stderr, "morvex: %s\n", error.what());
}

void PrintAboutFile(const std::string& file, std::string_view text) {
    std::fprintf(stderr, "morvex: \"%s\": %.*s\n", file.c_str(), static_cast<int>(text.size()),
                 text.data());
}

std::string_view LineEndsText(LineEnds ends) {
    switch (ends) {
    case LineEnds::Lf:
        return "konce řádků LF";
    case LineEnds::CrLf:
        return "konce řádků CR LF";
    case LineEnds::Cr:
        return "konce řádků CR";
    case LineEnds::Mixed:
        return "konce řádků smíšené";
    case LineEnds::None:
        break;
    }
    return "bez konců řádků";
}

// "smíšené: UTF-8 a WINDOWS 1250": UTF-8 put together with text of an 8-bit encoding.
std::string MixedText(Encoding rest) {
    return "smíšené: UTF-8 a " + std::string(Describe(rest).caption);
}

// "kódování nejisté: WINDOWS 1250, jistota 63 %": a choice of detection less sure than
// the run asks, which it does not convert from.
std::string UncertainText(Encoding choice, std::optional<Encoding> mixedWith, int confidence) {
    return "kódování nejisté: " +
           (mixedWith ? MixedText(*mixedWith) : std::string(Describe(choice).caption)) +
           ", jistota " + std::to_string(confidence) + " %";
}

// How much morvex tells about the files it passes over or converts.
enum class Verbosity { Quiet, Normal, Verbose };

// Tells on standard error what a run does with its files. Failures and refusals are
// always told; files passed over by rule unless quiet; with -v every file.
class ConsoleObserver : public RunObserver {
public:
    explicit ConsoleObserver(Verbosity verbosity) : verbosity_(verbosity) {}

    // The file next converted was named by the user, not found in a folder.
    void SetNamed(bool named) { named_ = named; }
    // The run makes every line end `eol`; with `only`, nothing else changes.
    void SetLineEnds(std::optional<LineEnd> eol, bool only) {
        eol_ = eol;
        lineEndsOnly_ = only;
    }

    void Detected(const std::string& file, const Detection& detection) override {
        undetected_ = !detection.choice;
        detected_ = detection.choice;
        mixedWith_ = detection.mixedWith;
        confidence_ = detection.confidence;
        if (detection.mixedWith) {
            mixed_[file] = *detection.mixedWith;
        }
        binary_ = detection.binary;
        if (verbosity_ == Verbosity::Verbose) {
            // A table's records have no lines.
            const std::string ends =
                IsDbaseName(file) ? "" : std::string(LineEndsText(detection.lineEnds));
            std::string seen =
                detection.choice ? "jistota " + std::to_string(detection.confidence) + " %" : "";
            seen += !seen.empty() && !ends.empty() ? ", " + ends : ends;
            seen_[file] = {detection.choice, seen};
        }
    }
    void Refused(Refusal refusal, const std::string& file) override {
        seen_.erase(file);
        mixed_.erase(file);
        switch (refusal) {
        case Refusal::BackupName:
            PrintAboutFile(file, "záložní soubor se nepřevádí");
            break;
        case Refusal::UndefinedPair:
            if (binary_) {
                PrintAboutFile(file, kBinaryFileMessage);
            } else if (undetected_) {
                PrintAboutFile(file, "kódování nenalezeno, soubor nepřeveden");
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
        case Refusal::DeclarationCut:
            PrintAboutFile(file, kDeclarationCutMessage);
            break;
        case Refusal::NotConvertible: // told by KeptUnconverted, with its place
            break;
        case Refusal::Uncertain:
            PrintAboutFile(file, UncertainText(*detected_, mixedWith_, confidence_) +
                                     ", soubor nepřeveden");
            break;
        case Refusal::MixedInto8Bit:
            PrintAboutFile(file,
                           MixedText(*mixedWith_) + ": převádí se jen do UTF-8, soubor nepřeveden");
            break;
        case Refusal::SameFile:
            PrintAboutFile(file, "cíl je zdrojový soubor, nic nezapsáno");
            break;
        case Refusal::UnknownCode:
            break; // told by the caller, which knows the code
        }
    }
    void Converted(const std::string& file) override {
        // Files are committed, and told, in batches after more of them were detected.
        if (const auto mixed = mixed_.find(file); mixed != mixed_.end()) {
            if (verbosity_ != Verbosity::Quiet) {
                PrintAboutFile(file, MixedText(mixed->second) +
                                         ": UTF-8 ponecháno, zbytek převeden z " +
                                         std::string(Describe(mixed->second).caption));
            }
            mixed_.erase(mixed);
        }
        if (verbosity_ == Verbosity::Verbose) {
            // With detection, what it saw: the encoding, how sure it was, the line ends.
            const auto [from, seen] = TakeSeen(file);
            PrintAboutFile(file, from ? "převeden z " + std::string(Describe(*from).caption) +
                                            " (" + seen + ")"
                                      : std::string("převeden"));
        }
    }
    void Unchanged(const std::string& file, std::optional<Encoding> encoding) override {
        if (verbosity_ == Verbosity::Verbose) {
            const std::string told = TakeSeen(file).second;
            const std::string seen = told.empty() ? "" : " (" + told + ")";
            const std::string ends = !eol_ ? "" : *eol_ == LineEnd::Lf ? "LF" : "CR LF";
            if (lineEndsOnly_) {
                PrintAboutFile(file, "beze změny, konce řádků už jsou " + ends);
                return;
            }
            PrintAboutFile(file, (encoding ? "beze změny, už je v kódování " +
                                                 std::string(Describe(*encoding).caption)
                                           : std::string("beze změny, čisté ASCII")) +
                                     (ends.empty() ? "" : " s konci řádků " + ends) + seen);
        }
    }
    void Skipped(const std::string& file, Skip reason) override {
        mixed_.erase(file);
        const bool told = verbosity_ == Verbosity::Verbose ||
                          (verbosity_ == Verbosity::Normal &&
                           (named_ || reason == Skip::Binary || reason == Skip::DbaseIntoUtf8));
        switch (reason) {
        case Skip::BackupTaken: // a refusal: always told
            PrintAboutFile(file, "jméno zálohy už nese jiný soubor, soubor nepřeveden "
                                 "(jinou příponu zálohy dá --suffix=PŘÍPONA)");
            break;
        case Skip::Empty:
            if (told) {
                PrintAboutFile(file, "prázdný soubor, nepřeveden");
            }
            break;
        case Skip::Binary:
            if (told) {
                PrintAboutFile(file, kBinaryFileMessage);
            }
            break;
        case Skip::NotRegular:
            if (told) {
                PrintAboutFile(file, "symbolický odkaz nebo zvláštní soubor, přeskočen");
            }
            break;
        case Skip::BackupFile:
            if (told) {
                PrintAboutFile(file, "záložní soubor, přeskočen");
            }
            break;
        case Skip::Subfolder:
            if (told) {
                PrintAboutFile(file, "podsložka, přeskočena (bez -r)");
            }
            break;
        case Skip::Leftover: // for the user to look at, unless quiet
            if (verbosity_ != Verbosity::Quiet) {
                PrintAboutFile(file, "zbytek přerušeného převodu, ponechán");
            }
            break;
        case Skip::DbaseIntoUtf8:
            if (told) {
                PrintAboutFile(file, kDbasePassedOverMessage);
            }
            break;
        }
    }
    void KeptUnconverted(const std::string& file, Encoding target, const Unconverted& kept,
                         bool refused) override {
        PrintAboutFile(file, refused ? StrictRefusalMessage(kept, target)
                                     : UnconvertedMessage(kept, target));
    }
    void Failed(const FileError& error) override { PrintFileError(error); }

private:
    Verbosity verbosity_;
    bool named_ = false;
    std::optional<LineEnd> eol_;
    bool lineEndsOnly_ = false;
    bool undetected_ = false;
    bool binary_ = false;
    std::optional<Encoding> detected_;
    std::optional<Encoding> mixedWith_;
    int confidence_ = 0;
    // What detection saw in each file until the file's end is told, for -v: a batch
    // tells it once its files are on the disk.
    using Seen = std::pair<std::optional<Encoding>, std::string>;
    std::map<std::string, Seen> seen_;
    // The files detected as UTF-8 beside 8-bit text, with that encoding, until converted.
    std::map<std::string, Encoding> mixed_;
    Seen TakeSeen(const std::string& file) {
        const auto found = seen_.find(file);
        if (found == seen_.end()) {
            return {};
        }
        Seen seen = std::move(found->second);
        seen_.erase(found);
        return seen;
    }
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

// A name on the command line; after "--" it is never a mask.
struct Operand {
    std::string word;
    bool literal = false;
};

// The parsed command line: options, then operands.
struct Arguments {
    bool inPlace = false;
    bool noCharset = false;
    bool strict = false; // a character the target lacks refuses the file
    // --html, --xml or --css: what the target of SOURCE TARGET CODE is, whatever its name
    std::optional<DeclaringKind> declaring = std::nullopt;
    std::string declaringOption;
    bool keepIndex = false;
    bool detectCode = false;
    bool recursive = false;
    bool keepDate = false;
    bool force = false;         // a file named on the command line is converted even if binary
    std::optional<LineEnd> eol; // --eol: every line end becomes this one
    // Detection: the encodings it chooses among (--from) and the certainty below which
    // an A code refuses, and --detect says it is in doubt (--min-confidence).
    EncodingSet candidates = kAnyEncoding;
    int minConfidence = kDefaultMinConfidence;
    bool detectionTuned = false; // --from or --min-confidence given
    Verbosity verbosity = Verbosity::Normal;
    // As sed -i.bak and cstocs -i.bak: the whole name and .bak, so that dopis.txt and
    // dopis.htm, or FAKTURA.TXT and FAKTURA.DBF, never want the same backup.
    BackupNaming backup{BackupNaming::Kind::Suffix, ".bak"};
    bool backupChosen = false; // --suffix or --no-backup given
    std::string command;       // --linux-win, --win-linux, --detect, --list, --help, --version
    std::vector<Operand> operands;
    std::string problem; // what is wrong with the command line, for the usage error
};

// Sets the first problem found; later ones wait until that is mended.
void Problem(Arguments& arguments, std::string text) {
    if (arguments.problem.empty()) {
        arguments.problem = std::move(text);
    }
}

void SetBackup(Arguments& arguments, BackupNaming naming, std::string_view option) {
    if (arguments.backupChosen) {
        Problem(arguments, "volby --suffix a --no-backup nelze spojit ani opakovat");
    }
    if (naming.kind == BackupNaming::Kind::Suffix &&
        (naming.suffix.empty() || naming.suffix.find('/') != std::string::npos)) {
        Problem(arguments, std::string(option) + " potřebuje příponu bez lomítka");
    }
    arguments.backup = std::move(naming);
    arguments.backupChosen = true;
}

// A short option's letter; false for a letter morvex does not know.
bool ShortOption(Arguments& arguments, char letter) {
    switch (letter) {
    case 'i':
        arguments.inPlace = true;
        return true;
    case 'r':
        arguments.recursive = true;
        return true;
    case 'k':
        arguments.keepDate = true;
        return true;
    case 'f':
        arguments.force = true;
        return true;
    case 'q':
        arguments.verbosity = Verbosity::Quiet;
        return true;
    case 'v':
        arguments.verbosity = Verbosity::Verbose;
        return true;
    case 'h':
        arguments.command = "--help";
        return true;
    default:
        return false;
    }
}

Arguments Parse(std::span<const std::string> words) {
    Arguments arguments;
    bool optionsEnded = false;
    for (std::size_t at = 0; at < words.size(); ++at) {
        const std::string& word = words[at];
        if (optionsEnded || word == "-" || !word.starts_with('-')) {
            arguments.operands.push_back({word, optionsEnded});
        } else if (word == "--") {
            optionsEnded = true;
        } else if (word == "--in-place") {
            arguments.inPlace = true;
        } else if (word == "--recursive") {
            arguments.recursive = true;
        } else if (word == "--keep-date") {
            arguments.keepDate = true;
        } else if (word == "--force") {
            arguments.force = true;
        } else if (word.starts_with("--eol=")) {
            const std::string kind = word.substr(6);
            if (kind == "lf" || kind == "LF") {
                arguments.eol = LineEnd::Lf;
            } else if (kind == "crlf" || kind == "CRLF") {
                arguments.eol = LineEnd::CrLf;
            } else {
                Problem(arguments, "--eol chce lf nebo crlf, ne \"" + kind + "\"");
            }
        } else if (word.starts_with("--min-confidence=")) {
            const std::string number = word.substr(17);
            int value = -1;
            const auto [end, error] =
                std::from_chars(number.data(), number.data() + number.size(), value);
            if (error != std::errc() || end != number.data() + number.size() || value < 0 ||
                value > 100) {
                Problem(arguments,
                        "--min-confidence chce číslo od 0 do 100, ne \"" + number + "\"");
            }
            arguments.minConfidence = value;
            arguments.detectionTuned = true;
        } else if (word.starts_with("--from=")) {
            arguments.candidates = 0;
            arguments.detectionTuned = true;
            // In any letter case, as the codes.
            std::string upper = word.substr(7);
            std::ranges::transform(upper, upper.begin(), [](unsigned char c) {
                return static_cast<char>(std::toupper(c));
            });
            std::string_view list = upper;
            while (true) {
                const std::string_view letter = list.substr(0, list.find(','));
                const auto found = std::ranges::find_if(kEncodings, [&](const EncodingInfo& info) {
                    return info.detectionPlace && info.letter == letter;
                });
                if (found == kEncodings.end()) {
                    Problem(arguments, "--from: \"" + std::string(letter) +
                                           "\" není kódování, které autodetekce rozlišuje (" +
                                           DetectedLetters() + ")");
                    break;
                }
                arguments.candidates |= EncodingBit(found->encoding);
                if (letter.size() == list.size()) {
                    break;
                }
                list.remove_prefix(letter.size() + 1);
            }
        } else if (word == "--quiet") {
            arguments.verbosity = Verbosity::Quiet;
        } else if (word == "--verbose") {
            arguments.verbosity = Verbosity::Verbose;
        } else if (word == "--no-backup") {
            SetBackup(arguments, {BackupNaming::Kind::None, ""}, word);
        } else if (word.starts_with("--suffix=")) {
            SetBackup(arguments, {BackupNaming::Kind::Suffix, word.substr(9)}, "--suffix");
        } else if (word == "--suffix") {
            if (at + 1 == words.size()) {
                Problem(arguments, "--suffix potřebuje příponu");
            } else {
                SetBackup(arguments, {BackupNaming::Kind::Suffix, words[++at]}, word);
            }
        } else if (word == "--no-charset") {
            arguments.noCharset = true;
        } else if (word == "--strict") {
            arguments.strict = true;
        } else if (word == "--html" || word == "--xml" || word == "--css") {
            if (arguments.declaring && arguments.declaringOption != word) {
                Problem(arguments,
                        "volby " + arguments.declaringOption + " a " + word + " nelze spojit");
            }
            arguments.declaring = word == "--html"  ? DeclaringKind::Page
                                  : word == "--xml" ? DeclaringKind::Xml
                                                    : DeclaringKind::Css;
            arguments.declaringOption = word;
        } else if (word == "--keep-index") {
            arguments.keepIndex = true;
        } else if (word == "--code") {
            arguments.detectCode = true;
        } else if (word == "--linux-win" || word == "--win-linux" || word == "--detect" ||
                   word == "--list" || word == "--help" || word == "--version") {
            if (!arguments.command.empty() && arguments.command != word &&
                arguments.command != "--help") {
                Problem(arguments, "volby " + arguments.command + " a " + word + " nelze spojit");
            }
            if (arguments.command != "--help") {
                arguments.command = word;
            }
        } else if (word[1] != '-' && std::all_of(word.begin() + 1, word.end(), [&](char c) {
                       return ShortOption(arguments, c);
                   })) {
            // -i, -r, ... alone or together (-ir)
        } else {
            Problem(arguments, "neznámá volba \"" + word + "\"");
        }
    }
    return arguments;
}

// The problem of a command line whose options do not fit its command, if any.
std::string Misfit(const Arguments& arguments) {
    const std::string& command = arguments.command;
    if (!arguments.problem.empty() || command == "--help") {
        return arguments.problem;
    }
    const std::size_t count = arguments.operands.size();
    if ((command == "--linux-win" || command == "--win-linux") && arguments.inPlace) {
        // Not a conversion in place: it would write NAME_ beside each file.
        return command + " převádí do nového souboru, ne na místě (-i)";
    }
    if (!arguments.inPlace && ((arguments.recursive && command != "--detect") ||
                               arguments.keepDate || arguments.backupChosen)) {
        return "volby -r, -k, --suffix a --no-backup patří k převodu na místě (-i)";
    }
    if (arguments.eol && !command.empty()) {
        return "volba --eol patří k převodům ZDROJ CÍL [KÓD] a -i, ne k " + command;
    }
    if (arguments.force && !arguments.inPlace && !arguments.eol && command != "--linux-win" &&
        command != "--win-linux") {
        return "volba -f patří k převodu na místě (-i), k --eol a k --linux-win a --win-linux";
    }
    if (arguments.detectionTuned && !command.empty() && command != "--detect") {
        return "volby --from a --min-confidence patří k autodetekci (kódy A a --detect)";
    }
    if (arguments.detectCode && command != "--detect" && command != "--list") {
        return "volba --code patří k --detect a --list";
    }
    if (arguments.declaring && (arguments.inPlace || !command.empty())) {
        // In place and in folders each file's name tells what it is.
        return "volba " + arguments.declaringOption + " patří k převodu ZDROJ CÍL KÓD";
    }
    if (arguments.strict && !command.empty()) {
        return "volba --strict patří k převodům kódování";
    }
    if (arguments.declaring && arguments.noCharset) {
        return "volby " + arguments.declaringOption + " a --no-charset nelze spojit";
    }
    if (command == "--version" || command == "--list") {
        return count == 0 ? "" : command + " nebere žádný operand";
    }
    if (command == "--linux-win" || command == "--win-linux") {
        return count == 0 ? "chybí zdrojový soubor" : count > 2 ? "příliš mnoho operandů" : "";
    }
    if (command == "--detect") {
        return count == 0 ? "chybí soubor ke zjištění kódování" : "";
    }
    if (arguments.inPlace && arguments.eol) {
        // The code may be left out; a code alone names no file.
        return count == 0 || (count == 1 &&
                              ReadConversionPair(arguments.operands[0].word, PairSet::CommandLine))
                   ? "chybí soubory"
                   : "";
    }
    if (arguments.inPlace) {
        return count == 0 ? "chybí kód převodu a soubory" : count == 1 ? "chybí soubory" : "";
    }
    if (arguments.eol && count == 2) {
        return ""; // SOURCE TARGET: the line ends alone
    }
    if (count == 0) {
        return "chybí zdroj, cíl a kód převodu";
    }
    if (count == 1) {
        return "chybí cíl a kód převodu (nebo -i pro převod na místě)";
    }
    if (count == 2) {
        // "morvex a.txt WU": a code where the target belongs.
        return ReadConversionPair(arguments.operands[1].word, PairSet::CommandLine)
                   ? "chybí cíl; na místě převádí morvex -i KÓD SOUBOR"
                   : "chybí kód převodu";
    }
    return count > 3 ? "příliš mnoho operandů (převod více souborů na místě je -i)" : "";
}

int ConvertFile(const Arguments& arguments) {
    const std::vector<Operand>& operands = arguments.operands;
    // A bar only for a file whose size is known: not while reading a stream.
    Progress progress(operands[0].word != "-" && arguments.verbosity != Verbosity::Quiet);
    Conversion conversion(progress.View());
    conversion.Strict = arguments.strict;
    ConsoleObserver observer(arguments.verbosity);
    observer.SetNamed(true);
    const ThreeParameterOptions options{.pairs = PairSet::CommandLine,
                                        .streams = true,
                                        .rewriteCharset = !arguments.noCharset,
                                        .declaring = arguments.declaring,
                                        .eol = arguments.eol,
                                        .convertBinary = arguments.force,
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
    const RunRequest request{.source = pair ? pair->source : std::nullopt,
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
                             .forceNamed = arguments.force,
                             .candidates = arguments.candidates,
                             .minConfidence = arguments.minConfidence};
    Progress progress(arguments.verbosity != Verbosity::Quiet);
    Conversion conversion(progress.View());
    conversion.Strict = arguments.strict;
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

// What --detect finds out about one file.
struct FileFacts {
    std::optional<std::string> unreadable; // the reason
    Detection detection;
    bool ascii = false; // no byte above 0x7F in the whole file
    bool byteOrderMark = false;
    LineEnds lineEnds = LineEnds::None;
};

FileFacts LookAt(const std::string& name, EncodingSet candidates) {
    FileFacts facts;
    try {
        File file = File::OpenRead(name);
        // Detection, the line ends and the binary check see the same start of the file,
        // read once: all of a small file.
        const auto start = std::make_unique_for_overwrite<std::uint8_t[]>(kBinaryCheckBytes);
        const std::span<const std::uint8_t> bytes(start.get(),
                                                  file.ReadAt(start.get(), kBinaryCheckBytes, 0));
        const bool wholeFile = bytes.size() < kBinaryCheckBytes;
        facts.detection = DetectText(file, bytes, wholeFile, candidates);
        if (StartsBinary(bytes)) {
            facts.detection.binary = true;
            facts.detection.choice.reset();
            return facts;
        }
        facts.lineEnds = FindLineEnds(bytes);
        facts.byteOrderMark =
            bytes.size() >= 3 && bytes[0] == 0xEF && bytes[1] == 0xBB && bytes[2] == 0xBF;
        facts.ascii =
            !facts.detection.choice && IsPlainAscii(bytes) && (wholeFile || HoldsOnlyAscii(file));
    } catch (const FileError& error) {
        facts.unreadable = error.what();
    } catch (const FileTypeError& error) {
        facts.unreadable = error.what();
    }
    return facts;
}

// The files --detect looks at: each name given, and for a folder its regular files in
// the order of their names, with `recursive` those of its subfolders too (never
// through a symbolic link). A folder that cannot be read is a failure, told.
std::vector<std::string> FilesToDetect(std::span<const Operand> operands, bool recursive,
                                       int& status) {
    namespace fs = std::filesystem;
    std::vector<std::string> files;
    for (const Operand& operand : operands) {
        std::error_code error;
        if (!fs::is_directory(operand.word, error)) {
            files.push_back(operand.word);
            continue;
        }
        std::vector<std::string> found;
        std::vector<fs::path> folders{operand.word};
        while (!folders.empty() && !error) {
            const fs::path folder = folders.back();
            folders.pop_back();
            for (fs::directory_iterator entry(folder, error), end; !error && entry != end;
                 entry.increment(error)) {
                const fs::file_status kind = entry->symlink_status(error);
                if (fs::is_regular_file(kind)) {
                    found.push_back(entry->path().string());
                } else if (recursive && fs::is_directory(kind)) {
                    folders.push_back(entry->path());
                }
            }
            if (error) {
                std::fprintf(stderr, "morvex: \"%s\": %s\n", folder.c_str(),
                             error.message().c_str());
                status = kFileFailure;
            }
        }
        std::ranges::sort(found);
        files.insert(files.end(), found.begin(), found.end());
    }
    return files;
}

// Prints, for each file, the encoding that detection chooses among `candidates` (or
// ASCII, or binary, or a dBASE table), its line ends and byte-order mark and the
// counts; with `codeOnly` one word: the encoding's letter, ASCII, BINARY, DBASE, or "-"
// for none. A choice less sure than `minConfidence` is told as in doubt, and "-". A
// folder stands for its files. 0 when every file got an answer, 2 when an encoding was
// not found or is in doubt, 1 when a file could not be read.
int DetectEncodings(const Arguments& arguments) {
    int status = kSuccess;
    for (const std::string& file : FilesToDetect(arguments.operands, arguments.recursive, status)) {
        std::error_code error;
        if (IsDbaseName(file) && std::filesystem::is_regular_file(file, error)) {
            // A table's header and numbers are no text: it is named for what it is.
            if (arguments.detectCode) {
                std::puts("DBASE");
            } else {
                std::printf("%s: tabulka dBASE\n", file.c_str());
            }
            continue;
        }
        const FileFacts facts = LookAt(file, arguments.candidates);
        const Detection& detection = facts.detection;
        const bool doubtful = detection.choice && detection.confidence < arguments.minConfidence;
        const bool found = (detection.choice && !doubtful) || detection.binary || facts.ascii;
        if (facts.unreadable) {
            status = kFileFailure;
            std::fprintf(stderr, "morvex: %s\n", facts.unreadable->c_str());
        } else if (!found && status == kSuccess) {
            status = kRefused;
        }
        if (arguments.detectCode) {
            const std::string letter =
                doubtful || !detection.choice ? ""
                : detection.mixedWith ? "U+" + std::string(Describe(*detection.mixedWith).letter)
                                      : std::string(Describe(*detection.choice).letter);
            std::puts(!letter.empty()    ? letter.c_str()
                      : detection.binary ? "BINARY"
                      : facts.ascii      ? "ASCII"
                                         : "-");
            continue;
        }
        if (facts.unreadable) {
            continue;
        }
        if (detection.binary) {
            std::printf("%s: binární soubor\n", file.c_str());
            continue;
        }
        const std::string invalid = detection.invalidUtf8 > 0
                                        ? ", " + std::to_string(detection.invalidUtf8) + " " +
                                              (detection.invalidUtf8 == 1  ? "bajt není"
                                               : detection.invalidUtf8 < 5 ? "bajty nejsou"
                                                                           : "bajtů není") +
                                              " UTF-8"
                                        : "";
        const std::string encoding =
            doubtful ? UncertainText(*detection.choice, detection.mixedWith, detection.confidence)
            : detection.mixedWith ? MixedText(*detection.mixedWith) + ", jistota " +
                                        std::to_string(detection.confidence) + " %"
            : detection.choice ? std::string(Describe(*detection.choice).caption) +
                                     (facts.byteOrderMark ? " s BOM" : "") + invalid +
                                     ", jistota " + std::to_string(detection.confidence) + " %"
            : facts.ascii ? std::string("ASCII") + (facts.byteOrderMark ? " s BOM" : "")
                          : std::string("kódování nenalezeno");
        const std::string_view ends = LineEndsText(facts.lineEnds);
        std::printf("%s: %s; %.*s; %s\n", file.c_str(), encoding.c_str(),
                    static_cast<int>(ends.size()), ends.data(), detection.status.c_str());
    }
    return status;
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
