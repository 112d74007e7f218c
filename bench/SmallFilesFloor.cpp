// The floor of an in-place run over a folder of small files: only the system calls
// that morvex -i cannot do without, and no conversion. Each file is looked at once in
// the listing, opened, read, and its new text (as long as Windows 1250 text becomes
// in UTF-8) written beside it; each batch of 128 is made durable with one syncfs, then
// every file is checked again, keeps its old text under NAME.bak and takes the new
// one's name; the folder is synced last. bench/many times it beside morvex.
//   small_files_floor FOLDER

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace {

[[noreturn]] void Fail(const std::string& what) {
    std::fprintf(stderr, "small_files_floor: %s: %s\n", what.c_str(), std::strerror(errno));
    std::exit(1);
}

void Check(bool ok, const std::string& what) {
    if (!ok) {
        Fail(what);
    }
}

std::vector<std::string> Names(int folder) {
    const int listing = ::dup(folder);
    Check(listing >= 0, "dup");
    DIR* dir = ::fdopendir(listing);
    Check(dir != nullptr, "fdopendir");
    std::vector<std::string> names;
    while (const dirent* entry = ::readdir(dir)) {
        if (entry->d_name[0] != '.') {
            names.emplace_back(entry->d_name);
        }
    }
    ::closedir(dir);
    std::sort(names.begin(), names.end());
    return names;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fputs("small_files_floor FOLDER\n", stderr);
        return 2;
    }
    const int folder = ::open(argv[1], O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    Check(folder >= 0, argv[1]);
    const std::vector<std::string> names = Names(folder);
    for (const std::string& name : names) { // the listing's look, for the total
        struct stat st {};
        Check(::fstatat(folder, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0, name);
    }
    std::vector<char> buffer(1 << 16);
    std::vector<std::pair<std::string, std::string>> batch; // name, temporary
    const auto commit = [&] {
        Check(::syncfs(folder) == 0, "syncfs");
        for (const auto& [name, temporary] : batch) {
            struct stat st {};
            Check(::fstatat(folder, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0, name);
            Check(::linkat(folder, name.c_str(), folder, (name + ".bak").c_str(), 0) == 0, name);
            Check(::renameat(folder, temporary.c_str(), folder, name.c_str()) == 0, name);
        }
        batch.clear();
    };
    for (const std::string& name : names) {
        const int input = ::openat(folder, name.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
        Check(input >= 0, name);
        struct stat st {};
        Check(::fstat(input, &st) == 0, name);
        const ssize_t n = ::pread(input, buffer.data(), buffer.size() / 2, 0);
        Check(n >= 0, name);
        std::string temporary = "." + name + ".floor";
        const int output = ::openat(folder, temporary.c_str(),
                                    O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
        Check(output >= 0, temporary);
        const auto length = static_cast<std::size_t>(n + n * 865 / 10000);
        Check(::write(output, buffer.data(), length) == static_cast<ssize_t>(length), temporary);
        Check(::close(input) == 0 && ::close(output) == 0, name);
        batch.emplace_back(name, std::move(temporary));
        if (batch.size() == 128) {
            commit();
        }
    }
    commit();
    Check(::fsync(folder) == 0, argv[1]);
    return 0;
}
