/*
 * Fails the build when an entry of LetterOrder is not two bytes long.
 */
#include "LetterTables.h"

namespace morvex {

namespace {

// Utf8Decoder indexes bytes 0 and 1 of each letter without checking its size.
constexpr bool AllTwoByteForms() {
    for (std::string_view letter : LetterOrder) {
        if (letter.size() != 2) {
            return false;
        }
    }
    return true;
}
static_assert(AllTwoByteForms(), "every letter has a two-byte UTF-8 form");

} // namespace

} // namespace morvex
