#pragma once

#include <string>

// Backup names of files converted in place.
namespace morvex {

// The name with its extension (from the last dot after the last '/') replaced by
// ".bak", or ".bak" appended when it has none: a.b.txt gives a.b.bak, readme gives
// readme.bak.
std::string BackupName(const std::string& name);

// Renames `from` to `to` only if no file of that name exists: unlike rename(2) it
// never replaces a file. False when the rename did not happen.
bool RenameWithoutReplacing(const std::string& from, const std::string& to);

} // namespace morvex
