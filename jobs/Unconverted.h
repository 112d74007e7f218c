#pragma once

#include "kernels/Encodings.h"

#include <cstdint>
#include <string>

// What a conversion out of UTF-8 could not convert, and how it is told.
namespace morvex {

// Characters the target lacks, kept as UTF-8, and bytes that are no UTF-8, kept as
// they were; and where the first of them stands: line and column (in characters),
// from 1.
struct Unconverted {
    std::uint64_t lacking = 0;
    std::uint64_t invalid = 0;
    bool firstInvalid = false; // the first is a byte that is no UTF-8
    std::uint64_t line = 0;
    std::uint64_t column = 0;
};

// "3 znaky nemají v kódování WINDOWS 1250 obdobu (první na řádku 4, sloupci 17),
// ponechány jako UTF-8": what a converted file kept, for a line about it.
std::string UnconvertedMessage(const Unconverted& kept, Encoding target);
// "na řádku 4, sloupci 17 je znak, který nemá v kódování WINDOWS 1250 obdobu, soubor
// nepřeveden (--strict)": why a strict conversion refused the file.
std::string StrictRefusalMessage(const Unconverted& kept, Encoding target);

} // namespace morvex
