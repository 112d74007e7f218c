#pragma once

#include "jobs/ThreeParameterRun.h"

#include <string>

// The window program's three-parameter run where there is no screen: the file is
// converted as the window converts it (the window's 39 codes, its dBASE settings at
// their start: the Windows 1250 language driver, the index flag cleared), and what
// the window would show in message boxes goes to standard error. Nothing of Qt is
// needed, so that morvex32 SOURCE TARGET CODE in a script starts as fast as morvex.
namespace morvex {

// Converts `source` into `target` by `code` and returns the program's exit status: 0
// converted (or left as it was), 1 a file could not be read or written, 2 refused.
// `helpPage` is the help page named when the code is unknown.
int RunWithoutScreen(const std::string& source, const std::string& target, const std::string& code,
                     const std::string& helpPage);

// The exit status of a three-parameter run, on a screen or without one alike.
int ExitStatusOf(ThreeParameterOutcome outcome);

} // namespace morvex
