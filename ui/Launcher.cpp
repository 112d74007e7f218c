// Morvex32: what starts first. Help, the version and a three-parameter run without a
// screen are answered here, without Qt, so that a script or a cron job pays no more
// than for morvex; everything else is the window's (morvex32-window), which this
// program becomes.

#include "HeadlessRun.h"
#include "Version.h"
#include "tools/Temporaries.h"

#include <cerrno>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>
#include <unistd.h>

namespace {

bool Set(const char* variable) {
    const char* value = std::getenv(variable);
    return value != nullptr && *value != '\0';
}

void PrintHelp() {
    std::fputs("Použití:\n"
               "  morvex32                   okno převodníku\n"
               "  morvex32 SOUBOR            okno se SOUBOREM načteným ve vstupním okně\n"
               "  morvex32 ZDROJ CÍL KÓD     převede ZDROJ do CÍL a skončí (bez displeje\n"
               "                             mimo obrazovku); návratový kód 0 převedeno,\n"
               "                             1 soubor nelze číst či zapsat, 2 odmítnuto\n"
               "  morvex32 --help | --version\n"
               "\n"
               "Kódy převodů vypíše morvex --list; příkazový řádek popisuje man morvex32.\n",
               stdout);
}

// The folder this program was started from (the build tree's or the installed one).
std::filesystem::path OwnFolder() {
    std::error_code error;
    const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
    return error ? std::filesystem::path() : self.parent_path();
}

// A file beside this program, as in the build tree, or where the installation keeps
// it, `installed` being relative to the folder of the installed program. Where the
// program cannot tell its folder (no /proc), the installation's own place: never a
// name that the current folder would resolve.
std::string Companion(const char* name, const char* installed, const char* installedPath) {
    const std::filesystem::path folder = OwnFolder();
    if (folder.empty()) {
        return installedPath;
    }
    std::error_code error;
    if (std::filesystem::exists(folder / name, error)) {
        return folder / name;
    }
    return (folder / installed / name).lexically_normal();
}

// Three parameters and no screen to show a window on: Qt would take the offscreen
// platform and convert without one, which this program does itself. A parameter
// that begins with '-' may be one of Qt's own options, which only Qt takes out.
bool RunsWithoutScreen(int argc, char** argv) {
    if (argc != 4 || Set("DISPLAY") || Set("WAYLAND_DISPLAY")) {
        return false;
    }
    const char* platform = std::getenv("QT_QPA_PLATFORM");
    if (platform != nullptr && *platform != '\0' && std::string_view(platform) != "offscreen") {
        return false;
    }
    for (int i = 1; i < argc; ++i) {
        if (argv[i][0] == '-') {
            return false;
        }
    }
    return true;
}

} // namespace

int main(int argc, char** argv) {
    if (argc == 2 && (std::string_view(argv[1]) == "--help" || std::string_view(argv[1]) == "-h")) {
        PrintHelp();
        return 0;
    }
    if (argc == 2 && std::string_view(argv[1]) == "--version") {
        std::printf("morvex32 %s\n", MORVEX_VERSION);
        return 0;
    }
    if (RunsWithoutScreen(argc, argv)) {
        // The system's reasons in the user's language, as the window gives them.
        std::setlocale(LC_CTYPE, "");
        std::setlocale(LC_MESSAGES, "");
        morvex::CleanUpTemporariesOnSignals();
        return morvex::RunWithoutScreen(argv[1], argv[2], argv[3],
                                        Companion("index.html", MORVEX_HELP_DIR, MORVEX_HELP_PATH));
    }
    // The window: the same arguments, its name too, so that Qt calls it morvex32.
    const std::string window = Companion("morvex32-window", MORVEX_WINDOW_DIR, MORVEX_WINDOW_PATH);
    ::execv(window.c_str(), argv);
    std::fprintf(stderr, "morvex32: nelze spustit okno \"%s\": %s\n", window.c_str(),
                 std::strerror(errno));
    return 1;
}
