#include "BatchMode.h"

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
    return {.languageDriver = DbaseLanguageDriver(Encoding::W), .clearIndexFlag = true};
}

BatchOutcome RunBatchJob(Conversion& conversion, const std::string& source,
                         const std::string& target, std::string_view code) {
    conversion.ConversionNumber = ReadCommandLineConversion(code);
    if (conversion.ConversionNumber == 0) {
        return BatchOutcome::UnknownCode;
    }
    if (OpenJobFiles(conversion, source, target) == OpenResult::SameFile) {
        return BatchOutcome::SameFile;
    }
    try {
        RunConversionJob(conversion, CommandLineDbaseOptions());
        CloseJobFiles(conversion);
    } catch (...) {
        AbandonJobFiles(conversion);
        throw;
    }
    return BatchOutcome::Converted;
}

} // namespace morvex
