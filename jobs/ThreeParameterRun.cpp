#include "ThreeParameterRun.h"

#include "Detection.h"
#include "HtmlCharset.h"
#include "KernelStages.h"

#include <cerrno>
#include <fcntl.h>
#include <new>
#include <string>
#include <system_error>
#include <unistd.h>

namespace morvex {

namespace {

std::string Upper(std::string_view code) {
    std::string upper(code);
    for (char& c : upper) {
        if (c >= 'a' && c <= 'z') {
            c = static_cast<char>(c - 'a' + 'A');
        }
    }
    return upper;
}

constexpr std::string_view kStream = "-";

} // namespace

std::optional<ConversionPair> ReadConversionPair(std::string_view code, PairSet pairs) {
    const std::string upper = Upper(code);
    if (const ConversionInfo* info = FindConversion(FindConversionNumber(upper, pairs))) {
        return ConversionPair{info->source, info->target};
    }
    if (pairs == PairSet::CommandLine && upper.starts_with('A')) {
        for (const EncodingInfo& target : kEncodings) {
            if (upper.substr(1) == target.letter) {
                return ConversionPair{std::nullopt, target.encoding};
            }
        }
    }
    return std::nullopt;
}

namespace {

// One run of three parameters whose code and names were checked: it chooses the job
// (detecting the source for an "A" code), then writes the target. Every refusal is
// told to the observer as it is returned.
class ThreeParameterRun {
public:
    ThreeParameterRun(Conversion& conversion, const std::string& source, const std::string& target,
                      std::optional<ConversionPair> pair, const ThreeParameterOptions& options,
                      RunObserver& observer);
    ThreeParameterOutcome Run();

private:
    ThreeParameterOutcome Refused(Refusal refusal, const std::string& file,
                                  ThreeParameterOutcome outcome) {
        observer_.Refused(refusal, file);
        return outcome;
    }
    // What the source is, before anything is chosen: a table it can read, and with
    // --eol no binary file. Nothing when the run goes on.
    std::optional<ThreeParameterOutcome> Look(File& input);
    // The source's encoding, from the code or found by detection, and the job's
    // conversion or copy. Nothing when the run goes on.
    std::optional<ThreeParameterOutcome> Choose(File& input);
    std::optional<ThreeParameterOutcome> Detect(File& input);
    ThreeParameterOutcome Write(File input);

