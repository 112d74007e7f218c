#pragma once

#include "Messages.h"
#include "TerminalProgress.h"
#include "jobs/Dbase.h"
#include "jobs/Detection.h"
#include "jobs/Progress.h"
#include "jobs/RunObserver.h"

#include <cstdio>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <unistd.h>

// What morvex shows while it converts: its messages about the files, and its bar.
namespace morvex::cli {

// Tells on standard error what a run does with its files. Failures and refusals are
// always told; files passed over by rule unless quiet; with -v every file.
class ConsoleObserver : public RunObserver {
public:
    explicit ConsoleObserver(Verbosity verbosity) : verbosity_(verbosity) {}

    // The file next converted was named by the user, not found in a folder.
    void SetNamed(bool named) { named_ = named; }
    // The run makes every line end `eol`; with `only`, nothing else changes.
    void SetLineEnds(std::optional<LineEnd> eol, bool only) {
        eol_ = eol;
        lineEndsOnly_ = only;
    }

    void Detected(const std::string& file, const Detection& detection) override {
        undetected_ = !detection.choice;
        detected_ = detection.choice;
        mixedWith_ = detection.mixedWith;
        confidence_ = detection.confidence;
        if (detection.mixedWith) {
            mixed_[file] = *detection.mixedWith;
        }
        binary_ = detection.binary;
        if (verbosity_ == Verbosity::Verbose) {
            // A table's records have no lines.
            const std::string ends =
                IsDbaseName(file) ? "" : std::string(LineEndsText(detection.lineEnds));
            std::string seen =
                detection.choice ? "jistota " + std::to_string(detection.confidence) + " %" : "";
            seen += !seen.empty() && !ends.empty() ? ", " + ends : ends;
            seen_[file] = {detection.choice, seen};
        }
    }
    void Refused(Refusal refusal, const std::string& file) override {
        seen_.erase(file);
        mixed_.erase(file);
        switch (refusal) {
        case Refusal::BackupName:
            PrintAboutFile(file, "záložní soubor se nepřevádí");
            break;
        case Refusal::UndefinedPair:
            if (binary_) {
                PrintAboutFile(file, kBinaryFileMessage);
            } else if (undetected_) {
                PrintAboutFile(file, "kódování nenalezeno, soubor nepřeveden");
            } else {
                PrintAboutFile(file, "tato kombinace není definována, soubor nepřeveden");
            }
            break;
        case Refusal::DbaseIntoUtf8:
            PrintAboutFile(file, kDbaseIntoUtf8Message);
            break;
        case Refusal::BadDbase:
            PrintAboutFile(file, kBadDbaseMessage);
            break;
        case Refusal::DeclarationCut:
            PrintAboutFile(file, kDeclarationCutMessage);
            break;
        case Refusal::NotConvertible: // told by KeptUnconverted, with its place
            break;
        case Refusal::Uncertain:
            PrintAboutFile(file, UncertainText(*detected_, mixedWith_, confidence_) +
                                     ", soubor nepřeveden");
            break;
        case Refusal::MixedInto8Bit:
            PrintAboutFile(file,
                           MixedText(*mixedWith_) + ": převádí se jen do UTF-8, soubor nepřeveden");
            break;
        case Refusal::SameFile:
            PrintAboutFile(file, "cíl je zdrojový soubor, nic nezapsáno");
            break;
        case Refusal::UnknownCode:
            break; // told by the caller, which knows the code
        }
    }
    void Converted(const std::string& file) override {
        // Files are committed, and told, in batches after more of them were detected.
        if (const auto mixed = mixed_.find(file); mixed != mixed_.end()) {
            if (verbosity_ != Verbosity::Quiet) {
                PrintAboutFile(file, MixedText(mixed->second) +
                                         ": UTF-8 ponecháno, zbytek převeden z " +
                                         std::string(Describe(mixed->second).caption));
            }
            mixed_.erase(mixed);
        }
        if (verbosity_ == Verbosity::Verbose) {
            // With detection, what it saw: the encoding, how sure it was, the line ends.
            const auto [from, seen] = TakeSeen(file);
            PrintAboutFile(file, from ? "převeden z " + std::string(Describe(*from).caption) +
                                            " (" + seen + ")"
                                      : std::string("převeden"));
        }
    }
    void Unchanged(const std::string& file, std::optional<Encoding> encoding) override {
        if (verbosity_ == Verbosity::Verbose) {
            const std::string told = TakeSeen(file).second;
            const std::string seen = told.empty() ? "" : " (" + told + ")";
            const std::string ends = !eol_ ? "" : *eol_ == LineEnd::Lf ? "LF" : "CR LF";
            if (lineEndsOnly_) {
                PrintAboutFile(file, "beze změny, konce řádků už jsou " + ends);
                return;
            }
            PrintAboutFile(file, (encoding ? "beze změny, už je v kódování " +
                                                 std::string(Describe(*encoding).caption)
                                           : std::string("beze změny, čisté ASCII")) +
                                     (ends.empty() ? "" : " s konci řádků " + ends) + seen);
        }
    }
    void Skipped(const std::string& file, Skip reason) override {
        mixed_.erase(file);
        const bool told = verbosity_ == Verbosity::Verbose ||
                          (verbosity_ == Verbosity::Normal &&
                           (named_ || reason == Skip::Binary || reason == Skip::DbaseIntoUtf8));
        switch (reason) {
        case Skip::BackupTaken: // a refusal: always told
            PrintAboutFile(file, "jméno zálohy už nese jiný soubor, soubor nepřeveden "
                                 "(jinou příponu zálohy dá --suffix=PŘÍPONA)");
            break;
        case Skip::Empty:
            if (told) {
                PrintAboutFile(file, "prázdný soubor, nepřeveden");
            }
            break;
        case Skip::Binary:
            if (told) {
                PrintAboutFile(file, kBinaryFileMessage);
            }
            break;
        case Skip::NotRegular:
            if (told) {
                PrintAboutFile(file, "symbolický odkaz nebo zvláštní soubor, přeskočen");
            }
            break;
        case Skip::BackupFile:
            if (told) {
                PrintAboutFile(file, "záložní soubor, přeskočen");
            }
            break;
        case Skip::Subfolder:
            if (told) {
                PrintAboutFile(file, "podsložka, přeskočena (bez -r)");
            }
            break;
        case Skip::Leftover: // for the user to look at, unless quiet
            if (verbosity_ != Verbosity::Quiet) {
                PrintAboutFile(file, "zbytek přerušeného převodu, ponechán");
            }
            break;
        case Skip::DbaseIntoUtf8:
            if (told) {
                PrintAboutFile(file, kDbasePassedOverMessage);
            }
            break;
        }
    }
    void KeptUnconverted(const std::string& file, Encoding target, const Unconverted& kept,
                         bool refused) override {
        PrintAboutFile(file, refused ? StrictRefusalMessage(kept, target)
                                     : UnconvertedMessage(kept, target));
    }
    void Failed(const FileError& error) override { PrintFileError(error); }

private:
    Verbosity verbosity_;
    bool named_ = false;
    std::optional<LineEnd> eol_;
    bool lineEndsOnly_ = false;
    bool undetected_ = false;
    bool binary_ = false;
    std::optional<Encoding> detected_;
    std::optional<Encoding> mixedWith_;
    int confidence_ = 0;
    // What detection saw in each file until the file's end is told, for -v: a batch
    // tells it once its files are on the disk.
    using Seen = std::pair<std::optional<Encoding>, std::string>;
    std::map<std::string, Seen> seen_;
    // The files detected as UTF-8 beside 8-bit text, with that encoding, until converted.
    std::map<std::string, Encoding> mixed_;
    Seen TakeSeen(const std::string& file) {
        const auto found = seen_.find(file);
        if (found == seen_.end()) {
            return {};
        }
        Seen seen = std::move(found->second);
        seen_.erase(found);
        return seen;
    }
};

// The progress bar on a terminal, or nothing.
class Progress {
public:
    explicit Progress(bool show) {
        if (show && ::isatty(STDERR_FILENO)) {
            view_ = std::make_unique<TerminalProgress>(stderr);
        } else {
            view_ = std::make_unique<SilentProgressView>();
        }
    }
    ProgressView& View() { return *view_; }

private:
    std::unique_ptr<ProgressView> view_;
};

} // namespace morvex::cli
