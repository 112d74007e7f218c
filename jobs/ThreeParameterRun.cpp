#include "ThreeParameterRun.h"

#include "ConversionCodes.h"

namespace morvex {

int ReadCommandLineConversion(std::string_view code) {
    std::string upper(code);
    for (char& c : upper) {
        if (c >= 'a' && c <= 'z') {
            c = static_cast<char>(c - 'a' + 'A');
        }
    }
    return FindConversionNumber(upper);
}

DbaseOptions CommandLineDbaseOptions() {
    return {.languageDriver = Describe(Encoding::W).dbaseDriver, .clearIndexFlag = true};
}

ThreeParameterOutcome RunThreeParameters(Conversion& conversion, const std::string& source,
                                         const std::string& target, std::string_view code,
                                         const DbaseOptions& dbase, RunObserver& observer) {
    conversion.ConversionNumber = ReadCommandLineConversion(code);
    if (conversion.ConversionNumber == 0) {
        observer.Refused(Refusal::UnknownCode, target);
        return ThreeParameterOutcome::UnknownCode;
    }
    if (BreaksDbaseTable(target, conversion.ConversionNumber)) {
        observer.Refused(Refusal::DbaseIntoUtf8, target);
        return ThreeParameterOutcome::DbaseIntoUtf8;
    }
    observer.Converting(source, target);
    try {
        if (ConvertFile(conversion, source, target, dbase) == WriteOutcome::TargetIsSource) {
            observer.Refused(Refusal::SameFile, target);
            return ThreeParameterOutcome::SameFile;
        }
    } catch (const FileError& error) {
        observer.Failed(error);
        return ThreeParameterOutcome::Failed;
    }
    return ThreeParameterOutcome::Converted;
}

} // namespace morvex
