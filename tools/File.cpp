#include "File.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace morvex {

namespace {

std::string Describe(const std::string& fileName, int errorNumber) {
    return "\"" + fileName + "\": " + std::strerror(errorNumber);
}

int OpenOrThrow(const std::string& name, int flags) {
    int fd;
    do {
        fd = ::open(name.c_str(), flags | O_CLOEXEC, 0666);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) {
        throw FileError(name, errno);
    }
    return fd;
}

void RejectDirectory(int fd, const std::string& name) {
    struct stat st {};
    if (::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode)) {
        ::close(fd);
        throw FileError(name, EISDIR);
    }
}

} // namespace

FileError::FileError(std::string fileName, int errorNumber)
    : std::runtime_error(Describe(fileName, errorNumber)), fileName_(std::move(fileName)),
      errorNumber_(errorNumber) {}

SameFileError::SameFileError(std::string fileName)
    : std::runtime_error("\"" + fileName + "\" is the source file itself"),
      fileName_(std::move(fileName)) {}

File::~File() {
    if (fd_ >= 0) {
        ::close(fd_);
    }
}

File::File(File&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)), name_(std::move(other.name_)) {}

File& File::operator=(File&& other) noexcept {
    if (this != &other) {
        if (fd_ >= 0) {
            ::close(fd_);
        }
        fd_ = std::exchange(other.fd_, -1);
        name_ = std::move(other.name_);
    }
    return *this;
}

File File::OpenRead(const std::string& name) {
    int fd = OpenOrThrow(name, O_RDONLY);
    RejectDirectory(fd, name);
    return File(fd, name);
}

File File::Create(const std::string& name) {
    return File(OpenOrThrow(name, O_WRONLY | O_CREAT | O_TRUNC), name);
}

File File::CreateDistinctFrom(const std::string& name, const File& source) {
    // Open without truncating, compare identities, and only then empty the file,
    // so that no spelling of the source's name can ever truncate it.
    File target(OpenOrThrow(name, O_WRONLY | O_CREAT), name);
    struct stat sourceStat {};
    struct stat targetStat {};
    if (::fstat(source.fd_, &sourceStat) != 0) {
        throw FileError(source.name_, errno);
    }
    if (::fstat(target.fd_, &targetStat) != 0) {
        throw FileError(name, errno);
    }
    if (sourceStat.st_dev == targetStat.st_dev && sourceStat.st_ino == targetStat.st_ino) {
        throw SameFileError(name);
    }
    // Only a file with content is emptied: ext4 takes a truncation as the sign of a file
    // being replaced and writes the new content out at close, which a new file need not.
    if (S_ISREG(targetStat.st_mode) && targetStat.st_size > 0 && ::ftruncate(target.fd_, 0) != 0) {
        throw FileError(name, errno);
    }
    return target;
}

std::size_t File::Read(std::uint8_t* data, std::size_t size) {
    std::size_t done = 0;
    while (done < size) {
        ssize_t got = ::read(fd_, data + done, size - done);
        if (got < 0) {
            if (errno == EINTR) {
                continue;
            }
            throw FileError(name_, errno);
        }
        if (got == 0) {
            break;
        }
        done += static_cast<std::size_t>(got);
    }
    return done;
}

void File::Write(const std::uint8_t* data, std::size_t size) {
    std::size_t done = 0;
    while (done < size) {
        ssize_t put = ::write(fd_, data + done, size - done);
        if (put < 0) {
            if (errno == EINTR) {
                continue;
            }
            throw FileError(name_, errno);
        }
        if (put == 0) {
            throw FileError(name_, ENOSPC);
        }
        done += static_cast<std::size_t>(put);
    }
}

void File::Seek(std::int64_t offset) {
    if (::lseek(fd_, static_cast<off_t>(offset), SEEK_SET) < 0) {
        throw FileError(name_, errno);
    }
}

std::int64_t File::Size() const {
    struct stat st {};
    if (::fstat(fd_, &st) != 0) {
        throw FileError(name_, errno);
    }
    return static_cast<std::int64_t>(st.st_size);
}

void File::Close() {
    if (fd_ < 0) {
        return;
    }
    int fd = std::exchange(fd_, -1);
    if (::close(fd) != 0 && errno != EINTR) {
        throw FileError(name_, errno);
    }
}

} // namespace morvex
