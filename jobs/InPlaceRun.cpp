#include "InPlaceRun.h"

#include "Backup.h"
#include "ConversionCodes.h"
#include "FileJob.h"
#include "HtmlCharset.h"

#include <algorithm>
#include <dirent.h>
#include <fnmatch.h>
#include <memory>
#include <sys/stat.h>
#include <vector>

namespace morvex {

namespace {

// A run of one file or of many: what the run as a whole decided, and the step that
// each file goes through.
class InPlaceRun {
public:
    InPlaceRun(Conversion& conversion, const RunRequest& request, RunObserver& observer,
               bool directory)
        : conversion_(conversion), request_(request), observer_(observer), directory_(directory) {}

    RunOutcome& Outcome() { return outcome_; }

    // The pair of a whole directory run that detects nothing; false (and refused)
    // when it is undefined.
    bool ReadPairOnce() {
        conversion_.ConversionNumber = PairNumber(request_.source);
        if (conversion_.ConversionNumber == 0) {
            Refuse(Refusal::UndefinedPair, "");
            return false;
        }
        return true;
    }

    // Converts one file; false when the run must end here.
    bool Convert(const std::string& file) {
        if (IsBackupName(file)) {
            if (!directory_) {
                Refuse(Refusal::BackupName, file);
                return false;
            }
            return Skipped(file, Skip::BackupFile);
        }
        // The file is opened once, for its size, detection and conversion alike. One
        // that cannot be opened is a failure where the request says so, and otherwise
        // counts as empty: there is nothing to convert.
        File input;
        try {
            input = File::OpenRead(file);
        } catch (const FileError& error) {
            if (!request_.unreadableFails) {
                return Skipped(file, Skip::Empty);
            }
            ++outcome_.failed;
            observer_.Failed(error);
            return request_.keepGoing;
        }
        if (input.Size() <= 0) {
            return Skipped(file, Skip::Empty);
        }
        const std::string backup = BackupName(file);
        observer_.Converting(backup, file);
        if (struct stat st{}; ::lstat(backup.c_str(), &st) == 0) {
            return Skipped(file, Skip::BackupTaken);
        }
        try {
            if (!ChoosePair(file, input)) {
                return directory_;
            }
            if (BreaksDbaseTable(file, conversion_.ConversionNumber)) {
                Refuse(Refusal::DbaseIntoUtf8, file);
                return directory_;
            }
            const bool declareUtf8 = request_.rewriteCharset &&
                                     ConvertsIntoUtf8(conversion_.ConversionNumber) &&
                                     IsHtmlOrPhpName(file);
            if (ConvertFileInPlace(conversion_, std::move(input), backup, Dbase(), declareUtf8) ==
                InPlaceOutcome::BackupTaken) {
                return Skipped(file, Skip::BackupTaken);
            }
            ++outcome_.converted;
        } catch (const FileError& error) {
            ++outcome_.failed;
            observer_.Failed(error);
            return request_.keepGoing;
        }
        return true;
    }

private:
    int PairNumber(std::optional<Encoding> source) const {
        return source && request_.target
                   ? FindConversionNumber(*source, *request_.target, request_.pairs)
                   : 0;
    }

    // The file's pair, its source detected first if asked; false (and refused) when
    // the pair is undefined.
    bool ChoosePair(const std::string& file, File& input) {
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

    DbaseOptions Dbase() const {
        return {.languageDriver =
                    request_.target ? Describe(*request_.target).dbaseDriver : std::nullopt,
                .clearIndexFlag = request_.clearIndexFlag};
    }

    // A refusal ends a run of one file; in a folder it only skips the file.
    void Refuse(Refusal refusal, const std::string& file) {
        observer_.Refused(refusal, file);
        if (directory_ && !file.empty()) {
            ++outcome_.skipped;
        } else {
            outcome_.refusal = refusal;
        }
    }

    bool Skipped(const std::string& file, Skip reason) {
        ++outcome_.skipped;
        observer_.Skipped(file, reason);
        return true;
    }

    Conversion& conversion_;
    const RunRequest& request_;
    RunObserver& observer_;
    const bool directory_;
    RunOutcome outcome_;
};

// The names in `folder` that match `pattern`, sorted byte by byte.
std::vector<std::string> MatchingNames(const std::string& folder, const std::string& pattern) {
    std::unique_ptr<DIR, int (*)(DIR*)> directory(::opendir(folder.c_str()), ::closedir);
    if (!directory) {
        throw FileError(folder, errno);
    }
    std::vector<std::string> names;
    while (const dirent* entry = ::readdir(directory.get())) {
        const std::string name = entry->d_name;
        if (name != "." && name != ".." && ::fnmatch(pattern.c_str(), name.c_str(), 0) == 0) {
            names.push_back(name);
        }
    }
    std::sort(names.begin(), names.end());
    return names;
}

} // namespace

RunOutcome RunInPlace(Conversion& conversion, const std::string& file, const RunRequest& request,
                      RunObserver& observer) {
    InPlaceRun run(conversion, request, observer, false);
    run.Convert(file);
    return run.Outcome();
}

RunOutcome RunDirectory(Conversion& conversion, const std::string& mask, const RunRequest& request,
                        RunObserver& observer) {
    InPlaceRun run(conversion, request, observer, true);
    observer.DirectoryRunStarted();
    conversion.TotalProgress.done = 0;
    const std::size_t slash = mask.rfind('/');
    const std::string prefix = slash == std::string::npos ? "" : mask.substr(0, slash + 1);
    std::string pattern = mask.substr(prefix.size());
    if (pattern == "*.*") {
        pattern = "*"; // every name, with or without a dot
    }
    if (!request.detect && !run.ReadPairOnce()) {
        return run.Outcome();
    }
    conversion.TotalProgress.total = 0;
    ShowStatus(conversion, "Zjišťuji velikost...");
    std::vector<std::string> names;
    try {
        names = MatchingNames(prefix.empty() ? "." : prefix, pattern);
    } catch (const FileError& error) {
        ++run.Outcome().failed;
        observer.Failed(error);
        return run.Outcome();
    }
    // One look at each entry: its size for the total, and whether it is a regular file
    // (symbolic links, subfolders, FIFOs and devices count nothing and are passed over).
    std::vector<bool> regular(names.size());
    for (std::size_t i = 0; i < names.size(); ++i) {
        struct stat st {};
        regular[i] = ::lstat((prefix + names[i]).c_str(), &st) == 0 && S_ISREG(st.st_mode);
        conversion.TotalProgress.total += regular[i] ? static_cast<std::int64_t>(st.st_size) : 0;
    }
    struct DirectoryRunFlag {
        Conversion& conversion;
        ~DirectoryRunFlag() { conversion.DirectoryRun = false; }
    } flag{conversion};
    conversion.DirectoryRun = true;
    for (std::size_t i = 0; i < names.size(); ++i) {
        const std::string file = prefix + names[i];
        if (!regular[i]) {
            ++run.Outcome().skipped;
            observer.Skipped(file, Skip::NotRegular);
            continue;
        }
        if (!run.Convert(file)) {
            break;
        }
    }
    return run.Outcome();
}

} // namespace morvex
