#include "File.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>
#include <utility>

namespace morvex {

namespace {

std::string Describe(const std::string& fileName, const std::string& reason) {
    return "\"" + fileName + "\": " + reason;
}

// `mode` matters only when the flags create a file, and the process's umask still takes bits from
// it.
int OpenOrThrow(const std::string& name, int flags, mode_t mode = 0666) {
    int fd;
    do {
        fd = ::open(name.c_str(), flags | O_CLOEXEC, mode);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) {
        throw FileError(name, errno);
    }
    return fd;
}

// Calls `readSome(done)`, a read of the bytes from `done` on, until `size` bytes are
// in, it reports the end of the file, or `end` bytes are in; returns the bytes then in.
template <typename ReadSome>
std::size_t ReadUntilFull(const std::string& name, std::size_t done, std::size_t size,
                          ReadSome readSome, std::size_t end = SIZE_MAX) {
    while (done < size && done != end) {
        const ssize_t got = readSome(done);
        if (got < 0) {
            if (errno == EINTR) {
                continue;
            }
            throw FileError(name, errno);
        }
        if (got == 0) {
            break;
        }
        done += static_cast<std::size_t>(got);
    }
    return done;
}

} // namespace

FileError::FileError(std::string fileName, int errorNumber)
    : std::runtime_error(Describe(fileName, std::strerror(errorNumber))),
      fileName_(std::move(fileName)), errorNumber_(errorNumber) {}

FileError::FileError(std::string fileName, const std::string& reason)
    : std::runtime_error(Describe(fileName, reason)), fileName_(std::move(fileName)),
      errorNumber_(0) {}

File::~File() {
    if (fd_ >= 0) {
        ::close(fd_);
    }
}

File::File(File&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)), name_(std::move(other.name_)),
      unread_(std::move(other.unread_)), opened_(std::exchange(other.opened_, std::nullopt)),
      written_(std::exchange(other.written_, 0)),
      writeBehindFrom_(std::exchange(other.writeBehindFrom_, -1)),
      whole_(std::exchange(other.whole_, std::nullopt)),
      givenOfWhole_(std::exchange(other.givenOfWhole_, 0)),
      descriptorRead_(std::exchange(other.descriptorRead_, false)) {}

File& File::operator=(File&& other) noexcept {
    if (this != &other) {
        if (fd_ >= 0) {
            ::close(fd_);
        }
        fd_ = std::exchange(other.fd_, -1);
        name_ = std::move(other.name_);
        unread_ = std::move(other.unread_);
        opened_ = std::exchange(other.opened_, std::nullopt);
        written_ = std::exchange(other.written_, 0);
        writeBehindFrom_ = std::exchange(other.writeBehindFrom_, -1);
        whole_ = std::exchange(other.whole_, std::nullopt);
        givenOfWhole_ = std::exchange(other.givenOfWhole_, 0);
        descriptorRead_ = std::exchange(other.descriptorRead_, false);
    }
    return *this;
}

File File::Standard(int fd, std::string name) {
    // The copy shares its file position with `fd`, so reading through one moves the other too.
    const int copy = ::fcntl(fd, F_DUPFD_CLOEXEC, 0);
    if (copy < 0) {
        throw FileError(name, errno);
    }
    return File(copy, std::move(name));
}

File File::OpenRead(const std::string& name) {
    // O_NONBLOCK keeps a FIFO without a writer from blocking the open; anything but
    // a regular file is then refused, and reads of a regular file ignore the flag.
    File file(OpenOrThrow(name, O_RDONLY | O_NONBLOCK), name);
    // `opened_` is still empty here, so Status() asks the system; afterwards it returns this
    // snapshot even if the file grows. If a check below throws, the destructor of `file` closes
    // the descriptor.
    file.opened_ = file.Status();
    if (S_ISDIR(file.opened_->st_mode)) {
        throw FileError(name, EISDIR);
    }
    if (!S_ISREG(file.opened_->st_mode)) {
        throw FileError(name, kNotARegularFile);
    }
    return file;
}

File File::CreateNew(const std::string& name) {
    return File(OpenOrThrow(name, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW), name);
}

