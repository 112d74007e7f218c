#pragma once

#include <string_view>

// The names a document may give its encoding.
namespace morvex {

// True when `label` (ASCII whitespace around it ignored, any letter case) names an
// encoding: one of the labels of the WHATWG Encoding Standard, which browsers read,
// or a common name of an encoding of this program that browsers do not know (cp852,
// kamenicky, koi8-cs, x-mac-ce...). A page that declares one of these declares its
// encoding; anything else ("x", a template's placeholder) is no declaration.
bool NamesAnEncoding(std::string_view label);

} // namespace morvex
