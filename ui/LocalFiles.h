#pragma once

#include <QString>
#include <cstddef>
#include <string>
#include <string_view>

// Whole-file reads and writes for the window, with names as the window holds them.
namespace morvex {

// The name as the file system spells it.
std::string LocalName(const QString& name);

// At most `most` bytes from the start of a file; throws FileError.
std::string ReadFileBytes(const QString& name, std::size_t most);
// Creates or empties the file and writes the bytes; throws FileError.
void WriteFileBytes(const QString& name, std::string_view bytes);

} // namespace morvex
