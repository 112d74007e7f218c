#include "LetterTables.h"

namespace morvex {

namespace {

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

const LetterTable* TableOf(Encoding encoding) {
    switch (encoding) {
    case Encoding::W:
        return &kWindows1250Table;
    case Encoding::L:
        return &kLatin2Table;
    case Encoding::I:
        return &kIso88592Table;
    case Encoding::K:
        return &kKamenickyTable;
    case Encoding::K8:
        return &kKoi8CsTable;
    case Encoding::M:
        return &kMacCeTable;
    case Encoding::US:
        return &kAsciiTable;
    case Encoding::U:
        break;
    }
    return nullptr;
}

} // namespace morvex
