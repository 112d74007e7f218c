#include "InPlaceRun.h"

#include "Backup.h"
#include "ConversionCodes.h"
#include "Dbase.h"
#include "FileJob.h"
#include "HtmlCharset.h"
#include "KernelStages.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <fnmatch.h>
#include <functional>
#include <new>
#include <sys/stat.h>
#include <system_error>
#include <vector>

namespace morvex {

InPlaceRunner::InPlaceRunner(Conversion& conversion, const RunRequest& request,
                             RunObserver& observer)
    : conversion_(conversion), request_(request), observer_(observer) {}

InPlaceRunner::~InPlaceRunner() = default;

void InPlaceRunner::ConvertFile(const std::string& file) {
    if (stopped_) {
        return;
    }
    directory_ = false;
    std::shared_ptr<const Folder> folder;
    std::string name;
    try {
        std::tie(folder, name) = Folder::OfFile(file);
        // A symbolic link is never followed in place: passed over, like in a folder.
        if (const std::optional<struct stat> st = folder->Status(name);
            st && S_ISLNK(st->st_mode)) {
            Skipped(file, Skip::NotRegular);
            return;
        }
    } catch (const FileError& error) {
        if (request_.unreadableFails) {
            Failed(error);
        } else {
            Skipped(file, Skip::Empty);
        }
        return;
    }
    Convert(folder, name);
}

std::optional<std::size_t> InPlaceRunner::ConvertFolder(const std::string& mask) {
    const std::size_t slash = mask.rfind('/');
    const std::string prefix = slash == std::string::npos ? "" : mask.substr(0, slash + 1);
    return ConvertFolder(prefix, mask.substr(prefix.size()));
}

std::optional<std::size_t> InPlaceRunner::ConvertFolder(const std::string& path,
                                                        const std::string& pattern) {
    matched_ = 0;
    if (stopped_) {
        return std::nullopt;
    }
    directory_ = true;
    if (request_.target && !request_.detect && !ReadPairOnce()) {
        return std::nullopt;
    }
    std::shared_ptr<const Folder> folder;
    try {
        folder = Folder::Open(path);
    } catch (const FileError& error) {
        Failed(error);
        return std::nullopt;
    }
    ConvertIn(std::move(folder), pattern == "*.*" ? "*" : pattern, 0); // "*.*": with a dot or not
    return matched_;
}

std::shared_ptr<const Folder> InPlaceRunner::ConvertIn(std::shared_ptr<const Folder> folder,
                                                       const std::string& pattern,
                                                       std::size_t depth) {
    // A folder reached again (given twice, or through a bind mount or a loop) with
    // the same pattern is converted once: its files have new text or wait for it.
    if (!visited_.emplace(folder->Device(), folder->Inode(), pattern).second) {
        return folder;
    }
    observer_.DirectoryRunStarted();
    conversion_.TotalProgress.done = 0;
    conversion_.TotalProgress.total = 0;
    ShowStatus(conversion_, "Zjišťuji velikost...");
    std::optional<Listing> listing = List(*folder, pattern);
    if (!listing) {
        return folder;
    }
    // While the folder's files convert, the listing tells their free backup names;
    // no longer once this ends, however it ends.
    listed_ = &listing->names;
    const struct Unlist {
        const std::vector<std::string>*& listed;
        ~Unlist() { listed = nullptr; }
    } unlist{listed_};
    for (auto entry = listing->entries.begin(); entry != listing->entries.end(); ++entry) {
        if (stopped_) {
            // A failure ended the run: the rest of the folder is not tried.
            outcome_.notTried += static_cast<int>(
                std::count_if(entry, listing->entries.end(),
                              [](const Listing::Entry& left) { return !left.passedOver; }));
            return folder;
        }
        if (!entry->passedOver) {
            Convert(folder, entry->name);
        } else if (reached_.emplace(folder->Device(), folder->Inode(), entry->name).second) {
            Skipped(folder->PathOf(entry->name), *entry->passedOver);
        }
    }
    return ConvertSubfolders(std::move(folder), listing->subfolders, pattern, depth);
}

std::optional<InPlaceRunner::Listing> InPlaceRunner::List(const Folder& folder,
                                                          const std::string& pattern) {
    std::vector<std::string> names;
    try {
        names = folder.Names();
    } catch (const FileError& error) {
        Failed(error);
        return std::nullopt;
    }
    std::sort(names.begin(), names.end());
    Listing listing;
    // One look at each entry: whether it matches, what it is, and a regular file's
    // size for the total (symbolic links, FIFOs and devices count nothing and are
    // passed over). The look decides nothing for good: each file is checked again
    // as it is opened.
    for (const std::string& name : names) {
        struct stat st {};
        const bool known =
            ::fstatat(folder.Descriptor(), name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0;
        if (known && S_ISDIR(st.st_mode) && request_.recursive) {
            listing.subfolders.push_back(name);
            continue;
        }
        if (::fnmatch(pattern.c_str(), name.c_str(), 0) != 0) {
            continue;
        }
        ++matched_;
        Listing::Entry& entry = listing.entries.emplace_back(Listing::Entry{name, std::nullopt});
        if (Replacement::IsTemporaryName(name)) {
            entry.passedOver = Skip::Leftover;
        } else if (known && S_ISREG(st.st_mode)) {
            conversion_.TotalProgress.total += static_cast<std::int64_t>(st.st_size);
        } else {
            entry.passedOver = known && S_ISDIR(st.st_mode) ? Skip::Subfolder : Skip::NotRegular;
        }
    }
    listing.names = std::move(names);
    return listing;
}

std::shared_ptr<const Folder>
InPlaceRunner::ConvertSubfolders(std::shared_ptr<const Folder> folder,
                                 const std::vector<std::string>& subfolders,
                                 const std::string& pattern, std::size_t depth) {
    for (const std::string& name : subfolders) {
        if (stopped_) {
            break;
        }
        std::shared_ptr<const Folder> subfolder;
        try {
            subfolder = folder->OpenSubfolder(name);
        } catch (const FileError& error) {
            if (!Failed(error)) {
                break;
            }
            continue;
        }
        // Deep down, a level lets its folder go while its subfolders are walked (unless
        // files waiting in the batch hold it), and takes it back through the
        // subfolder's "..": a tree of any depth needs few descriptors.
        if (depth < kOpenLevels) {
            ConvertIn(std::move(subfolder), pattern, depth + 1);
            continue;
        }
        const std::string path = folder->PathOf("");
        const dev_t device = folder->Device();
        const ino_t inode = folder->Inode();
        folder.reset();
        const std::shared_ptr<const Folder> back =
            ConvertIn(std::move(subfolder), pattern, depth + 1);
        folder = TakeBack(back.get(), path, device, inode);
        if (!folder) {
            return nullptr;
        }
    }
    return folder;
}

std::shared_ptr<const Folder> InPlaceRunner::TakeBack(const Folder* child, const std::string& path,
                                                      dev_t device, ino_t inode) {
    // Through the subfolder's "..", else by its path (which may run through links,
    // but must end in that very folder).
    if (child != nullptr) {
        try {
            return child->OpenParent(path, device, inode);
        } catch (const FileError&) {
        }
    }
    std::string reason;
    try {
        std::shared_ptr<const Folder> again = Folder::Open(path);
        if (again->Device() == device && again->Inode() == inode) {
            return again;
        }
        reason = "složka se během převodu přesunula";
    } catch (const FileError& error) {
        reason = std::strerror(error.ErrorNumber());
    }
    Failed(FileError(path, reason + ", její další podsložky nepřevedeny"));
    return nullptr;
}

RunOutcome InPlaceRunner::Finish() {
    Count(batch_.Finish(!request_.keepGoing));
    return outcome_;
}

bool InPlaceRunner::Convert(const std::shared_ptr<const Folder>& folder, const std::string& name) {
    const std::string file = folder->PathOf(name);
    // A name reached again in the run (given alone after its folder, say) was
    // converted, or waits for its commit, already.
    if (!reached_.emplace(folder->Device(), folder->Inode(), name).second) {
        return true;
    }
    if (Replacement::IsTemporaryName(name)) {
        return Skipped(file, Skip::Leftover);
    }
    if (request_.backup.IsBackup(name)) {
        if (!directory_) {
            Refuse(Refusal::BackupName, file);
            return false;
        }
        return Skipped(file, Skip::BackupFile);
    }
    // The file is opened once, for its size, detection and conversion alike, and never
    // through a symbolic link. One that cannot be opened is a failure where the
    // request says so, and otherwise counts as empty: there is nothing to convert.
    File input;
    try {
        input = folder->OpenRegular(name);
    } catch (const FileError& error) {
        if (directory_ && error.ErrorNumber() == 0) {
            return Skipped(file, Skip::NotRegular); // replaced since the listing
        }
        if (!request_.unreadableFails) {
            return Skipped(file, Skip::Empty);
        }
        return Failed(error);
    }
    const struct stat original = input.Status();
    if (original.st_size <= 0) {
        return Skipped(file, Skip::Empty);
    }
    return Guarded(file, [&] { return ConvertText(folder, name, file, input, original); });
}

bool InPlaceRunner::Guarded(const std::string& file, const std::function<bool()>& step) {
    try {
        return step();
    } catch (const FileError& error) {
        return Failed(error);
    } catch (const BadDbaseTable&) {
        Refuse(Refusal::BadDbase, file);
        return directory_;
    } catch (const DeclarationCut&) {
        Refuse(Refusal::DeclarationCut, file);
        return directory_;
    } catch (const NotConvertible& stop) {
        observer_.KeptUnconverted(file, *request_.target, stop.where, true);
        Refuse(Refusal::NotConvertible, file);
        return directory_;
    } catch (const std::bad_alloc&) {
        return Failed(FileError(file, ENOMEM));
    } catch (const std::system_error& error) {
        return Failed(FileError(file, std::string(error.what())));
    }
}

bool InPlaceRunner::ConvertText(const std::shared_ptr<const Folder>& folder,
                                const std::string& name, const std::string& file, File& input,
                                const struct stat& original) {
    // A dBASE table holds NUL bytes in its header and numbers: its own step keeps
    // them. Any other file with one, or with a binary format's signature, is no text,
    // unless the user named it and insists.
    const bool insisted = request_.forceNamed && !directory_;
    if (!IsDbaseName(name) && !insisted && LooksBinary(input)) {
        return Skipped(file, Skip::Binary);
    }
    const std::string backup = request_.backup.Of(name);
    observer_.Converting(folder->PathOf(backup.empty() ? name : backup), file);
    // A backup name that holds this very file is left by a commit that a power cut
    // interrupted: the original is safe there, and the file still to convert.
    // In a folder's run a name the listing lacks is free with no look of its own; one
    // taken since is still refused when the file would take it.
    const auto backupTaken = [&] {
        if (backup.empty() ||
            (listed_ && !std::binary_search(listed_->begin(), listed_->end(), backup))) {
            return false;
        }
        const std::optional<struct stat> taken = folder->Status(backup);
        return taken && !SameFile(*taken, original);
    };
    // Seen before detection, which a taken name makes needless; but a file that may
    // pass through unchanged (its backup name taken by an earlier run's original,
    // say) is looked at first.
    if (!request_.passThrough && backupTaken()) {
        return Skipped(file, Skip::BackupTaken);
    }
    Job job = JobFor(name);
    switch (ChoosePair(file, input, job)) {
    case Choice::Convert:
        break;
    case Choice::Unchanged:
        return true;
    case Choice::Refused:
        return directory_;
    }
    if (request_.passThrough && backupTaken()) {
        return Skipped(file, Skip::BackupTaken);
    }
    if (BreaksDbaseTable(file, job.number)) {
        // Named, a table is a mistake to tell; found in a folder, one more file that
        // stays as it is, like a binary.
        if (directory_) {
            return Skipped(file, Skip::DbaseIntoUtf8);
        }
        Refuse(Refusal::DbaseIntoUtf8, file);
        return false;
    }
    if (job.table && !ReadDbaseLayout(input).problem.empty()) {
        Refuse(Refusal::BadDbase, file);
        return directory_;
    }
    return WriteBeside(folder, name, file, job, std::move(input), original, backup);
}

bool InPlaceRunner::WriteBeside(const std::shared_ptr<const Folder>& folder,
                                const std::string& name, const std::string& file, const Job& job,
                                File input, const struct stat& original,
                                const std::string& backup) {
    Replacement replacement =
        ConvertBesideOriginal(conversion_, job, std::move(input), folder, name);
    if (conversion_.Kept) {
        observer_.KeptUnconverted(file, *request_.target, *conversion_.Kept, false);
    }
    if (request_.keepTimes) {
        // Set once every byte is written: no later write changes them.
        const struct timespec times[2] = {original.st_atim, original.st_mtim};
        if (::futimens(replacement.Output().Descriptor(), times) != 0) {
            throw FileError(file, errno);
        }
    }
    return Count(batch_.Add(std::move(replacement), backup, original, !request_.keepGoing));
}

bool InPlaceRunner::Count(const std::vector<CommitBatch::Result>& results) {
    for (const CommitBatch::Result& result : results) {
        if (result.committed) {
            ++outcome_.converted;
            observer_.Converted(result.file);
        } else if (result.backupTaken) {
            Skipped(result.file, Skip::BackupTaken);
        } else if (result.notTried) {
            ++outcome_.notTried;
        } else if (result.folder) {
            ++outcome_.foldersFailed;
            observer_.Failed(*result.error);
        } else if (result.error) {
            Failed(*result.error);
        }
    }
    return !stopped_;
}

int InPlaceRunner::PairNumber(std::optional<Encoding> source) const {
    return source && request_.target
               ? FindConversionNumber(*source, *request_.target, request_.pairs)
               : 0;
}

Job InPlaceRunner::JobFor(const std::string& name) const {
    return {.table = IsDbaseName(name),
            .dbase = DbaseOptionsFor(request_.target, request_.clearIndexFlag),
            .declaring = request_.rewriteCharset ? DeclaringKindOf(name) : DeclaringKind::None,
            .strict = request_.strict,
            .eol = request_.eol,
            .inDirectoryRun = directory_};
}

bool InPlaceRunner::ReadPairOnce() {
    runNumber_ = PairNumber(request_.source);
    if (runNumber_ == 0) {
        Refuse(Refusal::UndefinedPair, "");
        return false;
    }
    return true;
}

bool InPlaceRunner::LineEndsRight(const std::string& file, const File& input) const {
    // A table's records have no lines: bytes 10 and 13 in them are data.
    return !request_.eol || IsDbaseName(file) || !HoldsOtherLineEnds(input, *request_.eol);
}

InPlaceRunner::Choice InPlaceRunner::CopyOrLeave(const std::string& file, const File& input,
                                                 std::optional<Encoding> encoding, Job& job) {
    if (!LineEndsRight(file, input)) {
        job.copy = Copy::Unchanged; // copied, its line ends changed
        return Choice::Convert;
    }
    ++outcome_.unchanged;
    observer_.Unchanged(file, encoding);
    return Choice::Unchanged;
}

InPlaceRunner::Choice InPlaceRunner::ChoosePair(const std::string& file, File& input, Job& job) {
    if (!request_.target) {
        return CopyOrLeave(file, input, std::nullopt, job); // the line ends alone
    }
    if (directory_ && !request_.detect) {
        job.number = runNumber_; // read once for the whole run
        return Choice::Convert;
    }
    std::optional<Encoding> source = request_.source;
    if (request_.detect) {
        // A table's header and numbers are no text: its character fields are.
        const Detection detection = IsDbaseName(file) ? DetectDbaseTable(input, request_.candidates)
                                                      : DetectText(input, request_.candidates);
        observer_.Detected(file, detection);
        const bool changes = detection.choice != request_.target || detection.mixedWith;
        if (detection.choice && changes && detection.confidence < request_.minConfidence) {
            Refuse(Refusal::Uncertain, file);
            return Choice::Refused;
        }
        if (detection.mixedWith) {
            // Its UTF-8 stays, its other bytes are read in the encoding they were
            // detected in: only into UTF-8 is there a whole text to write.
            if (request_.target != Encoding::U) {
                Refuse(Refusal::MixedInto8Bit, file);
                return Choice::Refused;
            }
            job.number = PairNumber(detection.mixedWith);
            if (job.number == 0) {
                Refuse(Refusal::UndefinedPair, file);
                return Choice::Refused;
            }
            job.mixedRest = detection.mixedWith;
            return Choice::Convert;
        }
        if (detection.choice) {
            source = detection.choice;
        } else if (request_.passThrough && detection.asciiStart && HoldsOnlyAscii(input)) {
            return CopyOrLeave(file, input, std::nullopt, job);
        }
    }
    if (request_.passThrough && source && source == request_.target) {
        return CopyOrLeave(file, input, source, job);
    }
    job.number = PairNumber(source);
    if (job.number != 0) {
        return Choice::Convert;
    }
    Refuse(Refusal::UndefinedPair, file);
    return Choice::Refused;
}

void InPlaceRunner::Refuse(Refusal refusal, const std::string& file) {
    // A refusal ends a run of one file; in a folder it only refuses the file.
    observer_.Refused(refusal, file);
    if (!file.empty()) {
        ++outcome_.refused;
    }
    if (!directory_ || file.empty()) {
        outcome_.refusal = refusal;
    }
}

bool InPlaceRunner::Skipped(const std::string& file, Skip reason) {
    // A file whose backup name is taken waits for the user to look: a refusal.
    ++(reason == Skip::BackupTaken ? outcome_.refused : outcome_.skipped);
    observer_.Skipped(file, reason);
    return true;
}

bool InPlaceRunner::Failed(const FileError& error) {
    ++outcome_.failed;
    observer_.Failed(error);
    stopped_ = stopped_ || !request_.keepGoing;
    return !stopped_;
}

RunOutcome RunInPlace(Conversion& conversion, const std::string& file, const RunRequest& request,
                      RunObserver& observer) {
    InPlaceRunner runner(conversion, request, observer);
    runner.ConvertFile(file);
    return runner.Finish();
}

RunOutcome RunDirectory(Conversion& conversion, const std::string& mask, const RunRequest& request,
                        RunObserver& observer) {
    InPlaceRunner runner(conversion, request, observer);
    runner.ConvertFolder(mask);
    return runner.Finish();
}

} // namespace morvex
