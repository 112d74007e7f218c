#pragma once

#include "File.h"
#include "Replacement.h"

#include <condition_variable>
#include <cstdint>
#include <future>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <vector>

// Files converted in place wait here, written in full beside their names, until a
// batch of them is made durable at once and then takes their names: one sync for
// many files, and after a power cut every name holds its old text or its whole new
// one. A full batch is made durable in the background while the next one is
// written, and takes its names when the next one is full or the run ends. Batches
// are bounded in files and bytes, so that a large folder never holds much more than
// its own size on the disk.
namespace morvex {

class CommitBatch {
public:
    static constexpr std::size_t kMostFiles = 128;
    static constexpr std::int64_t kMostBytes = std::int64_t{32} << 20;
    // Folders whose entries changed, held open until they are written out.
    static constexpr std::size_t kMostFolders = 64;

    // What became of a file of a batch.
    struct Result {
        std::string file; // its name, as messages show it
        bool committed = false;
        bool backupTaken = false; // its backup name was taken: nothing changed
        bool notTried = false;    // a failure before it ended the run: nothing changed
        bool folder = false;      // `file` is a folder whose entries could not be written out
        std::optional<FileError> error;
    };

    CommitBatch() = default;
    CommitBatch(const CommitBatch&) = delete;
    CommitBatch& operator=(const CommitBatch&) = delete;
    // Files not committed yet are removed; every original stays.
    ~CommitBatch();

    // Adds a new file written in full, to replace `original` and keep it as
    // `backup`. When that fills the batch, the batch before it takes its names (its
    // results are returned) and this one starts to be made durable. Only the first
    // file of a batch stays open (a batch of one syncs it by itself): the others are
    // closed here, so that a batch holds no descriptor per file.
    std::vector<Result> Add(Replacement replacement, std::string backup,
                            const struct stat& original, bool stopAtFailure);
    // Makes durable and commits every file still waiting (one file alone is synced
    // by itself), then writes out the folders whose names changed, so that the
    // names are durable when the run ends. The results in the order of Add; with
    // `stopAtFailure` the files after the first that fails stay as they were, told as
    // not tried. A folder that cannot be written out is one more result, with the
    // folder's name and `folder` set.
    std::vector<Result> Finish(bool stopAtFailure);

private:
    struct Pending {
        Replacement replacement;
        std::string file; // its name, as messages show it
        std::string backup;
        struct stat original;
        std::optional<FileError> error; // of closing or syncing it
    };
    struct Batch {
        std::vector<Pending> files;
        std::future<void> synced;
    };

    // Closes the filling batch's files and starts to make them durable.
    void Seal();
    // Makes the sealed batch's files durable with one sync for each file system.
    static void SyncFileSystems(Batch& batch);
    // Waits until the sealed batch is durable and gives its files their names; with
    // `stopAtFailure`, a failure also drops the files waiting in the filling batch.
    std::vector<Result> CommitSealed(bool stopAtFailure);
    // Waits for the batch's sync, if one runs: where it failed, every file of the
    // batch fails with its reason and keeps its old text.
    void WaitForSync(Batch& batch);
    void RememberFolder(const Replacement& replacement);
    // Writes out the folders whose names changed and lets them go; a failure is one
    // more result.
    void SyncChangedFolders(std::vector<Result>& results);

    std::vector<Pending> filling_;
    std::int64_t bytes_ = 0;
    std::unique_ptr<Batch> sealed_;
    std::vector<std::shared_ptr<const Folder>> changed_;
    // Originals replaced without a backup keep a second name until threads of their
    // own remove it while the run goes on: freeing blocks can take longer than
    // converting the file did.
    class AsideRemoval {
    public:
        AsideRemoval() = default;
        AsideRemoval(const AsideRemoval&) = delete;
        AsideRemoval& operator=(const AsideRemoval&) = delete;
        ~AsideRemoval() { Finish(); }
        void Add(std::vector<Replacement::Aside>& asides);
        // Waits until every name given is removed.
        void Finish();

    private:
        void Work();

        std::mutex lock_;
        std::condition_variable more_;
        std::vector<Replacement::Aside> queue_;
        bool finishing_ = false;
        std::vector<std::thread> threads_;
    };
    std::vector<Replacement::Aside> asides_; // of the batch being committed
    AsideRemoval removal_;
};

} // namespace morvex
