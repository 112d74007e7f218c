#include "Backup.h"

#include <algorithm>

namespace morvex {

std::string BackupName(const std::string& name) {
    std::size_t dot = name.rfind('.');
    std::size_t slash = name.rfind('/');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) {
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

} // namespace morvex
