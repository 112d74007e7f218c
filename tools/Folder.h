#pragma once

#include "File.h"

#include <memory>
#include <optional>
#include <string>
#include <sys/stat.h>
#include <utility>
#include <vector>

// A folder held open by its descriptor. Every name in it is looked up through that
// descriptor, and a last part that is a symbolic link is never followed: what a run
// reads and replaces stays in the folder it listed, whatever is renamed or linked
// into the path meanwhile.
namespace morvex {

class Folder {
public:
    // Opens the folder `path` ("" is the working folder). The path is followed as
    // given: the user named it. Throws FileError.
    static std::shared_ptr<const Folder> Open(const std::string& path);
    // The folder `name` inside this one, never through a symbolic link. Throws
    // FileError.
    std::shared_ptr<const Folder> OpenSubfolder(const std::string& name) const;
    // The folder this one is in, reached through "..", which must be the folder
    // `device` and `inode`, shown as `path` (as PathOf("") showed it). Throws
    // FileError, naming `path`, also when the folder is another by now.
    std::shared_ptr<const Folder> OpenParent(const std::string& path, dev_t device,
                                             ino_t inode) const;
    // The folder of `path` and its last part: "a/b.txt" gives "a/" and "b.txt".
    static std::pair<std::shared_ptr<const Folder>, std::string> OfFile(const std::string& path);

    ~Folder();
    Folder(const Folder&) = delete;
    Folder& operator=(const Folder&) = delete;

    int Descriptor() const noexcept { return fd_; }
    // The name as messages show it: the folder's path as given, then `name`.
    std::string PathOf(const std::string& name) const { return prefix_ + name; }

    // Opens the regular file `name` for reading. A symbolic link, a folder, a FIFO or
    // a device is refused without blocking. Throws FileError.
    File OpenRegular(const std::string& name) const;
    // The status of `name` itself (a link is not followed); empty when there is no
    // such name. Throws FileError for any other failure.
    std::optional<struct stat> Status(const std::string& name) const;
    // Every name in the folder but "." and "..".
    std::vector<std::string> Names() const;

    // Writes out the folder's own entries (fsync).
    void Sync() const;
    // Writes out everything written to the file system the folder is on (syncfs).
    void SyncFileSystem() const;
    dev_t Device() const noexcept { return status_.st_dev; }
    ino_t Inode() const noexcept { return status_.st_ino; }

    // True when this process may not rename a file over `file`, a file of this
    // folder, because the folder is sticky (as /tmp is): only the file's owner, the
    // folder's owner and root may replace or remove it there.
    bool KeepsFromReplacing(const struct stat& file) const;

    // True when the folder has a default ACL, which new files in it inherit.
    bool HasDefaultAcl() const;

private:
    Folder(int fd, std::string prefix, const struct stat& status)
        : fd_(fd), prefix_(std::move(prefix)), status_(status) {}

    int fd_;
    std::string prefix_; // "" or the path as given, ending in '/'
    struct stat status_;
    mutable int defaultAcl_ = -1; // unknown until asked
};

} // namespace morvex
