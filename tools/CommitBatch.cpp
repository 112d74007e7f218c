#include "CommitBatch.h"

#include "Temporaries.h"

#include <algorithm>
#include <map>
#include <utility>

namespace morvex {

CommitBatch::~CommitBatch() {
    if (sealed_ && sealed_->synced.valid()) {
        sealed_->synced.wait();
    }
}

std::vector<CommitBatch::Result> CommitBatch::Add(Replacement replacement, std::string backup,
                                                  const struct stat& original, bool stopAtFailure) {
    bytes_ += original.st_size;
    filling_.push_back({std::move(replacement), std::move(backup), original});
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
    for (const std::shared_ptr<const Folder>& folder : std::exchange(changed_, {})) {
        try {
            folder->Sync();
        } catch (const FileError& error) {
            results.push_back({.file = error.FileName(), .error = error});
        }
    }
    return results;
}

void CommitBatch::Seal() {
    auto batch = std::make_unique<Batch>();
    batch->files = std::exchange(filling_, {});
    batch->errors.resize(batch->files.size());
    bytes_ = 0;
    if (batch->files.size() == 1) {
        // One file alone: its own data, not the whole file system's.
        try {
            batch->files[0].replacement.SyncData();
        } catch (const FileError& error) {
            batch->errors[0] = error;
        }
        sealed_ = std::move(batch);
        return;
    }
    // One sync for each file system of the batch, in the background: the files are
    // written, and the run goes on with the next batch meanwhile. The thread is
    // started with signals held off, so that they go to the program's own thread.
    std::map<dev_t, const Folder*> places;
    for (std::size_t i = 0; i < batch->files.size(); ++i) {
        Replacement& replacement = batch->files[i].replacement;
        try {
            replacement.Close(); // a file system may report a failed write only now
            places.try_emplace(replacement.Place().Device(), &replacement.Place());
        } catch (const FileError& error) {
            batch->errors[i] = error;
        }
    }
    Batch* const syncing = batch.get();
    const SignalsHeld held;
    batch->synced = std::async(std::launch::async, [syncing, places] {
        std::map<dev_t, std::optional<FileError>> failures;
        for (const auto& [device, folder] : places) {
            try {
                folder->SyncFileSystem();
            } catch (const FileError& error) {
                failures[device] = error;
            }
        }
        for (std::size_t i = 0; i < syncing->files.size(); ++i) {
            Replacement& replacement = syncing->files[i].replacement;
            if (const auto failure = failures.find(replacement.Place().Device());
                failure != failures.end()) {
                syncing->errors[i] =
                    FileError(replacement.Output().Name(), failure->second->what());
            }
        }
    });
    sealed_ = std::move(batch);
}

std::vector<CommitBatch::Result> CommitBatch::CommitSealed(bool stopAtFailure) {
    if (!sealed_) {
        return {};
    }
    const std::unique_ptr<Batch> batch = std::move(sealed_);
    if (batch->synced.valid()) {
        batch->synced.wait();
    }
    std::vector<Result> results(batch->files.size());
    bool failed = false;
    const SignalsHeld held; // once for the whole batch of renames
    for (std::size_t i = 0; i < batch->files.size(); ++i) {
        Result& result = results[i];
        Pending& pending = batch->files[i];
        result.file = pending.replacement.Output().Name();
        if (failed && stopAtFailure) {
            continue; // not tried: its new file goes with the batch
        }
        try {
            if (batch->errors[i]) {
                throw *batch->errors[i];
            }
            result.committed =
                pending.replacement.CommitKeepingBackup(pending.backup, pending.original);
            result.backupTaken = !result.committed;
        } catch (const FileError& error) {
            result.error = error;
            failed = true;
        }
        if (result.committed) {
            RememberFolder(pending.replacement);
        }
    }
    if (failed && stopAtFailure) {
        filling_.clear(); // the run ends here: the files written since stay as they were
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

} // namespace morvex
