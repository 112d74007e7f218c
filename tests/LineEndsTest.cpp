#include "kernels/LineEnds.h"
#include "TestSupport.h"
#include "jobs/LineEndJob.h"
#include "tools/File.h"

#include <gtest/gtest.h>

namespace morvex {
namespace {

using test::Bytes;

struct LineCase {
    const char* name;
    Bytes in;
    Bytes out;
};

void PrintTo(const LineCase& c, std::ostream* out) {
    *out << c.name;
}

Bytes WinToLinuxInSpans(const Bytes& in, std::size_t span) {
    WinToLinux converter;
    Bytes out;
    std::vector<std::uint8_t> buffer(span + 1);
    for (std::size_t at = 0; at < in.size(); at += span) {
        std::size_t n = std::min(span, in.size() - at);
        std::size_t written = converter.Convert(
            reinterpret_cast<const std::uint8_t*>(in.data()) + at, n, buffer.data());
        out.append(reinterpret_cast<const char*>(buffer.data()), written);
    }
    std::size_t written = converter.Finish(buffer.data());
    return out.append(reinterpret_cast<const char*>(buffer.data()), written);
}

class LinuxToWinCases : public testing::TestWithParam<LineCase> {};

TEST_P(LinuxToWinCases, ConvertsTheFile) {
    test::TempDir dir;
    test::WriteFile(dir / "in", GetParam().in);
    LinuxToWinFile(dir / "in", dir / "out");
    EXPECT_EQ(test::ReadFile(dir / "out"), GetParam().out);
}

INSTANTIATE_TEST_SUITE_P(
    LineEnds, LinuxToWinCases,
    testing::Values(LineCase{"LineFeed", "a\nb", "a\r\nb"},
                    LineCase{"CarriageReturnLineFeedGetsAnotherReturn", "a\r\nb", "a\r\r\nb"},
                    LineCase{"LoneLineFeed", "\n", "\r\n"},
                    LineCase{"LoneCarriageReturnStays", "a\rb", "a\rb"}, LineCase{"Empty", "", ""},
                    LineCase{"TenThousandLineFeeds", Bytes(10000, '\n'),
                             [] {
                                 Bytes out;
                                 for (int i = 0; i < 10000; ++i) {
                                     out += "\r\n";
                                 }
                                 return out;
                             }()},
                    LineCase{"EndOfTextHasNoMeaning", "a\x1A\nb", "a\x1A\r\nb"}),
    [](const testing::TestParamInfo<LineCase>& p) { return std::string(p.param.name); });

class WinToLinuxCases : public testing::TestWithParam<LineCase> {};

TEST_P(WinToLinuxCases, ConvertsTheFile) {
    test::TempDir dir;
    test::WriteFile(dir / "in", GetParam().in);
    WinToLinuxFile(dir / "in", dir / "out");
    EXPECT_EQ(test::ReadFile(dir / "out"), GetParam().out);
}

TEST_P(WinToLinuxCases, GivesTheSameWhateverTheSpans) {
    for (std::size_t span : {1, 2, 3, 64, 65, 100000}) {
        EXPECT_EQ(WinToLinuxInSpans(GetParam().in, span), GetParam().out) << "span " << span;
    }
}

// A text of 64-byte windows in which the special bytes fall on window edges.
Bytes LongMixedText() {
    Bytes text;
    for (int line = 0; line < 300; ++line) {
        text += Bytes(static_cast<std::size_t>(line % 70), 'x') + (line % 3 == 0 ? "\r\n" : "\n");
        if (line % 7 == 0) {
            text += "y\rz";
        }
    }
    return text;
}

Bytes LongMixedTextExpected() {
    Bytes text;
    for (int line = 0; line < 300; ++line) {
        text += Bytes(static_cast<std::size_t>(line % 70), 'x') + "\n";
        if (line % 7 == 0) {
            text += "yz";
        }
    }
    return text;
}

INSTANTIATE_TEST_SUITE_P(
    LineEnds, WinToLinuxCases,
    testing::Values(LineCase{"CarriageReturnLineFeeds", "a\r\nb\r\n", "a\nb\n"},
                    LineCase{"LastLineGetsItsEnd", "a\r\nb", "a\nb\n"},
                    LineCase{"LoneCarriageReturnIsDropped", "a\rb\n", "ab\n"},
                    LineCase{"EmptyLines", "\r\n\r\n", "\n\n"},
                    LineCase{"OnlyACarriageReturn", "\r", "\n"},
                    LineCase{"LineFeedsStay", "a\nb\n", "a\nb\n"}, LineCase{"Empty", "", ""},
                    LineCase{"EndOfTextInsideALineCutsIt",
                             "a\x1A"
                             "b\nc\n",
                             "a\nc\n"},
                    LineCase{"EndOfTextAtTheStartEndsTheText",
                             "\x1A"
                             "abc",
                             ""},
                    LineCase{"EndOfTextAfterALineEnd",
                             "a\n\x1A"
                             "b\n",
                             "a\n"},
                    LineCase{"SecondEndOfTextWhileCutting",
                             "a\x1A"
                             "b\x1A"
                             "c\nd\n",
                             "a\n"},
                    LineCase{"LongLine", Bytes(3 << 20, 'q') + "\r\n", Bytes(3 << 20, 'q') + "\n"},
                    LineCase{"LongMixed", LongMixedText(), LongMixedTextExpected()}),
    [](const testing::TestParamInfo<LineCase>& p) { return std::string(p.param.name); });

TEST(LineEnds, DefaultTargetAppendsAnUnderscore) {
    EXPECT_EQ(DefaultLineEndTarget("/doc/a.txt"), "/doc/a.txt_");
}

TEST(LineEnds, RefuseTheSourceAsTargetWithoutTouchingIt) {
    test::TempDir dir;
    test::WriteFile(dir / "a", "a\r\nb\n");
    for (auto convert : {LinuxToWinFile, WinToLinuxFile}) {
        EXPECT_EQ(convert(dir / "a", dir / "a"), WriteOutcome::TargetIsSource);
        EXPECT_EQ(convert(dir / "a", (dir.Path() / "." / "a").string()),
                  WriteOutcome::TargetIsSource);
        EXPECT_EQ(test::ReadFile(dir / "a"), "a\r\nb\n");
    }
}

TEST(LineEnds, MissingSourceCreatesNoTarget) {
    test::TempDir dir;
    EXPECT_THROW(LinuxToWinFile(dir / "missing", dir / "out"), FileError);
    EXPECT_FALSE(std::filesystem::exists(dir / "out"));
}

} // namespace
} // namespace morvex
