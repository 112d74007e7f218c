#pragma once

#include "File.h"
#include "Temporaries.h"

#include <optional>
#include <string>

// Writing a file that replaces another (or takes a name that is free) so that no
// failure can cost a byte: the new text goes into a temporary file beside the final
// name, created exclusively and never through a symbolic link, and is renamed into
// place only when complete. Until then the old file stands untouched; on any error,
// a signal included, the temporary file goes.
namespace morvex {

// What a job that writes one file into another did, when no error stopped it.
enum class WriteOutcome {
    Written,
    // The target is the source under another name (or the same): nothing was written.
    TargetIsSource,
};

class Replacement {
public:
    // A new file for `target`. An existing target keeps its owner, group and mode;
    // a new one gets the mode the umask leaves. A target that is a symbolic link is
    // replaced where the link points, and the link stays. Empty when the target is
    // the file open as `source` (under any name): nothing has been created then.
    // Throws FileError when the target is no regular file or the temporary file
    // cannot be created.
    static std::optional<Replacement> Of(const std::string& target, const File& source);
    // The same for a target written from no file.
    static Replacement Of(const std::string& target);

    // A new file for the one open as `original`, under its name, with its owner,
    // group and mode.
    static Replacement InPlaceOf(const File& original);

    // A moved-from replacement owns no temporary file any more.
    Replacement(Replacement&& other) noexcept;
    Replacement& operator=(Replacement&&) = delete;
    Replacement(const Replacement&) = delete;
    ~Replacement();

    // The file to write. Messages name the target, not the temporary file.
    File& Output() { return output_; }

    // Closes the new file and renames it over the target. Throws FileError; the
    // temporary file is then gone and the target as it was.
    void Commit();

    // Closes the new file, gives the target the name `backup` too (a hard link where
    // the file system has them, else a rename that never replaces) and renames the
    // new file over the target. False, with nothing changed, when `backup` is taken.
    // Throws FileError; the folder then holds what it held before.
    bool CommitKeepingBackup(const std::string& backup);

private:
    static std::optional<Replacement> Prepare(const std::string& target, const File* source);
    // `shownName` is what messages call the file.
    Replacement(std::string target, std::string shownName, const struct stat* like);
    void CloseOutput();

    std::string target_;    // the name the new file takes
    std::string temporary_; // empty once renamed or removed
    TemporaryRegistration registration_;
    File output_;
};

} // namespace morvex
