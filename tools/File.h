#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <sys/stat.h>

namespace morvex {

// The one error of a failing file operation: the file's name and the system's
// reason (an errno value), or a reason of the program's own.
class FileError : public std::runtime_error {
public:
    FileError(std::string fileName, int errorNumber);
    FileError(std::string fileName, const std::string& reason);

    const std::string& FileName() const noexcept { return fileName_; }
    // The errno value, or 0 for a reason of the program's own.
    int ErrorNumber() const noexcept { return errorNumber_; }

private:
    std::string fileName_;
    int errorNumber_;
};

// The reason given for a name that is there but is no regular file.
inline constexpr const char* kNotARegularFile = "není obyčejný soubor";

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

    // Opens a regular file for reading. A FIFO or a device is refused without
    // blocking; so is a directory.
    static File OpenRead(const std::string& name);
    // Creates a file that must not exist yet, never through a symbolic link.
    static File CreateNew(const std::string& name);
    // Takes over an open descriptor; `name` is what messages call the file.
    static File Adopt(int fd, std::string name) { return File(fd, std::move(name)); }
    // Standard input or output (`fd`), on a descriptor of its own that closing does
    // not take from the program.
    static File Standard(int fd, std::string name);

    bool IsOpen() const noexcept { return fd_ >= 0; }
    int Descriptor() const noexcept { return fd_; }
    const std::string& Name() const noexcept { return name_; }

    // Reads until `size` bytes are in or the file ends; returns the bytes read.
    std::size_t Read(std::uint8_t* data, std::size_t size);
    // Reads from `offset` until `size` bytes are in or the file ends, leaving the
    // position where it stands; returns the bytes read. A regular file only.
    std::size_t ReadAt(std::uint8_t* data, std::size_t size, std::int64_t offset) const;
    // Puts bytes back in front of what is still to be read: a stream that cannot seek
    // (standard input) can be looked at before it is converted.
    void Unread(const std::uint8_t* data, std::size_t size);
    void Write(const std::uint8_t* data, std::size_t size);
    std::int64_t Size() const;
    // The file's status; for a file opened for reading, as it was when opened.
    struct stat Status() const;
    // Keeps `status` as the status of the file as opened.
    void KeepStatus(const struct stat& status) { opened_ = status; }
    // From now on, every few megabytes written start to be written out to the disk,
    // so that a sync at the end finds most of a large file there already.
    void WriteBehind() { writeBehindFrom_ = 0; }
    void Close();

private:
    File(int fd, std::string name) : fd_(fd), name_(std::move(name)) {}

    int fd_ = -1;
    std::string name_;
    std::string unread_;                // bytes put back, read before the descriptor's
    std::optional<struct stat> opened_; // the status when opened for reading
    std::int64_t written_ = 0;
    std::int64_t writeBehindFrom_ = -1; // the first byte not yet sent to the disk, or -1
    // A file read whole by a ReadAt from its start (a small file looked at before it
    // is converted): later reads take their bytes from here, with no system call.
    mutable std::optional<std::string> whole_;
    std::size_t givenOfWhole_ = 0; // of it, by Read
    bool descriptorRead_ = false;  // Read has moved the descriptor's position
};

// True when two statuses are of one file (one device, one inode), under any names.
inline bool SameFile(const struct stat& a, const struct stat& b) {
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// True when `now` is the file `before` was, with nothing changed since: its size,
// modification and change times (the change time moves with any write, truncation,
// chmod, chown or ACL), mode and owner.
inline bool SameState(const struct stat& now, const struct stat& before) {
    return SameFile(now, before) && now.st_size == before.st_size &&
           now.st_mtim.tv_sec == before.st_mtim.tv_sec &&
           now.st_mtim.tv_nsec == before.st_mtim.tv_nsec &&
           now.st_ctim.tv_sec == before.st_ctim.tv_sec &&
           now.st_ctim.tv_nsec == before.st_ctim.tv_nsec && now.st_mode == before.st_mode &&
           now.st_uid == before.st_uid && now.st_gid == before.st_gid;
}

// Removes a file; false when it could not be removed (a missing file included).
bool RemoveFile(const std::string& name) noexcept;

} // namespace morvex
