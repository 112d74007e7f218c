#pragma once

#include <string>

// Backup names of files converted in place.
namespace morvex {

// The name with its extension (from the last dot after the last '/', a dot that
// begins the name not counted) replaced by ".bak", or ".bak" appended when it has
// none: a.b.txt gives a.b.bak, readme gives readme.bak, .profile gives .profile.bak.
std::string BackupName(const std::string& name);

// True for a name that is its own backup name but for letter case ("B.BAK",
// "b.bak"): converting it in place would make it its own backup.
bool IsBackupName(const std::string& name);

} // namespace morvex
