/*
 * Turns three command-line parameters into one finished conversion: the code is looked up first,
 * then the files are opened, converted and closed, so an unknown code ends the run before a file
 * is opened.
 */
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
    // The default pair set is the window's, so a code numbered 40 or higher gives 0 here.
    return FindConversionNumber(upper);
}

DbaseOptions CommandLineDbaseOptions() {
    return {.languageDriver = DbaseLanguageDriver(Encoding::W), .clearIndexFlag = true};
}

BatchOutcome RunBatchJob(Conversion& conversion, std::span<const std::string> parameters) {
    conversion.ConversionNumber = ReadCommandLineConversion(parameters[2]);
    if (conversion.ConversionNumber == 0) {
        return BatchOutcome::UnknownCode;
    }
    if (OpenCommandLineFiles(conversion, parameters) == OpenResult::SameFile) {
        return BatchOutcome::SameFile;
    }
    try {
        RunConversionJob(conversion, CommandLineDbaseOptions());
        CloseJobFiles(conversion);
    } catch (...) {
        // An error while closing lands here too; the files are given up and the caller still gets
        // the error.
        AbandonJobFiles(conversion);
        throw;
    }
    return BatchOutcome::Converted;
}

} // namespace morvex