    Conversion& conversion_;
    const std::string& source_;
    const std::string& target_;
    const std::optional<ConversionPair> pair_;
    const ThreeParameterOptions& options_;
    RunObserver& observer_;
    const bool fromStream_;
    const bool toStream_;
    std::optional<Encoding> from_;
    Job job_;
};

ThreeParameterRun::ThreeParameterRun(Conversion& conversion, const std::string& source,
                                     const std::string& target, std::optional<ConversionPair> pair,
                                     const ThreeParameterOptions& options, RunObserver& observer)
    : conversion_(conversion), source_(source), target_(target), pair_(pair), options_(options),
      observer_(observer), fromStream_(options.streams && source == kStream),
      toStream_(options.streams && target == kStream) {
    job_ = {.table = IsDbaseJob(source, target),
            .dbase = DbaseOptionsFor(pair ? std::optional(pair->target) : std::nullopt,
                                     options.clearIndexFlag),
            .declaring = !options.rewriteCharset ? DeclaringKind::None
                         : options.declaring     ? *options.declaring
                         : toStream_             ? DeclaringKind::None
                                                 : DeclaringKindOf(target),
            .strict = options.strict,
            .eol = options.eol};
}

ThreeParameterOutcome ThreeParameterRun::Run() {
    observer_.Converting(source_, target_);
    try {
        File input = fromStream_ ? File::Standard(STDIN_FILENO, source_) : File::OpenRead(source_);
        if (const std::optional<ThreeParameterOutcome> ended = Look(input)) {
            return *ended;
        }
        if (const std::optional<ThreeParameterOutcome> ended = Choose(input)) {
            return *ended;
        }
        return Write(std::move(input));
    } catch (const FileError& error) {
        observer_.Failed(error);
        return ThreeParameterOutcome::Failed;
    } catch (const BadDbaseTable&) {
        // From a stream, or an empty file: seen only as its header is copied. A target
        // file stays as it was.
        return Refused(Refusal::BadDbase, source_, ThreeParameterOutcome::BadDbase);
    } catch (const DeclarationCut&) {
        // Held back until its head was scanned: nothing was written, to a file or a
        // stream.
        return Refused(Refusal::DeclarationCut, target_, ThreeParameterOutcome::DeclarationCut);
    } catch (const NotConvertible& stop) {
        // A target file stays as it was; standard output has had the chunks before the
        // one that holds the byte.
        observer_.KeptUnconverted(source_, pair_->target, stop.where, true);
        return Refused(Refusal::NotConvertible, source_, ThreeParameterOutcome::NotConvertible);
    } catch (const NotPlainAscii&) {
        // Only a stream source gets here: a target file stays as it was; standard
        // output has had what came before the byte.
        return Refused(Refusal::UndefinedPair, source_, ThreeParameterOutcome::UndefinedPair);
    } catch (const std::bad_alloc&) {
        observer_.Failed(FileError(target_, ENOMEM));
        return ThreeParameterOutcome::Failed;
    } catch (const std::system_error& error) {
        observer_.Failed(FileError(target_, std::string(error.what())));
        return ThreeParameterOutcome::Failed;
    }
}

std::optional<ThreeParameterOutcome> ThreeParameterRun::Look(File& input) {
    // A table is read before anything is written (from a stream, as it comes).
    if (!fromStream_ && job_.table && input.Size() > 0 && !ReadDbaseLayout(input).problem.empty()) {
        return Refused(Refusal::BadDbase, source_, ThreeParameterOutcome::BadDbase);
    }
    // Line ends in a binary file are bytes like any other: changing them corrupts it.
    if (options_.eol && !options_.convertBinary && LooksBinaryAhead(input)) {
        observer_.Skipped(source_, Skip::Binary);
        return ThreeParameterOutcome::Binary;
    }
    return std::nullopt;
}

std::optional<ThreeParameterOutcome> ThreeParameterRun::Choose(File& input) {
    from_ = pair_ ? pair_->source : std::nullopt;
    if (!pair_) {
        job_.copy = Copy::Unchanged; // no code with --eol: only the line ends change
    } else if (!from_) {
        if (const std::optional<ThreeParameterOutcome> ended = Detect(input)) {
            return ended;
        }
    }
    if (pair_ && from_ && *from_ != pair_->target) {
        job_.number = FindConversionNumber(*from_, pair_->target, options_.pairs);
    }
    if (job_.number == 0 && job_.copy == Copy::None) {
        return Refused(Refusal::UndefinedPair, source_, ThreeParameterOutcome::UndefinedPair);
    }
    return std::nullopt;
}

std::optional<ThreeParameterOutcome> ThreeParameterRun::Detect(File& input) {
    const Detection detection = !fromStream_ && IsDbaseName(source_)
                                    ? DetectDbaseTable(input, options_.candidates)
                                    : DetectText(input, options_.candidates);
    observer_.Detected(source_, detection);
    from_ = detection.mixedWith ? detection.mixedWith : detection.choice;
    if (from_ && (from_ != pair_->target || detection.mixedWith) &&
        detection.confidence < options_.minConfidence) {
        return Refused(Refusal::Uncertain, source_, ThreeParameterOutcome::Uncertain);
    }
    if (detection.mixedWith) {
        // Its UTF-8 stays, its other bytes are read in the encoding they were detected
        // in: only into UTF-8 is there a whole text to write.
        if (pair_->target != Encoding::U) {
            return Refused(Refusal::MixedInto8Bit, source_, ThreeParameterOutcome::MixedInto8Bit);
        }
        job_.mixedRest = detection.mixedWith;
    } else if (from_ == pair_->target) {
        // Detected in the target encoding already: copied as it is.
        job_.copy = Copy::Unchanged;
    } else if (!from_ && !detection.binary && detection.asciiStart) {
        // Plain ASCII, the same text in every encoding here, is copied as it is. A file
        // is read to its end first, so that nothing is written for one with more than
        // ASCII after all; a stream is checked as it goes.
        if (!fromStream_ && !HoldsOnlyAscii(input)) {
            return Refused(Refusal::UndefinedPair, source_, ThreeParameterOutcome::UndefinedPair);
        }
        job_.copy = fromStream_ ? Copy::AsciiOnly : Copy::Unchanged;
    }
    return std::nullopt;
}

ThreeParameterOutcome ThreeParameterRun::Write(File input) {
    const bool copied = job_.copy != Copy::None;
    if (toStream_) {
        File output = File::Standard(STDOUT_FILENO, target_);
        ConvertToStream(conversion_, job_, std::move(input), output);
        output.Close();
    } else if (ConvertFile(conversion_, job_, std::move(input), target_) ==
               WriteOutcome::TargetIsSource) {
        return Refused(Refusal::SameFile, target_, ThreeParameterOutcome::SameFile);
    }
    if (conversion_.Kept) {
        observer_.KeptUnconverted(source_, pair_->target, *conversion_.Kept, false);
    }
    if (copied && !conversion_.LineEndsChanged) {
        observer_.Unchanged(source_, from_);
        return ThreeParameterOutcome::Unchanged;
    }
    return ThreeParameterOutcome::Converted;
}

} // namespace

ThreeParameterOutcome RunThreeParameters(Conversion& conversion, const std::string& source,
                                         const std::string& target, std::string_view code,
                                         const ThreeParameterOptions& options,
                                         RunObserver& observer) {
    // No code with --eol: the encoding stays, only the line ends change.
    const bool lineEndsOnly = code.empty() && options.eol;
    const std::optional<ConversionPair> pair = ReadConversionPair(code, options.pairs);
    if (!pair && !lineEndsOnly) {
        observer.Refused(Refusal::UnknownCode, target);
        return ThreeParameterOutcome::UnknownCode;
    }
    if (pair && IsDbaseJob(source, target) && pair->target == Encoding::U) {
        observer.Refused(Refusal::DbaseIntoUtf8, target);
        return ThreeParameterOutcome::DbaseIntoUtf8;
    }
    if (source == target && !(options.streams && source == kStream)) {
        observer.Refused(Refusal::SameFile, target);
        return ThreeParameterOutcome::SameFile;
    }
    return ThreeParameterRun(conversion, source, target, pair, options, observer).Run();
}

} // namespace morvex
