/*
 * Turns the words of the command line into one Arguments value and then judges whether that value
 * makes sense. Parse walks the words once, left to right, handing options with a value or a
 * possible conflict to small setters and setting plain flags itself. It never stops at a bad word:
 * the first complaint is kept in `problem` and reading goes on. Misfit runs on the finished value,
 * because whether an option fits depends on others that may come later. It reports the parse
 * problem first, then options that do not belong together, then a wrong number of operands.
 */
#include "Arguments.h"

#include "Usage.h"
#include "jobs/ConversionCodes.h"
#include "jobs/ThreeParameterRun.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <string>
#include <string_view>

namespace morvex::cli {

namespace {

// Sets the first problem found; later ones wait until that is mended.
void Problem(Arguments& arguments, std::string text) {
    if (arguments.problem.empty()) {
        arguments.problem = std::move(text);
    }
}

// Both backup options come through here, so `backupChosen` catches any second one, even the same
// option repeated. `option` serves only the message.
void SetBackup(Arguments& arguments, BackupNaming naming, std::string_view option) {
    if (arguments.backupChosen) {
        Problem(arguments, "volby --suffix a --no-backup nelze spojit ani opakovat");
    }
    // The suffix is joined to a file's name, so an empty one would give the file's own name and a
    // slash would lead into another directory. Kind::None skips this test, as its empty suffix is
    // intended.
    if (naming.kind == BackupNaming::Kind::Suffix &&
        (naming.suffix.empty() || naming.suffix.find('/') != std::string::npos)) {
        Problem(arguments, std::string(option) + " potřebuje příponu bez lomítka");
    }
    // Stored even after a complaint; `problem` is what marks the value as unusable.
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
        // Quiet and verbose write the same field without complaint, so the last one given wins:
        // -qv is verbose.
        arguments.verbosity = Verbosity::Quiet;
        return true;
    case 'v':
        arguments.verbosity = Verbosity::Verbose;
        return true;
    case 'h':
        // Written directly, without SetCommand's test, so -h also replaces a command given before
        // it.
        arguments.command = "--help";
        return true;
    default:
        return false;
    }
}

// --eol=lf or --eol=crlf, in either letter case.
void SetEol(Arguments& arguments, const std::string& kind) {
    // Only the two uniform spellings match; a mixed one such as "Lf" goes to the complaint.
    if (kind == "lf" || kind == "LF") {
        arguments.eol = LineEnd::Lf;
    } else if (kind == "crlf" || kind == "CRLF") {
        arguments.eol = LineEnd::CrLf;
    } else {
        Problem(arguments, "--eol chce lf nebo crlf, ne \"" + kind + "\"");
    }
}

// --min-confidence=N, N from 0 to 100.
void SetMinConfidence(Arguments& arguments, const std::string& number) {
    // Stays -1 when nothing can be read, so the range test below would fail as well.
    int value = -1;
    const auto [end, error] = std::from_chars(number.data(), number.data() + number.size(), value);
    // The end must be reached too, otherwise "50x" would pass as 50. An empty text and a number
    // too large for int come back as an error, and from_chars takes neither a leading space nor a
    // plus sign.
    if (error != std::errc() || end != number.data() + number.size() || value < 0 || value > 100) {
        Problem(arguments, "--min-confidence chce číslo od 0 do 100, ne \"" + number + "\"");
    }
    arguments.minConfidence = value;
    arguments.detectionTuned = true;
}

// --from=W,L,...: letters of encodings that detection tells apart, in any letter case,
// as the codes.
void SetCandidates(Arguments& arguments, std::string upper) {
    // The default set is dropped first, so only the listed encodings remain; a second --from
    // replaces the first instead of adding to it.
    arguments.candidates = 0;
    arguments.detectionTuned = true;
    // The lambda takes unsigned char because std::toupper is undefined for negative values, which
    // bytes above 0x7F would be where char is signed.
    std::ranges::transform(upper, upper.begin(),
                           [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    // A view into `upper`, which is this function's own copy and outlives the loop.
    std::string_view list = upper;
    while (true) {
        // Without a comma find gives npos, and substr then takes the whole rest.
        const std::string_view letter = list.substr(0, list.find(','));
        const auto found = std::ranges::find_if(kEncodings, [&](const EncodingInfo& info) {
            return info.detectionPlace && info.letter == letter;
        });
        // An encoding that exists but has no place in detection ends here as well. The set may
        // already hold earlier letters, but `problem` is now filled.
        if (found == kEncodings.end()) {
            Problem(arguments, "--from: \"" + std::string(letter) +
                                   "\" není kódování, které autodetekce rozlišuje (" +
                                   DetectedLetters() + ")");
            return;
        }
        arguments.candidates |= EncodingBit(found->encoding);
        // The letter is all that was left, so it was the last one.
        if (letter.size() == list.size()) {
            return;
        }
        // Drops the letter and its comma: "W,L" loses two characters and leaves "L".
        list.remove_prefix(letter.size() + 1);
    }
}

// --html, --xml or --css; one of them, given again or not.
void SetDeclaring(Arguments& arguments, const std::string& word) {
    // The word is compared as well, so --xml --xml passes while --xml --css is a conflict.
    if (arguments.declaring && arguments.declaringOption != word) {
        Problem(arguments, "volby " + arguments.declaringOption + " a " + word + " nelze spojit");
    }
    // Css is the fallback, so the caller must pass one of the three words and nothing else.
    arguments.declaring = word == "--html"  ? DeclaringKind::Page
                          : word == "--xml" ? DeclaringKind::Xml
                                            : DeclaringKind::Css;
    arguments.declaringOption = word;
}

// A command (--detect, --list...): one of them, and --help beside any.
void SetCommand(Arguments& arguments, const std::string& word) {
    if (!arguments.command.empty() && arguments.command != word && arguments.command != "--help") {
        Problem(arguments, "volby " + arguments.command + " a " + word + " nelze spojit");
    }
    // Once help is asked for it stays: --help --list is still --help.
    if (arguments.command != "--help") {
        arguments.command = word;
    }
}

} // namespace

Arguments Parse(std::span<const std::string> words) {
    Arguments arguments;
    bool optionsEnded = false;
    for (std::size_t at = 0; at < words.size(); ++at) {
        const std::string& word = words[at];
        // A lone "-" and an empty word count as operands, so every word reaching the branches
        // below starts with a dash and has at least two characters. After "--" even "-i" is an
        // operand, and so is a second "--".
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
            SetEol(arguments, word.substr(6));
        } else if (word.starts_with("--min-confidence=")) {
            SetMinConfidence(arguments, word.substr(17));
        } else if (word.starts_with("--from=")) {
            SetCandidates(arguments, word.substr(7));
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
                // Takes the next word whatever it looks like, so in "--suffix -i" the suffix is
                // "-i" and nothing is converted in place. The increment keeps the loop from
                // reading that word again.
                SetBackup(arguments, {BackupNaming::Kind::Suffix, words[++at]}, word);
            }
        } else if (word == "--no-charset") {
            arguments.noCharset = true;
        } else if (word == "--strict") {
            arguments.strict = true;
        } else if (word == "--html" || word == "--xml" || word == "--css") {
            SetDeclaring(arguments, word);
        } else if (word == "--keep-index") {
            arguments.keepIndex = true;
        } else if (word == "--code") {
            arguments.detectCode = true;
        } else if (word == "--linux-win" || word == "--win-linux" || word == "--detect" ||
                   word == "--list" || word == "--help" || word == "--version") {
            // ShortOption sets its fields while all_of runs, stopping at the first unknown letter:
            // -ix turns on inPlace, then x sends the word to the complaint below.
            SetCommand(arguments, word);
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

namespace {

// An option given to a command it does not belong to, if any.
std::string OptionMisfit(const Arguments& arguments) {
    const std::string& command = arguments.command;
    if ((command == "--linux-win" || command == "--win-linux") && arguments.inPlace) {
        // Not a conversion in place: it would write NAME_ beside each file.
        return command + " převádí do nového souboru, ne na místě (-i)";
    }
    // Recursion alone has a second use, since --detect also walks folders.
    if (!arguments.inPlace && ((arguments.recursive && command != "--detect") ||
                               arguments.keepDate || arguments.backupChosen)) {
        return "volby -r, -k, --suffix a --no-backup patří k převodu na místě (-i)";
    }
    if (arguments.eol && !command.empty()) {
        return "volba --eol patří k převodům ZDROJ CÍL [KÓD] a -i, ne k " + command;
    }
    // An empty command without -i or --eol is refused here too, so -f does not go with a plain
    // SOURCE TARGET CODE.
    if (arguments.force && !arguments.inPlace && !arguments.eol && command != "--linux-win" &&
        command != "--win-linux") {
        return "volba -f patří k převodu na místě (-i), k --eol a k --linux-win a --win-linux";
    }
    // An empty command passes, because a conversion may detect its source encoding.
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
    return "";
}

// Operands too few or too many for the command, if so.
std::string OperandMisfit(const Arguments& arguments) {
    const std::string& command = arguments.command;
    const std::size_t count = arguments.operands.size();
    if (command == "--version" || command == "--list") {
        return count == 0 ? "" : command + " nebere žádný operand";
    }
    if (command == "--linux-win" || command == "--win-linux") {
        return count == 0 ? "chybí zdrojový soubor" : count > 2 ? "příliš mnoho operandů" : "";
    }
    if (command == "--detect") {
        return count == 0 ? "chybí soubor ke zjištění kódování" : "";
    }
    // With --eol one operand can be enough: "-i --eol=lf a.txt" passes, while "-i --eol=lf WU"
    // lacks files if WU reads as a conversion code. From two operands on, nothing is examined.
    if (arguments.inPlace && arguments.eol) {
        // The code may be left out; a code alone names no file.
        return count == 0 || (count == 1 &&
                              ReadConversionPair(arguments.operands[0].word, PairSet::CommandLine))
                   ? "chybí soubory"
                   : "";
    }
    // Without --eol the first operand has to be the code, so at least two are needed.
    if (arguments.inPlace) {
        return count == 0 ? "chybí kód převodu a soubory" : count == 1 ? "chybí soubory" : "";
    }
    // Must come before the test for two operands below, which would ask for a missing code. With
    // three operands --eol goes on to the last line like any conversion.
    if (arguments.eol && count == 2) {
        return ""; // SOURCE TARGET: the line ends alone
    }
    if (count == 0) {
        return "chybí zdroj, cíl a kód převodu";
    }
    if (count == 1) {
        return "chybí cíl a kód převodu (nebo -i pro převod na místě)";
    }
    // Both outcomes are errors; the second operand only decides which part is said to be missing.
    if (count == 2) {
        // "morvex a.txt WU": a code where the target belongs.
        return ReadConversionPair(arguments.operands[1].word, PairSet::CommandLine)
                   ? "chybí cíl; na místě převádí morvex -i KÓD SOUBOR"
                   : "chybí kód převodu";
    }
    return count > 3 ? "příliš mnoho operandů (převod více souborů na místě je -i)" : "";
}

} // namespace

// The problem of a command line whose options do not fit its command, if any.
std::string Misfit(const Arguments& arguments) {
    // A failed parse may leave values such as a confidence of -1, so nothing else is judged then.
    // With --help, options and operands are not checked, and the result is empty unless parsing
    // complained.
    if (!arguments.problem.empty() || arguments.command == "--help") {
        return arguments.problem;
    }
    // Options go first, so that the operand count is judged for a command whose options already
    // fit.
    if (std::string misfit = OptionMisfit(arguments); !misfit.empty()) {
        return misfit;
    }
    return OperandMisfit(arguments);
}

} // namespace morvex::cli
