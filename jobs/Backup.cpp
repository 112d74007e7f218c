#include "Backup.h"

#include <algorithm>

namespace morvex {

std::string BackupName(const std::string& name) {
    const std::size_t slash = name.rfind('/');
    const std::size_t base = slash == std::string::npos ? 0 : slash + 1;
    const std::size_t dot = name.rfind('.');
    // A dot that begins the name (.profile) hides the file; it starts no extension.
    if (dot == std::string::npos || dot <= base) {
        return name + ".bak";
    }
    return name.substr(0, dot) + ".bak";
}

bool IsBackupName(const std::string& name) {
    const std::string backup = BackupName(name);
    auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; };
    return std::equal(name.begin(), name.end(), backup.begin(), backup.end(),
                      [&lower](char a, char b) { return lower(a) == lower(b); });
}

std::string BackupNaming::Of(const std::string& name) const {
    switch (kind) {
    case Kind::Extension:
        return BackupName(name);
    case Kind::Suffix:
        return name + suffix;
    case Kind::None:
        break;
    }
    return {};
}

bool BackupNaming::IsBackup(const std::string& name) const {
    // A backup of either program (NAME.bak, or the whole name and .bak) is one in every
    // run, whatever this run names its own.
    return IsBackupName(name) || (kind == Kind::Suffix && name.ends_with(suffix));
}

} // namespace morvex
