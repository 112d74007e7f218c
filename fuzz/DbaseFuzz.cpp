// Fuzzes the file job on untrusted dBASE tables: whatever the header states, the
// job neither reads nor writes out of bounds, and a single-byte conversion writes
// exactly as many bytes as the table holds.

#include "jobs/ConversionCodes.h"
#include "jobs/FileJob.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

using namespace morvex;

namespace {

std::string MakeFolder() {
    char pattern[] = "/tmp/morvex-dbase-fuzz-XXXXXX";
    if (::mkdtemp(pattern) == nullptr) {
        std::abort();
    }
    return pattern;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const std::string folder = MakeFolder();
    const std::string source = folder + "/table";
    const std::string target = folder + "/out.DBF";
    std::FILE* f = std::fopen(source.c_str(), "wb");
    std::fwrite(data, 1, size, f);
    std::fclose(f);

    // One conversion serves every run: its buffers are large, and reuse is what
    // the window and the command-line program do too.
    static SilentProgressView view;
    static Conversion conversion(view);
    conversion.ConversionNumber = FindConversionNumber("WL");
    if (ConvertFile(conversion, source, target, {.languageDriver = 0x57, .clearIndexFlag = true}) !=
        WriteOutcome::Written) {
        std::abort();
    }
    struct stat st {};
    if (::stat(target.c_str(), &st) != 0 || static_cast<std::size_t>(st.st_size) != size) {
        std::abort();
    }
    return 0;
}
