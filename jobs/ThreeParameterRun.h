#pragma once

#include "Conversion.h"
#include "ConversionCodes.h"
#include "FileJob.h"
#include "RunObserver.h"

#include <optional>
#include <string>
#include <string_view>

// Converting one file named by three parameters: source, target, conversion code.
// The window started with three parameters and `morvex SOURCE TARGET CODE` both run
// this.
namespace morvex {

// A code as the command line reads it: the source (none where the code's source
// letter is "A": detection finds it) and the target.
struct ConversionPair {
    std::optional<Encoding> source;
    Encoding target;
};

// Reads a code in any letter case: one of the codes of `pairs`, or on the command
// line "A" followed by a target letter. Nothing for an unknown code.
std::optional<ConversionPair> ReadConversionPair(std::string_view code, PairSet pairs);

// How the run reads its parameters.
struct ThreeParameterOptions {
    // A .DBF target gets the language driver byte of the code's target; its index flag
    // is cleared unless told otherwise ("zruš index" is checked as the window starts).
    bool clearIndexFlag = true;
    // The window's 39 codes, or the command line's 49 and "A" for a detected source.
    PairSet pairs = PairSet::Window;
    // "-" names standard input as the source and standard output as the target.
    bool streams = false;
    // A target converted into UTF-8 that declares its encoding declares UTF-8: its
    // kind by its name, or `declaring` where that is set (standard output has no name).
    bool rewriteCharset = true;
    std::optional<DeclaringKind> declaring = std::nullopt;
    // Every line end becomes this one (--eol); an empty code then keeps the encoding.
    // A binary source is passed over unless `convertBinary` (-f) says otherwise.
    std::optional<LineEnd> eol = std::nullopt;
    bool convertBinary = false;
    // Out of UTF-8: a byte the target lacks refuses the file instead of being kept.
    bool strict = false;
    // Detection chooses among these encodings only, and a choice less sure than
    // `minConfidence` percent is refused.
    EncodingSet candidates = kAnyEncoding;
    int minConfidence = 0;
};

enum class ThreeParameterOutcome {
    Converted,
    Unchanged,      // detected in the target encoding, or plain ASCII, with its line ends
                    // right: copied as it was
    UnknownCode,    // refused: no file was touched
    SameFile,       // refused: the target is the source; no file was touched
    DbaseIntoUtf8,  // refused: a dBASE table into UTF-8; no file was touched
    BadDbase,       // refused: a dBASE table it cannot read; no file was touched
    DeclarationCut, // refused: the target's declaration cannot be rewritten whole;
                    // nothing was written
    NotConvertible, // refused (strict): a byte that does not decode into the target;
                    // a target file stays as it was
    UndefinedPair,  // refused: detection found no encoding, or the pair has no conversion
    Uncertain,      // refused: detection chose less surely than asked; nothing was written
    MixedInto8Bit,  // refused: UTF-8 put together with 8-bit text, into an 8-bit encoding
    Binary,         // with eol: a binary source passed over; nothing was written
    Failed,         // a file could not be read or written: reported to the observer, and
                    // the target is as it was
};

// Converts `source` into `target` with the conversion `code`. A target file is either
// its old content or the complete new text, never anything between.
ThreeParameterOutcome RunThreeParameters(Conversion& conversion, const std::string& source,
                                         const std::string& target, std::string_view code,
                                         const ThreeParameterOptions& options,
                                         RunObserver& observer);

} // namespace morvex
