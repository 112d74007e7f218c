#pragma once

#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>

namespace morvex {

// A failing file operation: carries the file's name and the system's reason.
class FileError : public std::runtime_error {
public:
    FileError(std::string fileName, int errorNumber);

    const std::string& FileName() const noexcept { return fileName_; }
    int ErrorNumber() const noexcept { return errorNumber_; }

private:
    std::string fileName_;
    int errorNumber_;
};

// A target name that denotes the source file itself (a link, another spelling of
// the same path, another letter case on a case-insensitive file system).
class SameFileError : public std::runtime_error {
public:
    explicit SameFileError(std::string fileName);

    const std::string& FileName() const noexcept { return fileName_; }

private:
    std::string fileName_;
};

// An open file descriptor with byte-count reads and writes that throw FileError.
// The destructor closes it; Close() does the same but reports a failure.
class File {
public:
    File() = default;
    ~File();
    File(File&& other) noexcept;
    File& operator=(File&& other) noexcept;
    File(const File&) = delete;
    File& operator=(const File&) = delete;

    static File OpenRead(const std::string& name);
    // Creates the file, or empties it if it exists.
    static File Create(const std::string& name);
    // Like Create, but refuses with SameFileError, before anything is truncated,
    // when the name denotes the file open as `source`.
    static File CreateDistinctFrom(const std::string& name, const File& source);

    bool IsOpen() const noexcept { return fd_ >= 0; }
    const std::string& Name() const noexcept { return name_; }

    // Reads until `size` bytes are in or the file ends; returns the bytes read.
    std::size_t Read(std::uint8_t* data, std::size_t size);
    void Write(const std::uint8_t* data, std::size_t size);
    void Seek(std::int64_t offset);
    std::int64_t Size() const;
    void Close();

private:
    File(int fd, std::string name) : fd_(fd), name_(std::move(name)) {}

    int fd_ = -1;
    std::string name_;
};

} // namespace morvex
