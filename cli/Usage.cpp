/*
 * Prints the help, the lists of conversion codes and the message for an unknown code, in Czech.
 * The fixed help texts have gaps that are filled at each call from the encoding registry, while
 * the code lists come from the conversion table and the same registry. Two helpers shape the
 * output: one puts the source encodings first, the other counts characters rather than bytes so
 * that wrapped lines and columns fit Czech text. Nothing is kept between calls, so their order is
 * free. Write errors are not looked at here; main finds those of standard output when it closes
 * it.
 */
#include "Usage.h"

#include "Messages.h"
#include "jobs/ConversionCodes.h"
#include "jobs/Detection.h"
#include "kernels/Encodings.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

namespace morvex::cli {

namespace {

// The characters of a UTF-8 text (code points, not bytes).
std::size_t CharacterCount(std::string_view text) {
    std::size_t characters = 0;
    for (char c : text) {
        // Bytes of the form 10xxxxxx continue a character and add 0; any other byte adds 1. For
        // "í", C3 AD, C3 masks to C0 and counts, AD masks to 80 and does not, so two bytes make
        // one character. Malformed input is not refused, only counted by the same rule.
        characters += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    }
    return characters;
}

// The encodings as morvex lists them: those that can be a source, then the targets
// alone.
std::vector<const EncodingInfo*> SourcesFirst() {
    std::vector<const EncodingInfo*> encodings;
    // Two passes over the registry rather than a sort: each entry matches exactly one pass, and
    // the registry's own order holds within both groups.
    for (const bool sources : {true, false}) {
        for (const EncodingInfo& info : kEncodings) {
            if (IsSource(info) == sources) {
                // The address of the registry's own entry is kept, so the loop must go by
                // reference; the address of a loop copy would dangle.
                encodings.push_back(&info);
            }
        }
    }
    return encodings;
}

} // namespace

// "W, L, I, K, K8, M, U": the encodings detection tells apart, as --from takes them.
std::string DetectedLetters() {
    std::string letters;
    for (const EncodingInfo& info : DetectedEncodings()) {
        // The separator goes before every letter but the first, so none trails. The letter is made
        // a string because a plain literal cannot be joined to a string view with +.
        letters += (letters.empty() ? "" : ", ") + std::string(info.letter);
    }
    return letters;
}

namespace {

// "AW, AL, ...": the codes that detect their source, one per target.
std::string DetectingCodes() {
    std::string codes;
    for (const EncodingInfo* target : SourcesFirst()) {
        // The A belongs to the separator: letters W and L give "A" + "W", then ", A" + "L", so
        // "AW, AL".
        codes += (codes.empty() ? "A" : ", A") + std::string(target->letter);
    }
    return codes;
}

// The encodings' letters and names, the sources first, wrapped into lines of at most
// 80 characters after `first` characters already on the first line.
std::string EncodingLetters(std::size_t first) {
    std::vector<std::string> words;
    for (const EncodingInfo* info : SourcesFirst()) {
        // The words are built whole, punctuation included, before any wrapping, so a line never
        // breaks between a letter and its name.
        words.push_back(std::string(info->letter) + " " + std::string(info->name) +
                        (IsSource(*info) ? "," : " (jen cíl)."));
    }
    std::string text;
    std::size_t column = first;
    for (const std::string& word : words) {
        const std::size_t length = CharacterCount(word);
        // The 1 is the blank before the word. From column 42 a word of 37 characters still fits,
        // as 42 + 1 + 37 = 80; one of 38 goes to the next line. A word too long for any line is
        // not cut.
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

// The help text: the commands, the options, and what the codes, names and exit
// statuses mean. The options take the default certainty, the notes the caption of the
// codes (its length, then itself), the encodings' letters and the detecting codes.
constexpr const char* kUsageCommands =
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
    "\n";
// This text is a printf format: a literal percent sign must be doubled, and its single %d takes an
// int. The letters after --from are typed in here, not taken from DetectedLetters, so the two must
// be kept in step.
constexpr const char* kUsageOptions =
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
    "\n";
// Also a printf format, with literal percent signs doubled. The first sentence runs on into the
// caption that PrintUsage passes in, and no blank stands between the caption and the letters
// because EncodingLetters starts with its own separator.
constexpr const char* kUsageNotes =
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
    "a žádný neselhal, nebo neznámý kód či chybné parametry.\n";

} // namespace

void PrintUsage(std::FILE* stream) {
    // Kept apart from the notes because its width decides where the encodings' letters first wrap.
    constexpr std::string_view codes = "velikosti písmen (například WU, iw, K8US):";
    // Printed as it stands, not as a format, so a percent sign in the commands would be written
    // once.
    std::fputs(kUsageCommands, stream);
    std::fprintf(stream, kUsageOptions, kDefaultMinConfidence);
    // The caption is measured in two ways: printf's precision counts bytes, 45 here, while the
    // wrapping needs the 42 characters seen on screen. The temporary strings live until the call
    // returns, so their pointers hold.
    std::fprintf(stream, kUsageNotes, static_cast<int>(codes.size()), codes.data(),
                 EncodingLetters(CharacterCount(codes)).c_str(), DetectingCodes().c_str());
}

namespace {

// Pads `text` with blanks to `width` characters (UTF-8 code points, not bytes).
std::string PadRight(std::string_view text, std::size_t width) {
    const std::size_t characters = CharacterCount(text);
    std::string padded(text);
    // Text already at or over the width comes back uncut. Without this test the unsigned
    // subtraction would wrap round to a huge count of blanks.
    if (characters < width) {
        padded.append(width - characters, ' ');
    }
    return padded;
}

} // namespace

// The codes alone, one a line, for completion and scripts: the 49 and the A codes.
void PrintCodes() {
    for (const ConversionInfo& info : Conversions(PairSet::CommandLine)) {
        std::printf("%.*s\n", static_cast<int>(info.code.size()), info.code.data());
    }
    // The same targets in the same order as DetectingCodes, so this list and the help name the
    // same A codes.
    for (const EncodingInfo* target : SourcesFirst()) {
        std::printf("A%.*s\n", static_cast<int>(target->letter.size()), target->letter.data());
    }
}

void PrintConversions() {
    // The star rests on numbering: the window's conversions must be the ones numbered from 1 up to
    // this count. Were the count 20, number 20 would get a star and 21 a blank.
    const std::size_t window = Conversions(PairSet::Window).size();
    for (const ConversionInfo& info : Conversions(PairSet::CommandLine)) {
        // Code and source caption are padded by PadRight because printf's own field width counts
        // bytes and would shift lines with accented letters. The target caption comes last and
        // needs no padding.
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
    // Goes to standard error, since standard output may be carrying converted text. The A codes
    // get a line of their own because the loop above gathers just the table's pairs. The exit
    // status is left to the caller.
    std::fprintf(stderr,
                 "morvex: neznámý kód převodu \"%.*s\"\nmorvex: platné kódy: %s\n"
                 "morvex: a A s cílem (AU, AW, ...); kódování jednotlivých převodů vypíše "
                 "morvex --list\n",
                 static_cast<int>(code.size()), code.data(), codes.c_str());
}

} // namespace morvex::cli
