#include "LocalFiles.h"

#include "tools/File.h"

#include <QFile>

namespace morvex {

std::string LocalName(const QString& name) {
    return QFile::encodeName(name).toStdString();
}

std::string ReadFileBytes(const QString& name, std::size_t most) {
    File file = File::OpenRead(LocalName(name));
    std::string bytes(most, '\0');
    bytes.resize(file.Read(reinterpret_cast<std::uint8_t*>(bytes.data()), bytes.size()));
    file.Close();
    return bytes;
}

void WriteFileBytes(const QString& name, std::string_view bytes) {
    File file = File::Create(LocalName(name));
    file.Write(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
    file.Close();
}

} // namespace morvex
