#pragma once

#include "File.h"
#include "Folder.h"
#include "Temporaries.h"

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <sys/stat.h>
#include <vector>

// Writing a file that replaces another (or takes a name that is free) so that no
// failure, signal or power cut can cost a byte: the new text goes into a temporary
// file beside the final name, created exclusively and never through a symbolic
// link, its data is made durable, and only then is it renamed into place. Until
// then the old file stands untouched; on any error, a signal included, the
// temporary file goes.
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

    // A new file for `original`, open as `name` in `folder`, with its extended
    // attributes (its ACL among them), owner, group and mode. Throws FileError, also
    // when an attribute cannot be given to the new file.
    static Replacement InPlaceOf(std::shared_ptr<const Folder> folder, const std::string& name,
                                 const File& original);

    // True when `name` has the form of a temporary file's name (".NAME.morvex-" and
    // six letters or digits): one of a run under way, or left by one that was killed
    // or lost its power. Runs pass such files over.
    static bool IsTemporaryName(std::string_view name);

    // A second name a commit without a backup gave the original (one of the form
    // IsTemporaryName, registered for removal on a signal), so that the rename does
    // not free its blocks: removing it later, off the run's path, does.
    struct Aside {
        std::shared_ptr<const Folder> folder;
        std::string name;
        TemporaryRegistration registration;
        // Removes the name (a failure leaves a leftover that runs pass over).
        void Remove();
    };

    // A moved-from replacement owns no temporary file any more.
    Replacement(Replacement&& other) noexcept;
    Replacement& operator=(Replacement&&) = delete;
    Replacement(const Replacement&) = delete;
    ~Replacement();

    // The file to write. Messages name the target, not the temporary file.
    File& Output() { return output_; }
    const Folder& Place() const { return *folder_; }
    const std::shared_ptr<const Folder>& PlaceShared() const { return folder_; }

    // Makes the new file's data durable, closes it and renames it over the target.
    // Throws FileError; the temporary file is then gone and the target as it was.
    void Commit();

    // Makes the new file's data durable by itself (fdatasync). A batch of files is
    // made durable together instead, by syncing their file system.
    void SyncData();
    // Closes the new file. Throws FileError; the temporary file is then gone.
    void Close();
    // Closes the new file, whose data must be durable by now, and gives the target
    // the name `backup` too (a hard link where the file system has them, else a
    // rename that never replaces a file), then renames the new file over the target.
    // `original` is the status of the file that was converted: a target that is no
    // longer that file, or that changed since (SameState), is a failure and stays. A backup name
    // that already holds that very file (left by a commit that a power cut interrupted) counts as
    // the backup. False, with nothing changed, when `backup` is taken by another file. Throws
    // FileError; the folder then holds what it held before, or the message says
    // what stayed. An empty `backup` keeps none: the new file replaces the target,
    // and with `asides` the original keeps a name there for the caller to remove.
    bool CommitKeepingBackup(const std::string& backup, const struct stat& original,
                             std::vector<Aside>* asides = nullptr);

private:
    Replacement(std::shared_ptr<const Folder> folder, std::string target, std::string shownName,
                const struct stat* like, const File* attributesFrom);
    static std::optional<Replacement> Prepare(const std::string& target, const File* source);
    // Removes the temporary file (signals held off), keeping the first error.
    void Discard() noexcept;
    // The new file takes the target's name; false with errno set when it cannot.
    bool RenameIntoPlace() const;
    // A name for a temporary file of the target's: ".NAME.morvex-" and random letters.
    std::string TemporaryName() const;
    // Gives the target a second name of its own (see Aside) and renames the new file
    // over it. False, with nothing changed, where no second name can be made.
    bool RenameKeepingAside(std::vector<Aside>& asides);
    // The steps of CommitKeepingBackup once the target is known to be as it was read,
    // `shown` the name its messages give: the backup as a second name (a hard link),
    // or, on a file system without hard links, CommitMovingToBackup.
    bool CommitWithBackup(const std::string& shown, const std::string& backup,
                          const struct stat& original);
    bool CommitMovingToBackup(const std::string& shown, const std::string& backup);
    // RenameIntoPlace, or the temporary file goes and FileError says why.
    void RenameIntoPlaceOrThrow(const std::string& shown);
    // The new file holds the target's name: there is no temporary file to remove.
    void Committed();

    std::shared_ptr<const Folder> folder_; // outlives the registration, which uses it
    std::string target_;                   // the name the new file takes, in the folder
    std::string temporary_;                // empty once renamed or removed
    TemporaryRegistration registration_;
    File output_;
};

} // namespace morvex
