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
    const bool fromStream = options.streams && source == kStream;
    const bool toStream = options.streams && target == kStream;
    if (source == target && !fromStream) {
        observer.Refused(Refusal::SameFile, target);
        return ThreeParameterOutcome::SameFile;
    }
    observer.Converting(source, target);
    try {
        File input = fromStream ? File::Standard(STDIN_FILENO, source) : File::OpenRead(source);
        // A table is read before anything is written (from a stream, as it comes).
        if (!fromStream && IsDbaseJob(source, target) && input.Size() > 0 &&
            !ReadDbaseLayout(input).problem.empty()) {
            observer.Refused(Refusal::BadDbase, source);
            return ThreeParameterOutcome::BadDbase;
        }
        // Line ends in a binary file are bytes like any other: changing them corrupts it.
        if (options.eol && !options.convertBinary && LooksBinaryAhead(input)) {
            observer.Skipped(source, Skip::Binary);
            return ThreeParameterOutcome::Binary;
        }
        // A source detected in the target encoding already, or plain ASCII, is copied
        // as it is: the same text in every encoding here.
        struct CopyingReset {
            Conversion& conversion;
            ~CopyingReset() {
                conversion.Copying = Copy::None;
                conversion.MixedRest.reset();
                conversion.Eol.reset();
            }
        } reset{conversion};
        conversion.Eol = options.eol;
        std::optional<Encoding> from = pair ? pair->source : std::nullopt;
        if (lineEndsOnly) {
            conversion.Copying = Copy::Unchanged;
        } else if (!from) {
            const Detection detection = !fromStream && IsDbaseName(source)
                                            ? DetectDbaseTable(input, options.candidates)
                                            : DetectText(input, options.candidates);
            observer.Detected(source, detection);
            from = detection.mixedWith ? detection.mixedWith : detection.choice;
            if (from && (from != pair->target || detection.mixedWith) &&
                detection.confidence < options.minConfidence) {
                observer.Refused(Refusal::Uncertain, source);
                return ThreeParameterOutcome::Uncertain;
            }
            if (detection.mixedWith) {
                // Its UTF-8 stays, its other bytes are read in the encoding they were
                // detected in: only into UTF-8 is there a whole text to write.
                if (pair->target != Encoding::U) {
                    observer.Refused(Refusal::MixedInto8Bit, source);
                    return ThreeParameterOutcome::MixedInto8Bit;
                }
                conversion.MixedRest = detection.mixedWith;
            } else if (from == pair->target) {
                conversion.Copying = Copy::Unchanged;
            } else if (!from && !detection.binary && detection.asciiStart) {
                // A file is read to its end first, so that nothing is written for one
                // with more than ASCII after all; a stream is checked as it goes.
                if (!fromStream && !HoldsOnlyAscii(input)) {
                    observer.Refused(Refusal::UndefinedPair, source);
                    return ThreeParameterOutcome::UndefinedPair;
                }
                conversion.Copying = fromStream ? Copy::AsciiOnly : Copy::Unchanged;
            }
        }
        conversion.ConversionNumber = 0;
        if (pair && from && *from != pair->target) {
            conversion.ConversionNumber = FindConversionNumber(*from, pair->target, options.pairs);
        }
        if (conversion.ConversionNumber == 0 && conversion.Copying == Copy::None) {
            observer.Refused(Refusal::UndefinedPair, source);
            return ThreeParameterOutcome::UndefinedPair;
        }
        const bool copied = conversion.Copying != Copy::None;
        const DbaseOptions dbase{.languageDriver =
                                     pair ? Describe(pair->target).dbaseDriver : std::nullopt,
                                 .clearIndexFlag = options.clearIndexFlag};
        const DeclaringKind declaring = !options.rewriteCharset ? DeclaringKind::None
                                        : options.declaring     ? *options.declaring
                                        : toStream              ? DeclaringKind::None
                                                                : DeclaringKindOf(target);
        if (toStream) {
            File output = File::Standard(STDOUT_FILENO, target);
            ConvertToStream(conversion, std::move(input), output, dbase, declaring);
            output.Close();
        } else if (ConvertFile(conversion, std::move(input), target, dbase, declaring) ==
                   WriteOutcome::TargetIsSource) {
            observer.Refused(Refusal::SameFile, target);
            return ThreeParameterOutcome::SameFile;
        }
        if (conversion.Kept) {
            observer.KeptUnconverted(source, pair->target, *conversion.Kept, false);
        }
        if (copied && !conversion.LineEndsChanged) {
            observer.Unchanged(source, from);
            return ThreeParameterOutcome::Unchanged;
        }
    } catch (const FileError& error) {
        observer.Failed(error);
        return ThreeParameterOutcome::Failed;
    } catch (const BadDbaseTable&) {
        // From a stream, or an empty file: seen only as its header is copied. A target
        // file stays as it was.
        observer.Refused(Refusal::BadDbase, source);
        return ThreeParameterOutcome::BadDbase;
    } catch (const DeclarationCut&) {
        // Held back until its head was scanned: nothing was written, to a file or a
        // stream.
        observer.Refused(Refusal::DeclarationCut, target);
        return ThreeParameterOutcome::DeclarationCut;
    } catch (const NotConvertible& stop) {
        // A target file stays as it was; standard output has had the chunks before the
        // one that holds the byte.
        observer.KeptUnconverted(source, pair->target, stop.where, true);
        observer.Refused(Refusal::NotConvertible, source);
        return ThreeParameterOutcome::NotConvertible;
    } catch (const NotPlainAscii&) {
        // Only a stream source gets here: a target file stays as it was; standard
        // output has had what came before the byte.
        observer.Refused(Refusal::UndefinedPair, source);
        return ThreeParameterOutcome::UndefinedPair;
    } catch (const std::bad_alloc&) {
        observer.Failed(FileError(target, ENOMEM));
        return ThreeParameterOutcome::Failed;
    } catch (const std::system_error& error) {
        observer.Failed(FileError(target, std::string(error.what())));
        return ThreeParameterOutcome::Failed;
    }
    return ThreeParameterOutcome::Converted;
}

} // namespace morvex
