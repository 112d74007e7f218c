#pragma once

#include "Conversion.h"
#include "Job.h"
#include "RunObserver.h"
#include "tools/CommitBatch.h"
#include "tools/Folder.h"

#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <sys/types.h>
#include <tuple>
#include <utility>
#include <vector>

// Converting files in place, each original kept under its backup name: one file
// (the window's file mode) or every file of a folder that matches a mask (its
// directory mode). Every file is read through its folder's descriptor, never
// through a symbolic link, and its new text takes its name only once it is
// durable: files wait in a batch that is made durable with one sync.
namespace morvex {

// In-place runs that share one batch of files waiting for their commit: `morvex -i`
// over many names is one of them. Finish() commits the last batch; files still
// waiting when it is dropped without Finish() are left unconverted.
class InPlaceRunner {
public:
    InPlaceRunner(Conversion& conversion, const RunRequest& request, RunObserver& observer);
    InPlaceRunner(const InPlaceRunner&) = delete;
    InPlaceRunner& operator=(const InPlaceRunner&) = delete;
    ~InPlaceRunner();

    // Converts `file` in place. Refuses a name that would be its own backup and an
    // undefined pair, both before anything changes; passes over a symbolic link and
    // leaves an empty file, or one whose backup name is taken, as it is.
    void ConvertFile(const std::string& file);
    // Converts in place every regular file of the mask's folder whose name matches
    // the mask's last part ("dir/*.txt"; "*.*" stands for every name), in the order
    // of their names. Subfolders (unless the run is recursive), symbolic links,
    // FIFOs, devices and backups are passed over. Without detection an undefined
    // pair refuses the whole run before anything changes. Returns how many names
    // matched, at every level of a recursive run; nothing when the folder was not
    // read (it could not be opened, or the run had ended or was refused).
    std::optional<std::size_t> ConvertFolder(const std::string& mask);
    // The same for the folder `path`, taken as it is named, and a `pattern` for the
    // names in it (and in its subfolders).
    std::optional<std::size_t> ConvertFolder(const std::string& path, const std::string& pattern);

    // Commits what waits and writes out the folders changed; what all the runs did.
    RunOutcome Finish();

private:
    // How a file's pair was chosen.
    enum class Choice { Convert, Unchanged, Refused };

    // Converts the matching files of `folder`, then goes down into its subfolders
    // when the run is recursive, `depth` levels below the folder the run was given.
    // Returns the folder, open still (or again, when it was let go deep down).
    std::shared_ptr<const Folder> ConvertIn(std::shared_ptr<const Folder> folder,
                                            const std::string& pattern, std::size_t depth);
    // Opens again the folder `path` (device and inode given), let go while its
    // subfolder `child` (if still open) was walked; a failure is told, naming the
    // folder whose further subfolders stay unvisited, and gives nothing.
    std::shared_ptr<const Folder> TakeBack(const Folder* child, const std::string& path,
                                           dev_t device, ino_t inode);
    // The matching entries of a folder, in the order of their names, each with the
    // reason it is passed over, if any; and its subfolders in a recursive run.
    struct Listing {
        struct Entry {
            std::string name;
            std::optional<Skip> passedOver; // not a regular file
        };
        std::vector<Entry> entries;
        std::vector<std::string> subfolders;
        std::vector<std::string> names; // every name the folder held, sorted
    };
    // Lists `folder` and adds the sizes of its matching files to the total; nothing,
    // the failure told, where it cannot be read.
    std::optional<Listing> List(const Folder& folder, const std::string& pattern);
    std::shared_ptr<const Folder> ConvertSubfolders(std::shared_ptr<const Folder> folder,
                                                    const std::vector<std::string>& subfolders,
                                                    const std::string& pattern, std::size_t depth);
    // Each of these returns whether the run goes on.
    bool Convert(const std::shared_ptr<const Folder>& folder, const std::string& name);
    // Runs `step` for `file`, telling what it throws as the file's failure or refusal.
    bool Guarded(const std::string& file, const std::function<bool()>& step);
    // The file `name` of `folder` (its path `file`), open as `input`: looked at, its
    // pair chosen, converted beside it.
    bool ConvertText(const std::shared_ptr<const Folder>& folder, const std::string& name,
                     const std::string& file, File& input, const struct stat& original);
    bool WriteBeside(const std::shared_ptr<const Folder>& folder, const std::string& name,
                     const std::string& file, const Job& job, File input,
                     const struct stat& original, const std::string& backup);
    // The job of the file `name` as the request has it; ChoosePair adds what the
    // file itself decides.
    Job JobFor(const std::string& name) const;
    Choice ChoosePair(const std::string& file, File& input, Job& job);
    // With --eol: true when `input` has only the line ends asked for (a table always).
    bool LineEndsRight(const std::string& file, const File& input) const;
    // A file whose encoding stays (`encoding`, or plain ASCII): unchanged, or copied
    // with its line ends changed.
    Choice CopyOrLeave(const std::string& file, const File& input, std::optional<Encoding> encoding,
                       Job& job);
    int PairNumber(std::optional<Encoding> source) const;
    bool ReadPairOnce();
    void Refuse(Refusal refusal, const std::string& file);
    bool Skipped(const std::string& file, Skip reason);
    bool Failed(const FileError& error);
    // Counts and reports what became of files committed; false when a failure ends
    // the run.
    bool Count(const std::vector<CommitBatch::Result>& results);

    Conversion& conversion_;
    const RunRequest& request_;
    RunObserver& observer_;
    bool directory_ = false;
    // The conversion of a folder run without detection, read once for all its files.
    int runNumber_ = 0;
    bool stopped_ = false;
    std::size_t matched_ = 0;
    // The folders walked, with the pattern they were walked with, and the names
    // taken for conversion, each in its folder.
    std::set<std::tuple<dev_t, ino_t, std::string>> visited_;
    std::set<std::tuple<dev_t, ino_t, std::string>> reached_;
    // The names of the folder whose files are being converted, as listed; null for
    // files named one by one.
    const std::vector<std::string>* listed_ = nullptr;
    // Levels below the run's folder that keep their folder open all the while.
    static constexpr std::size_t kOpenLevels = 64;
    RunOutcome outcome_;
    CommitBatch batch_;
};

// A runner for one file, finished.
RunOutcome RunInPlace(Conversion& conversion, const std::string& file, const RunRequest& request,
                      RunObserver& observer);
// A runner for one folder's mask, finished.
RunOutcome RunDirectory(Conversion& conversion, const std::string& mask, const RunRequest& request,
                        RunObserver& observer);

} // namespace morvex
