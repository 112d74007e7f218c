/*
 * Builds the Czech sentences that tell what a conversion out of UTF-8 left over, from the counts
 * and position in an Unconverted. The message for a converted file fits noun, verb and participle
 * to the counts; the strict refusal names just the first obstacle. Both word the position through
 * the same helper.
 */
#include "Unconverted.h"

namespace morvex {

namespace {

// The Czech forms of a count: 1, 2 to 4, and 0 or 5 and more.
std::string Counted(std::uint64_t n, const char* one, const char* few, const char* many) {
    // The whole number decides, not its last digit: 22 takes `many`, as 5 does.
    return std::to_string(n) + " " + (n == 1 ? one : n >= 2 && n <= 4 ? few : many);
}

std::string Where(const Unconverted& kept) {
    return "řádku " + std::to_string(kept.line) + ", sloupci " + std::to_string(kept.column);
}

} // namespace

std::string UnconvertedMessage(const Unconverted& kept, Encoding target) {
    std::string text;
    if (kept.lacking > 0) {
        text = Counted(kept.lacking, "znak nemá", "znaky nemají", "znaků nemá") + " v kódování " +
               std::string(Describe(target).caption) + " obdobu";
    }
    if (kept.invalid > 0) {
        // The joining word is needed only when the part about lacking characters was written
        // before.
        text += text.empty() ? "" : " a ";
        text += Counted(kept.invalid, "bajt není", "bajty nejsou", "bajtů není") + " platné UTF-8";
    }
    // The participle agrees with the count of one kind; two kinds are plural.
    const std::uint64_t alone = kept.lacking > 0 && kept.invalid > 0 ? 2
                                : kept.lacking > 0                   ? kept.lacking
                                                                     : kept.invalid;
    // With at least one count above zero, `alone` is 1 or more, so `<= 4` means 2 to 4: five
    // lacking characters give "ponecháno", but five and one invalid byte give 2 and "ponechány".
    const char* participle = alone == 1 ? "ponechán" : alone <= 4 ? "ponechány" : "ponecháno";
    // One invalid byte rules out "jako UTF-8", which would be untrue of it.
    return text + " (první na " + Where(kept) + "), " + participle +
           (kept.invalid > 0 ? " beze změny" : " jako UTF-8");
}

std::string StrictRefusalMessage(const Unconverted& kept, Encoding target) {
    return "na " + Where(kept) + " je " +
           (kept.firstInvalid ? std::string("bajt, který není platné UTF-8")
                              : "znak, který nemá v kódování " +
                                    std::string(Describe(target).caption) + " obdobu") +
           ", soubor nepřeveden (--strict)";
}

} // namespace morvex
