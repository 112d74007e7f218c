#include "InPlaceRun.h"

#include "Backup.h"
#include "ConversionCodes.h"
#include "Dbase.h"
#include "FileJob.h"
#include "HtmlCharset.h"

#include <algorithm>
#include <fcntl.h>
#include <fnmatch.h>
#include <sys/stat.h>
#include <vector>

namespace morvex {

namespace {

// The names in `folder` that match `pattern`, sorted byte by byte.
std::vector<std::string> MatchingNames(const Folder& folder, const std::string& pattern) {
    std::vector<std::string> names = folder.Names();
    std::erase_if(names, [&pattern](const std::string& name) {
        return ::fnmatch(pattern.c_str(), name.c_str(), 0) != 0;
    });
    std::sort(names.begin(), names.end());
    return names;
}

} // namespace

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

void InPlaceRunner::ConvertFolder(const std::string& mask) {
    if (stopped_) {
        return;
    }
    directory_ = true;
    observer_.DirectoryRunStarted();
    conversion_.TotalProgress.done = 0;
    const std::size_t slash = mask.rfind('/');
    const std::string prefix = slash == std::string::npos ? "" : mask.substr(0, slash + 1);
    std::string pattern = mask.substr(prefix.size());
    if (pattern == "*.*") {
        pattern = "*"; // every name, with or without a dot
    }
    if (!request_.detect && !ReadPairOnce()) {
        return;
    }
    conversion_.TotalProgress.total = 0;
    ShowStatus(conversion_, "Zjišťuji velikost...");
    std::shared_ptr<const Folder> folder;
    std::vector<std::string> names;
    try {
        folder = Folder::Open(prefix);
        names = MatchingNames(*folder, pattern);
    } catch (const FileError& error) {
        Failed(error);
        return;
    }
    // One look at each entry: its size for the total, and whether it is a regular file
    // (symbolic links, subfolders, FIFOs and devices count nothing and are passed over).
    // The look decides nothing for good: each file is checked again as it is opened.
    std::vector<bool> regular(names.size());
    for (std::size_t i = 0; i < names.size(); ++i) {
        struct stat st {};
        regular[i] =
            ::fstatat(folder->Descriptor(), names[i].c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 &&
            S_ISREG(st.st_mode);
        conversion_.TotalProgress.total += regular[i] ? static_cast<std::int64_t>(st.st_size) : 0;
    }
    struct DirectoryRunFlag {
        Conversion& conversion;
        ~DirectoryRunFlag() { conversion.DirectoryRun = false; }
    } flag{conversion_};
    conversion_.DirectoryRun = true;
    for (std::size_t i = 0; i < names.size() && !stopped_; ++i) {
        if (!regular[i]) {
            Skipped(folder->PathOf(names[i]), Skip::NotRegular);
            continue;
        }
        if (!Convert(folder, names[i])) {
            break;
        }
    }
}

RunOutcome InPlaceRunner::Finish() {
    Count(batch_.Finish(!request_.keepGoing));
    return outcome_;
}

bool InPlaceRunner::Convert(const std::shared_ptr<const Folder>& folder, const std::string& name) {
    const std::string file = folder->PathOf(name);
    if (IsBackupName(name)) {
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
    try {
        // A dBASE table holds NUL bytes in its header and numbers: its own step keeps
        // them. Any other file with one is no text.
        if (!IsDbaseName(name) && LooksBinary(input)) {
            return Skipped(file, Skip::Binary);
        }
    } catch (const FileError& error) {
        return Failed(error);
    }
    const std::string backup = BackupName(name);
    observer_.Converting(folder->PathOf(backup), file);
    try {
        // A backup name that holds this very file is left by a commit that a power cut
        // interrupted: the original is safe there, and the file still to convert.
        if (const std::optional<struct stat> taken = folder->Status(backup);
            taken && !SameFile(*taken, original)) {
            return Skipped(file, Skip::BackupTaken);
        }
        if (!ChoosePair(file, input)) {
            return directory_;
        }
        if (BreaksDbaseTable(file, conversion_.ConversionNumber)) {
            Refuse(Refusal::DbaseIntoUtf8, file);
            return directory_;
        }
        if (IsDbaseName(name) && !ReadDbaseLayout(input).problem.empty()) {
            Refuse(Refusal::BadDbase, file);
            return directory_;
        }
        const bool declareUtf8 = request_.rewriteCharset &&
                                 ConvertsIntoUtf8(conversion_.ConversionNumber) &&
                                 IsHtmlOrPhpName(file);
        const DbaseOptions dbase{.languageDriver = request_.target
                                                       ? Describe(*request_.target).dbaseDriver
                                                       : std::nullopt,
                                 .clearIndexFlag = request_.clearIndexFlag};
        Replacement replacement =
            ConvertBesideOriginal(conversion_, std::move(input), folder, name, dbase, declareUtf8);
        return Count(batch_.Add(std::move(replacement), backup, original, !request_.keepGoing));
    } catch (const FileError& error) {
        return Failed(error);
    }
}

bool InPlaceRunner::Count(const std::vector<CommitBatch::Result>& results) {
    for (const CommitBatch::Result& result : results) {
        if (result.committed) {
            ++outcome_.converted;
        } else if (result.backupTaken) {
            Skipped(result.file, Skip::BackupTaken);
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

bool InPlaceRunner::ReadPairOnce() {
    conversion_.ConversionNumber = PairNumber(request_.source);
    if (conversion_.ConversionNumber == 0) {
        Refuse(Refusal::UndefinedPair, "");
        return false;
    }
    return true;
}

bool InPlaceRunner::ChoosePair(const std::string& file, File& input) {
    if (directory_ && !request_.detect) {
        return true; // read once for the whole run
    }
    std::optional<Encoding> source = request_.source;
    if (request_.detect) {
        const Detection detection = DetectStart(input);
        observer_.Detected(file, detection);
        if (detection.choice) {
            source = detection.choice;
        }
    }
    conversion_.ConversionNumber = PairNumber(source);
    if (conversion_.ConversionNumber != 0) {
        return true;
    }
    Refuse(Refusal::UndefinedPair, file);
    return false;
}

void InPlaceRunner::Refuse(Refusal refusal, const std::string& file) {
    // A refusal ends a run of one file; in a folder it only skips the file.
    observer_.Refused(refusal, file);
    if (directory_ && !file.empty()) {
        ++outcome_.skipped;
    } else {
        outcome_.refusal = refusal;
        ++refusedFiles_;
    }
}

bool InPlaceRunner::Skipped(const std::string& file, Skip reason) {
    ++outcome_.skipped;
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
