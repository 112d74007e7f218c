// The window program started on a machine without a screen.

#include "TestSupport.h"

#include <gtest/gtest.h>

namespace morvex {
namespace {

using test::Bytes;
using test::ReadFile;
using test::WriteFile;

test::RunResult RunWithoutScreen(const std::vector<std::string>& arguments,
                                 const std::string& runtime) {
    std::vector<std::string> command = {"env",
                                        "-u",
                                        "DISPLAY",
                                        "-u",
                                        "WAYLAND_DISPLAY",
                                        "-u",
                                        "QT_QPA_PLATFORM",
                                        "XDG_RUNTIME_DIR=" + runtime,
                                        "XDG_CONFIG_HOME=" + runtime,
                                        MORVEX32_PATH};
    command.insert(command.end(), arguments.begin(), arguments.end());
    return test::RunProgram(command);
}

class Headless : public testing::Test {
protected:
    test::TempDir dir;
};

TEST_F(Headless, ConvertsOneFileWithThreeParameters) {
    WriteFile(dir / "in.txt", "\xE1\xB9");
    test::RunResult result = RunWithoutScreen({dir / "in.txt", dir / "out.txt", "iw"}, dir / "run");
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(result.err, "");
    EXPECT_EQ(ReadFile(dir / "out.txt"), "\xE1\x9A");
}

TEST_F(Headless, RefusalsAndFailuresSetTheExitStatus) {
    WriteFile(dir / "in.txt", "\xE1");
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

    test::RunResult unwritable =
        RunWithoutScreen({dir / "in.txt", dir / "no/such/out.txt", "WL"}, dir / "run");
    EXPECT_EQ(unwritable.status, 1);
    EXPECT_NE(unwritable.err.find("No such file or directory"), std::string::npos);
}

TEST_F(Headless, WithoutParametersItSaysItNeedsAScreen) {
    test::RunResult result = RunWithoutScreen({}, dir / "run");
    EXPECT_EQ(result.status, 1);
    EXPECT_NE(result.err.find("grafické prostředí"), std::string::npos);
}

} // namespace
} // namespace morvex
