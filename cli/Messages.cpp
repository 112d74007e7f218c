/*
 * Keeps the wording of conversion and --detect alike: the text builders return pieces that callers
 * join into longer messages, while the two printers add the prefix and the newline and write to
 * standard error.
 */
#include "Messages.h"

#include <cstdio>

namespace morvex::cli {

void PrintFileError(const FileError& error) {
    std::fprintf(stderr, "morvex: %s\n", error.what());
}

void PrintAboutFile(const std::string& file, std::string_view text) {
    // A string_view need not end in a zero byte, so its length goes along as the precision.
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

std::string MixedText(Encoding rest) {
    return "smíšené: UTF-8 a " + std::string(Describe(rest).caption);
}

std::string UncertainText(Encoding choice, std::optional<Encoding> mixedWith, int confidence) {
    // With `mixedWith` set, `choice` does not appear in the text.
    return "kódování nejisté: " +
           (mixedWith ? MixedText(*mixedWith) : std::string(Describe(choice).caption)) +
           ", jistota " + std::to_string(confidence) + " %";
}

} // namespace morvex::cli
