#pragma once

#include "Conversion.h"
#include "RunObserver.h"

#include <string>

// Converting files in place, each original kept under its backup name: one file
// (the window's file mode) or every file of a folder that matches a mask (its
// directory mode).
namespace morvex {

// Converts `file` in place. Refuses a name that would be its own backup and an
// undefined pair, both before anything changes; leaves an empty file, or one whose
// backup name is taken, as it is.
RunOutcome RunInPlace(Conversion& conversion, const std::string& file, const RunRequest& request,
                      RunObserver& observer);

// Converts in place every regular file of the mask's folder whose name matches the
// mask's last part ("dir/*.txt"; "*.*" stands for every name), in the order of their
// names. Subfolders, symbolic links, FIFOs, devices and backups are passed over.
// Without detection an undefined pair refuses the whole run before anything changes.
RunOutcome RunDirectory(Conversion& conversion, const std::string& mask, const RunRequest& request,
                        RunObserver& observer);

} // namespace morvex
