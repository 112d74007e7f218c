// Fuzzes the file job on untrusted dBASE tables: whatever the header states, the
// job neither reads nor writes out of bounds; a single-byte conversion writes exactly
// as many bytes as the table holds, or refuses a header it cannot read and writes
// nothing.

#include "jobs/ConversionCodes.h"
#include "jobs/FileJob.h"
#include "tools/File.h"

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
    const Job job{.number = FindConversionNumber("WL"),
                  .table = true,
                  .dbase = {.languageDriver = 0x57, .clearIndexFlag = true}};
    ::unlink(target.c_str());
    struct stat st {};
    try {
        if (ConvertFile(conversion, job, source, target) != WriteOutcome::Written) {
            std::abort();
        }
    } catch (const BadDbaseTable&) {
        if (::stat(target.c_str(), &st) == 0) {
            std::abort(); // a refused table leaves no target
        }
        return 0;
    } catch (const FileError&) {
        if (::stat(target.c_str(), &st) == 0) {
            std::abort(); // nor does a failed one
        }
        return 0;
    }
    if (::stat(target.c_str(), &st) != 0 || static_cast<std::size_t>(st.st_size) != size) {
        std::abort();
    }
    return 0;
}
