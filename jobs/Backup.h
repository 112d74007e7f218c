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

// How a run in place names the originals it keeps.
struct BackupNaming {
    enum class Kind {
        Extension, // NAME.bak, the extension replaced: the window's way
        Suffix,    // the whole name with `suffix` appended (index.html.orig)
        None,      // no backup: the new text replaces the original
    };
    Kind kind = Kind::Extension;
    std::string suffix{};

    // The backup name of `name`; empty when no backup is kept.
    std::string Of(const std::string& name) const;
    // True for a name a run of this naming takes for a backup and never converts: a
    // backup of either form ("B.BAK", "a.txt.bak"), or one that ends in the suffix.
    bool IsBackup(const std::string& name) const;
};

} // namespace morvex
