// The window program started on a machine without a screen.

#include "TestSupport.h"
#include "Version.h"

#include <gtest/gtest.h>

namespace morvex {
namespace {

using test::Bytes;
using test::ReadFile;
using test::WriteFile;

// Runs the window program with `environment` set (NAME=VALUE, or -u NAME to unset).
test::RunResult RunWith(const std::vector<std::string>& environment,
                        const std::vector<std::string>& arguments) {
    // Drops the variables that could lead Qt to the desktop or platform of whoever runs the tests.
    // DISPLAY is left to each caller.
    std::vector<std::string> command = {"env", "-u", "WAYLAND_DISPLAY", "-u", "QT_QPA_PLATFORM"};
    // In `environment` the -u options must precede the NAME=VALUE entries: after the first of
    // those, env takes a following -u for the command to run.
    command.insert(command.end(), environment.begin(), environment.end());
    command.push_back(MORVEX32_PATH);
    command.insert(command.end(), arguments.begin(), arguments.end());
    return test::RunProgram(command);
}

// Points the runtime and configuration folders at `runtime`, so that the user's own settings
// neither affect the result nor get changed.
test::RunResult RunWithoutScreen(const std::vector<std::string>& arguments,
                                 const std::string& runtime) {
    return RunWith({"-u", "DISPLAY", "XDG_RUNTIME_DIR=" + runtime, "XDG_CONFIG_HOME=" + runtime},
                   arguments);
}

// A new fixture object is made for each test, so no test sees another's files.
class Headless : public testing::Test {
protected:
    test::TempDir dir;
};

TEST_F(Headless, ConvertsOneFileWithThreeParameters) {
    // In ISO 8859-2 these bytes are á and š. Windows 1250 has á at the same place but š at 0x9A,
    // so only the second byte may change.
    WriteFile(dir / "in.txt", "\xE1\xB9");
    test::RunResult result = RunWithoutScreen({dir / "in.txt", dir / "out.txt", "iw"}, dir / "run");
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(result.err, "");
    EXPECT_EQ(ReadFile(dir / "out.txt"), "\xE1\x9A");
}

TEST_F(Headless, APageConvertedIntoUtf8DeclaresIt) {
    // 0x8A is Š in Windows 1250 and becomes two bytes in UTF-8. The declared charset must change
    // with it, or a browser would misread the page.
    WriteFile(dir / "index.html", "<meta charset=windows-1250><p>\x8A");
    test::RunResult result =
        RunWithoutScreen({dir / "index.html", dir / "new.html", "WU"}, dir / "run");
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(ReadFile(dir / "new.html"), "<meta charset=utf-8><p>Š");
}

// Two kinds of failure are told apart: status 2 for parameters refused before any conversion, and
// status 1 for a conversion that could not read or write its files.
TEST_F(Headless, RefusalsAndFailuresSetTheExitStatus) {
    WriteFile(dir / "in.txt", "\xE1");
    // Existing content in the target shows whether a refused run has touched it.
    WriteFile(dir / "out.txt", "keep");
    test::RunResult unknown =
        RunWithoutScreen({dir / "in.txt", dir / "out.txt", "XX"}, dir / "run");
    EXPECT_EQ(unknown.status, 2);
    EXPECT_NE(unknown.err.find("index.html"), std::string::npos);
    EXPECT_EQ(ReadFile(dir / "out.txt"), "keep");

    test::RunResult same = RunWithoutScreen({dir / "in.txt", dir / "in.txt", "WL"}, dir / "run");
    EXPECT_EQ(same.status, 2);
    EXPECT_NE(same.err.find("Cilovy soubor nesmi mit stejne jmeno"), std::string::npos);

    test::RunResult missing =
        RunWithoutScreen({dir / "none.txt", dir / "out.txt", "WL"}, dir / "run");
    EXPECT_EQ(missing.status, 1);
    EXPECT_NE(missing.err.find("none.txt"), std::string::npos);

    // The target's folder does not exist, and the system's own reason must reach the user.
    test::RunResult unwritable =
        RunWithoutScreen({dir / "in.txt", dir / "no/such/out.txt", "WL"}, dir / "run");
    EXPECT_EQ(unwritable.status, 1);
    EXPECT_NE(unwritable.err.find("No such file or directory"), std::string::npos);
}

// Qt takes its own options out of the argument list, so three arguments can leave no parameters at
// all. The program must decide by what remains, and then print its usage.
TEST_F(Headless, QtsOwnOptionsLeaveNoParameterAndNoCrash) {
    for (const std::vector<std::string>& arguments :
         {std::vector<std::string>{"-platform", "offscreen", "-reverse"},
          std::vector<std::string>{"-reverse", "-reverse", "-reverse"}}) {
        test::RunResult result = RunWithoutScreen(arguments, dir / "run");
        EXPECT_EQ(result.status, 1) << arguments[0]; // -1 would be a signal
        EXPECT_NE(result.err.find("morvex32 ZDROJ CÍL KÓD"), std::string::npos) << result.err;
    }
}

TEST_F(Headless, ADisplayThatDoesNotAnswerConvertsOffscreenOrSaysSo) {
    WriteFile(dir / "in.txt", "\xE1\xB9");
    // Unlike a missing DISPLAY, this names a display on which no server is expected to answer.
    const std::vector<std::string> dead = {"DISPLAY=:97", "XDG_RUNTIME_DIR=" + (dir / "run"),
                                           "XDG_CONFIG_HOME=" + (dir / "run")};
    test::RunResult converted = RunWith(dead, {dir / "in.txt", dir / "out.txt", "iw"});
    EXPECT_EQ(converted.status, 0) << converted.err;
    EXPECT_EQ(ReadFile(dir / "out.txt"), "\xE1\x9A");

    // Without parameters a window is needed, so offscreen is no way out and the message must name
    // the display.
    test::RunResult interactive = RunWith(dead, {});
    EXPECT_EQ(interactive.status, 1);
    EXPECT_NE(interactive.err.find("nelze otevřít displej \":97\""), std::string::npos)
        << interactive.err;
}

TEST_F(Headless, ADbaseTableGetsTheWindowsSettingsWithOrWithoutQt) {
    // The language driver of the code's target (Windows 1250: 0xC8, as dbfread and
    // python-dbf read it) and "zruš index" checked, as the window starts. Without a
    // display morvex32 converts by itself; with one that does not answer, the window
    // program does it offscreen.
    const Bytes table = test::DbaseTable(0x03, {{"NAME", 'C', 2}}, {" \xA0\xE7"});
    // The index flag must start as 1, or the zero expected in the result would prove nothing.
    ASSERT_EQ(table[28], '\x01');
    WriteFile(dir / "in.dbf", table);
    const std::vector<std::vector<std::string>> environments = {{"-u", "DISPLAY"}, {"DISPLAY=:97"}};
    // Taken by copy, as the loop appends to it. The appended settings come after "-u DISPLAY", in
    // the order env needs.
    for (std::vector<std::string> environment : environments) {
        environment.push_back("XDG_RUNTIME_DIR=" + (dir / "run"));
        environment.push_back("XDG_CONFIG_HOME=" + (dir / "run"));
        test::RunResult result = RunWith(environment, {dir / "in.dbf", dir / "out.dbf", "LW"});
        ASSERT_EQ(result.status, 0) << environment[0] << result.err;
        const Bytes out = ReadFile(dir / "out.dbf");
        // Checked first, and fatally, because the lines below index into the result.
        ASSERT_EQ(out.size(), table.size()) << environment[0];
        EXPECT_EQ(out[28], '\x00') << environment[0];
        EXPECT_EQ(out[29], '\xC8') << environment[0];
        // The last byte is the end mark, so the two before it, at 66 and 67, are the field; the
        // deletion flag is at 65.
        EXPECT_EQ(out.substr(out.size() - 3, 2), "\xE1\x9A") << environment[0]; // á š
    }
}

TEST_F(Headless, FileNamesReachTheFileSystemAsTheirBytes) {
    // "čtení.txt" and "řeč.txt" in Windows 1250: no UTF-8.
    const std::string source = dir / "\xE8ten\xED"
                                     ".txt";
    // The literal is split because a hex escape takes every hex digit that follows: "\xF8e" would
    // be read as a single escape.
    const std::string target = dir / "\xF8"
                                     "e\xE8.txt";
    // The target's name as it would look after decoding as UTF-8, with each invalid byte turned
    // into U+FFFD. The file exists beforehand so that a write to it would show.
    const std::string mangled = dir / "\xEF\xBF\xBD"
                                      "e"
                                      "\xEF\xBF\xBD.txt";
    WriteFile(source, "\xE1\xB9");
    WriteFile(mangled, "not this one");
    test::RunResult result = RunWithoutScreen({source, target, "iw"}, dir / "run");
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(ReadFile(target), "\xE1\x9A");
    EXPECT_EQ(ReadFile(mangled), "not this one");
}

// No folder can be created under /proc, even by root, so both the runtime folder and the cache
// under HOME are out of reach. The conversion must get by without them.
TEST_F(Headless, ThreeParametersNeedNoWorkingFolder) {
    WriteFile(dir / "in.txt", "\xE1\xB9");
    test::RunResult result =
        RunWith({"-u", "DISPLAY", "-u", "XDG_CACHE_HOME", "XDG_RUNTIME_DIR=/proc/morvex-none",
                 "HOME=/proc/morvex-none", "XDG_CONFIG_HOME=" + (dir / "config")},
                {dir / "in.txt", dir / "out.txt", "iw"});
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(ReadFile(dir / "out.txt"), "\xE1\x9A");
}

TEST_F(Headless, HelpAndVersionPrintAndExitWithoutAScreen) {
    // Help that was asked for goes to standard output with status 0; the same usage line after
    // unusable parameters goes to standard error with status 1.
    test::RunResult help = RunWithoutScreen({"--help"}, dir / "run");
    EXPECT_EQ(help.status, 0);
    EXPECT_NE(help.out.find("morvex32 ZDROJ CÍL KÓD"), std::string::npos) << help.out;
    test::RunResult version = RunWithoutScreen({"--version"}, dir / "run");
    EXPECT_EQ(version.status, 0);
    // Compares the whole output, so any extra line fails. MORVEX_VERSION must be a string literal
    // to join its neighbours.
    EXPECT_EQ(version.out, "morvex32 " MORVEX_VERSION "\n");
}

TEST_F(Headless, WithoutParametersItSaysItNeedsAScreen) {
    // With neither DISPLAY nor parameters there is nothing to convert and nowhere to show a
    // window, so the run must end with a message.
    test::RunResult result = RunWithoutScreen({}, dir / "run");
    EXPECT_EQ(result.status, 1);
    EXPECT_NE(result.err.find("grafické prostředí"), std::string::npos);
}

} // namespace
} // namespace morvex
