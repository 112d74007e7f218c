#pragma once

#include "Arguments.h"

// morvex --detect: what detection finds in each file named or in the folders named.
namespace morvex::cli {

int DetectEncodings(const Arguments& arguments);

} // namespace morvex::cli