void File::Unread(const std::uint8_t* data, std::size_t size) {
    // Bytes go in front of those put back earlier: Unread "cd" and then "ab" reads as "abcd".
    unread_.insert(0, reinterpret_cast<const char*>(data), size);
}

std::size_t File::Read(std::uint8_t* data, std::size_t size) {
    std::size_t done = std::min(size, unread_.size());
    if (done > 0) {
        std::memcpy(data, unread_.data(), done);
        unread_.erase(0, done);
    }
    if (whole_ && !descriptorRead_) { // its end was seen: nothing follows
        const std::size_t n = std::min(size - done, whole_->size() - givenOfWhole_);
        std::memcpy(data + done, whole_->data() + givenOfWhole_, n);
        givenOfWhole_ += n;
        return done + n;
    }
    descriptorRead_ = true;
    return ReadUntilFull(name_, done, size, [this, data, size](std::size_t at) {
        return ::read(fd_, data + at, size - at);
    });
}

std::size_t File::ReadAt(std::uint8_t* data, std::size_t size, std::int64_t offset) const {
    if (whole_) {
        const std::size_t from = std::min(static_cast<std::size_t>(offset), whole_->size());
        const std::size_t n = std::min(size, whole_->size() - from);
        std::memcpy(data, whole_->data() + from, n);
        return n;
    }
    // From the start, the file ends where its status said once a read gets there: one
    // more read to see the end would cost a small file a system call. The status is
    // only trusted where a read agrees with it: /proc gives 0 and sysfs a guess, which
    // a read of fewer or more bytes shows, and those files are read to their end. One
    // that grows after its status was taken gives a first read of more, and is read on
    // too; one that grows after that is no longer what was read, which an in-place run
    // sees before it gives the new text the file's name.
    const std::size_t statusEnd = offset == 0 && opened_ && opened_->st_size > 0
                                      ? static_cast<std::size_t>(opened_->st_size)
                                      : SIZE_MAX;
    const std::size_t n = ReadUntilFull(
        name_, 0, size,
        [this, data, size, offset](std::size_t at) {
            return ::pread(fd_, data + at, size - at,
                           static_cast<off_t>(offset) + static_cast<off_t>(at));
        },
        statusEnd);
    // A read from the start that found the end holds the whole file: every later read,
    // the conversion's among them, is taken from it.
    if (offset == 0 && n < size) {
        whole_.emplace(reinterpret_cast<const char*>(data), n);
    }
    return n;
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
        // Taking no bytes without an error would otherwise repeat this loop forever, so it is
        // reported as a full disk.
        if (put == 0) {
            throw FileError(name_, ENOSPC);
        }
        done += static_cast<std::size_t>(put);
    }
    written_ += static_cast<std::int64_t>(size);
    // Advice only: a failed write-out shows in the sync that makes the file durable.
    constexpr std::int64_t kWriteBehindStep = std::int64_t{8} << 20;
    // With 3 MiB writes, nothing happens at 3 and 6 MiB; at 9 MiB the range from 0 to 9 is sent,
    // and the next one starts at 9. The offsets come from the count of bytes written, so they fit
    // a file written in sequence from its start.
    if (writeBehindFrom_ >= 0 && written_ - writeBehindFrom_ >= kWriteBehindStep) {
        ::sync_file_range(fd_, writeBehindFrom_, written_ - writeBehindFrom_,
                          SYNC_FILE_RANGE_WRITE);
        writeBehindFrom_ = written_;
    }
}

std::int64_t File::Size() const {
    return static_cast<std::int64_t>(Status().st_size);
}

struct stat File::Status() const {
    if (opened_) {
        return *opened_;
    }
    struct stat st {};
    if (::fstat(fd_, &st) != 0) {
        throw FileError(name_, errno);
    }
    return st;
}

void File::Close() {
    if (fd_ < 0) {
        return;
    }
    // The descriptor is given up before the close, so that neither a second Close() nor the
    // destructor closes a number that may by then belong to another file. For the same reason an
    // interrupted close isn't repeated: Linux has already released the descriptor.
    int fd = std::exchange(fd_, -1);
    if (::close(fd) != 0 && errno != EINTR) {
        throw FileError(name_, errno);
    }
}

bool RemoveFile(const std::string& name) noexcept {
    return ::unlink(name.c_str()) == 0;
}

} // namespace morvex
