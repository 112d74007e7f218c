#pragma once

#include "TestSupport.h"

#include <QSettings>
#include <QString>
#include <filesystem>

namespace morvex::test {

inline QString Q(const std::string& path) {
    return QString::fromStdString(path);
}

// Gives windows made from now on a private working folder and settings store in `dir`.
inline void UseFolderForWindows(const TempDir& dir) {
    qputenv("XDG_RUNTIME_DIR", QByteArray::fromStdString(dir / "run"));
    std::filesystem::create_directory(dir / "run");
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, Q(dir / "config"));
}

} // namespace morvex::test
