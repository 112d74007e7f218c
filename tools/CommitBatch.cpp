#include "CommitBatch.h"

#include "Temporaries.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <exception>
#include <map>
#include <new>
#include <system_error>
#include <utility>

namespace morvex {

CommitBatch::~CommitBatch() {
    if (sealed_ && sealed_->synced.valid()) {
        sealed_->synced.wait();
    }
    removal_.Add(asides_);
}

std::vector<CommitBatch::Result> CommitBatch::Add(Replacement replacement, std::string backup,
                                                  const struct stat& original, bool stopAtFailure) {
    bytes_ += original.st_size;
    std::string file = replacement.Output().Name();
    filling_.push_back(
        {std::move(replacement), std::move(file), std::move(backup), original, std::nullopt});
    // The first file stays open until the batch is known to hold more.
    const auto close = [](Pending& pending) {
        try {
            pending.replacement.Close(); // a file system may report a failed write only now
        } catch (const FileError& error) {
            pending.error = error;
        }
    };
    if (filling_.size() == 2) {
        close(filling_.front());
    }
    if (filling_.size() >= 2) {
        close(filling_.back());
    }
    if (filling_.size() < kMostFiles && bytes_ < kMostBytes) {
        return {};
    }
    std::vector<Result> results = CommitSealed(stopAtFailure);
    if (!filling_.empty()) { // not dropped by a failure that ends the run
        Seal();
    }
    return results;
}

std::vector<CommitBatch::Result> CommitBatch::Finish(bool stopAtFailure) {
    std::vector<Result> results = CommitSealed(stopAtFailure);
    if (!filling_.empty()) {
        Seal();
        std::vector<Result> last = CommitSealed(stopAtFailure);
        results.insert(results.end(), std::make_move_iterator(last.begin()),
                       std::make_move_iterator(last.end()));
    }
    removal_.Add(asides_);
    removal_.Finish();
    SyncChangedFolders(results);
    return results;
}

void CommitBatch::SyncChangedFolders(std::vector<Result>& results) {
    for (const std::shared_ptr<const Folder>& folder : std::exchange(changed_, {})) {
        try {
            folder->Sync();
        } catch (const FileError& error) {
            results.push_back(
                {.file = error.FileName(),
                 .folder = true,
                 .error = FileError(error.FileName(),
                                    "změny ve složce nelze zapsat na disk: " +
                                        std::string(std::strerror(error.ErrorNumber())))});
        }
    }
}

void CommitBatch::SyncFileSystems(Batch& batch) {
    std::map<dev_t, const Folder*> places;
    for (const Pending& pending : batch.files) {
        if (!pending.error) {
            places.try_emplace(pending.replacement.Place().Device(), &pending.replacement.Place());
        }
    }
    for (const auto& [device, folder] : places) {
        std::optional<std::string> failure;
        try {
            folder->SyncFileSystem();
        } catch (const FileError& error) {
            failure = error.what();
        }
        if (!failure) {
            continue;
        }
        for (Pending& pending : batch.files) {
            if (!pending.error && pending.replacement.Place().Device() == device) {
                pending.error = FileError(pending.file, *failure);
            }
        }
    }
}

void CommitBatch::Seal() {
    auto batch = std::make_unique<Batch>();
    batch->files = std::exchange(filling_, {});
    bytes_ = 0;
    if (batch->files.size() == 1) {
        // One file alone: its own data, not the whole file system's.
        Pending& only = batch->files[0];
        try {
            if (!only.error) {
                only.replacement.SyncData();
                only.replacement.Close();
            }
        } catch (const FileError& error) {
            only.error = error;
        }
        sealed_ = std::move(batch);
        return;
    }
    // One sync for each file system of the batch, in the background: the files are
    // written, and the run goes on with the next batch meanwhile. Where no thread can
    // be started, the sync runs here.
    Batch* const syncing = batch.get();
    try {
        batch->synced = std::async(std::launch::async, [syncing] { SyncFileSystems(*syncing); });
    } catch (const std::system_error&) {
        SyncFileSystems(*syncing);
    }
    sealed_ = std::move(batch);
}

void CommitBatch::WaitForSync(Batch& batch) {
    if (!batch.synced.valid()) {
        return;
    }
    // Whatever ended the sync, a name changes only after a sync that succeeded.
    std::optional<std::string> failure;
    try {
        batch.synced.get();
    } catch (const std::bad_alloc&) {
        failure = std::strerror(ENOMEM);
    } catch (const std::exception& error) {
        failure = error.what();
    }
    for (Pending& pending : batch.files) {
        if (failure && !pending.error) {
            pending.error = FileError(pending.file, *failure);
        }
    }
}

std::vector<CommitBatch::Result> CommitBatch::CommitSealed(bool stopAtFailure) {
    if (!sealed_) {
        return {};
    }
    const std::unique_ptr<Batch> batch = std::move(sealed_);
    WaitForSync(*batch);
    std::vector<Result> results(batch->files.size());
    bool failed = false;
    const SignalsHeld held; // once for the whole batch of renames
    for (std::size_t i = 0; i < batch->files.size(); ++i) {
        Result& result = results[i];
        Pending& pending = batch->files[i];
        result.file = pending.file;
        if (failed && stopAtFailure) {
            result.notTried = true; // its new file goes with the batch
            continue;
        }
        try {
            if (pending.error) {
                throw *pending.error;
            }
            result.committed =
                pending.replacement.CommitKeepingBackup(pending.backup, pending.original, &asides_);
            result.backupTaken = !result.committed;
        } catch (const FileError& error) {
            result.error = error;
            failed = true;
        }
        if (result.committed) {
            RememberFolder(pending.replacement);
        }
    }
    removal_.Add(asides_);
    // Folders are held open until their entries are written out: many of them (a
    // wide tree) are written out now, so that their descriptors go.
    if (changed_.size() >= kMostFolders) {
        SyncChangedFolders(results);
    }
    if (failed && stopAtFailure) {
        // The run ends here: the files written since stay as they were.
        for (Pending& pending : std::exchange(filling_, {})) {
            results.push_back({.file = pending.file, .notTried = true, .error = std::nullopt});
        }
        bytes_ = 0;
    }
    return results;
}

void CommitBatch::RememberFolder(const Replacement& replacement) {
    const Folder& folder = replacement.Place();
    if (std::none_of(changed_.begin(), changed_.end(), [&folder](const auto& changed) {
            return changed->Device() == folder.Device() && changed->Inode() == folder.Inode();
        })) {
        changed_.push_back(replacement.PlaceShared());
    }
}

void CommitBatch::AsideRemoval::Add(std::vector<Replacement::Aside>& asides) {
    if (asides.empty()) {
        return;
    }
    {
        const std::lock_guard hold(lock_);
        std::move(asides.begin(), asides.end(), std::back_inserter(queue_));
        asides.clear();
        // Unlinks wait on the disk more than on a core: several at once, a thread for
        // every 16 names waiting, up to 8.
        const std::size_t wanted = std::min<std::size_t>(8, 1 + queue_.size() / 16);
        try {
            while (threads_.size() < wanted) {
                threads_.emplace_back([this] { Work(); });
            }
        } catch (const std::system_error&) {
            if (threads_.empty()) { // no thread at all: removed here
                for (Replacement::Aside& aside : std::exchange(queue_, {})) {
                    aside.Remove();
                }
                return;
            }
        }
    }
    more_.notify_all();
}

void CommitBatch::AsideRemoval::Work() {
    std::unique_lock hold(lock_);
    for (;;) {
        more_.wait(hold, [this] { return finishing_ || !queue_.empty(); });
        if (queue_.empty()) {
            return;
        }
        Replacement::Aside aside = std::move(queue_.back());
        queue_.pop_back();
        hold.unlock();
        aside.Remove();
        hold.lock();
    }
}

void CommitBatch::AsideRemoval::Finish() {
    {
        const std::lock_guard hold(lock_);
        finishing_ = true;
    }
    more_.notify_all();
    for (std::thread& thread : std::exchange(threads_, {})) {
        thread.join();
    }
    finishing_ = false;
}

} // namespace morvex
