/*
 * Turns the window's file names into the file system's bytes and passes whole contents through
 * File and Replacement, whose exceptions go on to the caller.
 */
#include "LocalFiles.h"

#include "tools/File.h"
#include "tools/Replacement.h"

#include <QFile>
#include <sys/stat.h>

namespace morvex {

namespace {

const std::uint8_t* Data(std::string_view bytes) {
    return reinterpret_cast<const std::uint8_t*>(bytes.data());
}

} // namespace

std::string LocalName(const QString& name) {
    return QFile::encodeName(name).toStdString();
}

QString ShownName(const std::string& name) {
    return QFile::decodeName(QByteArray::fromStdString(name));
}

std::optional<FileIdentity> IdentityOf(const std::string& localName) {
    struct stat status {};
    // stat follows symbolic links, so a link and its target compare equal. Any failure gives none,
    // a folder that may not be searched included.
    if (::stat(localName.c_str(), &status) != 0) {
        return std::nullopt;
    }
    return FileIdentity{status.st_dev, status.st_ino};
}

std::string ReadFileBytes(const QString& name, std::size_t most) {
    return ReadFileBytes(LocalName(name), most);
}

std::string ReadFileBytes(const std::string& localName, std::size_t most) {
    File file = File::OpenRead(localName);
    std::string bytes(most, '\0');
    // The buffer is allocated at full size, then cut to the count read: a 10-byte file with `most`
    // at 2300 gives 10 bytes.
    bytes.resize(file.Read(reinterpret_cast<std::uint8_t*>(bytes.data()), bytes.size()));
    file.Close();
    return bytes;
}

void WriteFileBytes(const QString& name, std::string_view bytes) {
    Replacement replacement = Replacement::Of(LocalName(name));
    replacement.Output().Write(Data(bytes), bytes.size());
    // Commit comes last, so an exception while writing skips it.
    replacement.Commit();
}

void CreateFileWithBytes(const QString& name, std::string_view bytes) {
    File file = File::CreateNew(LocalName(name));
    file.Write(Data(bytes), bytes.size());
    file.Close();
}

} // namespace morvex
