#pragma once

#include <QString>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <sys/types.h>

// Whole-file reads and writes for the window, with names as the window holds them.
namespace morvex {

// The name as the file system spells it, and back.
std::string LocalName(const QString& name);
QString ShownName(const std::string& name);

// Which file a name stands for (where a symbolic link points): its device and inode.
struct FileIdentity {
    dev_t device;
    ino_t inode;
    bool operator==(const FileIdentity&) const = default;
};
// None when the name stands for no file.
std::optional<FileIdentity> IdentityOf(const std::string& localName);

// At most `most` bytes from the start of a file; throws FileError.
std::string ReadFileBytes(const QString& name, std::size_t most);
std::string ReadFileBytes(const std::string& localName, std::size_t most);
// Writes the bytes as the file's whole new content, replacing it in one step (or
// creating it); throws FileError.
void WriteFileBytes(const QString& name, std::string_view bytes);
// Writes the bytes into a new file, which must not exist yet; throws FileError.
void CreateFileWithBytes(const QString& name, std::string_view bytes);

} // namespace morvex
