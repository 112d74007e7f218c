/*
 * Tests line-end conversion at two levels: whole files through LinuxToWinFile and WinToLinuxFile
 * in a temporary directory, and stages that ThroughStage feeds with spans of a chosen size. The
 * result must not depend on where the spans cut the text, so each table of cases runs through a
 * loop over span sizes. Two tests also run dos2unix and unix2dos on the same input and compare the
 * bytes, so those programs must be installed for them to pass. The last tests cover the target's
 * name and the cases in which nothing may be written.
 */
#include "kernels/LineEnds.h"
#include "StageSupport.h"
#include "TestSupport.h"
#include "jobs/KernelStages.h"
#include "jobs/LineEndJob.h"
#include "tools/File.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace morvex {
namespace {

using test::Bytes;
using test::ThroughStage;

struct LineCase {
    // Also becomes the test's name in GoogleTest, so it must be unique within its suite and hold
    // only letters, digits or underscores.
    const char* name;
    Bytes in;
    Bytes out;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// LineCase. Without it a failure would print the raw bytes of the struct.
void PrintTo(const LineCase& c, std::ostream* out) {
    *out << c.name;
}

Bytes WinToLinuxInSpans(const Bytes& in, std::size_t span) {
    // A new stage for each call, so that nothing held back from one text or span size reaches the
    // next.
    WinToLinuxStage stage;
    return ThroughStage(stage, in, span);
}

class LinuxToWinCases : public testing::TestWithParam<LineCase> {};

TEST_P(LinuxToWinCases, ConvertsTheFile) {
    test::TempDir dir;
    test::WriteFile(dir / "in", GetParam().in);
    LinuxToWinFile(dir / "in", dir / "out");
    EXPECT_EQ(test::ReadFile(dir / "out"), GetParam().out);
}

// The stage carries the last byte of a span to the next: a CR there and an LF at the
// next span's start are one CR LF, in short spans and in spans long enough for the
// kernel's windows (199 bytes: in the Windows text, 201 CR LF pairs straddle them).
TEST_P(LinuxToWinCases, GivesTheSameWhateverTheSpans) {
    // With spans of 1 every CR LF is split; 2, 3 and 7 split some pairs and leave others whole.
    for (const std::size_t span :
         {std::size_t{1}, std::size_t{2}, std::size_t{3}, std::size_t{7}, std::size_t{199}}) {
        LinuxToWinStage stage;
        EXPECT_EQ(ThroughStage(stage, GetParam().in, span), GetParam().out) << "span " << span;
    }
}

// The rule in this direction: an LF with no CR before it gains one, and all else stays. In the
// mixed case the first and third ends are already CR LF, while the second and the last are bare,
// so 9 bytes become 11. Unlike the way back, nothing is added to an open last line and a byte 26
// is kept.
INSTANTIATE_TEST_SUITE_P(
    LineEnds, LinuxToWinCases,
    testing::Values(LineCase{"LineFeed", "a\nb", "a\r\nb"},
                    LineCase{"CarriageReturnLineFeedStays", "a\r\nb", "a\r\nb"},
                    LineCase{"MixedEndsAllBecomeWindows", "a\r\nb\nc\r\n\n", "a\r\nb\r\nc\r\n\r\n"},
                    LineCase{"LoneLineFeed", "\n", "\r\n"},
                    LineCase{"LoneCarriageReturnStays", "a\rb", "a\rb"}, LineCase{"Empty", "", ""},
                    LineCase{"TenThousandLineFeeds", Bytes(10000, '\n'),
                             [] {
                                 // The greatest growth this direction can have: 10000 bytes in,
                                 // 20000 out.
                                 Bytes out;
                                 for (int i = 0; i < 10000; ++i) {
                                     out += "\r\n";
                                 }
                                 return out;
                             }()},
                    // CR LF pairs on every window edge and across the frame's blocks.
                    LineCase{"WindowsTextComesBackAsItWas",
                             [] {
                                 // Line i has i % 67 letters, so 67 lines make 2345 bytes, 41 more
                                 // than a multiple of 64. As 41 is odd, each round starts at a new
                                 // offset in a 64-byte window, and after 64 rounds the pairs have
                                 // met every offset. The 40000 lines give some 597 rounds, about
                                 // 1.4 million bytes.
                                 Bytes text;
                                 for (int i = 0; i < 40000; ++i) {
                                     text += Bytes(static_cast<std::size_t>(i % 67), 'x') + "\r\n";
                                 }
                                 return text;
                             }(),
                             [] {
                                 // Must be built exactly like the input above: the case holds only
                                 // if no CR is added to a pair that has one.
                                 Bytes text;
                                 for (int i = 0; i < 40000; ++i) {
                                     text += Bytes(static_cast<std::size_t>(i % 67), 'x') + "\r\n";
                                 }
                                 return text;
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
    // 64 fills one window exactly and 65 leaves one byte over. 100000 takes the mixed text of
    // 10379 bytes in one piece, while the 3 MiB line still needs many spans.
    for (std::size_t span : {1, 2, 3, 64, 65, 100000}) {
        EXPECT_EQ(WinToLinuxInSpans(GetParam().in, span), GetParam().out) << "span " << span;
    }
}

// A text of 64-byte windows in which the special bytes fall on window edges.
Bytes LongMixedText() {
    Bytes text;
    for (int line = 0; line < 300; ++line) {
        // Lines have 0 to 69 letters, so some are longer than a window. Every third ends in CR LF,
        // the others in LF.
        text += Bytes(static_cast<std::size_t>(line % 70), 'x') + (line % 3 == 0 ? "\r\n" : "\n");
        if (line % 7 == 0) {
            // A lone CR with letters on both sides, so that it can't be taken for half of a line
            // end. No end follows the z: the next line's letters continue from it.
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
            text += "y\rz";
        }
    }
    return text;
}

// The rules in this direction: a CR goes only when an LF follows directly, so CR CR LF keeps its
// first CR. One byte 26 at the very end is dropped first; then a last line without an end gets an
// LF, unless it ends in CR or the text is empty. Thus a, 26, 26 loses one mark and becomes a, 26,
// LF. Literals are split after \x1A where a or b follows, since the escape would take that letter
// as a hex digit.
INSTANTIATE_TEST_SUITE_P(
    LineEnds, WinToLinuxCases,
    testing::Values(LineCase{"CarriageReturnLineFeeds", "a\r\nb\r\n", "a\nb\n"},
                    LineCase{"LastLineGetsItsEnd", "a\r\nb", "a\nb\n"},
                    LineCase{"LoneCarriageReturnStays", "a\rb\n", "a\rb\n"},
                    LineCase{"OldMacTextKeepsItsLines", "a\rb\rc\r", "a\rb\rc\r"},
                    // No LF after a final CR: it would make a CR LF for the next run.
                    LineCase{"AFinalLoneCarriageReturnEndsTheText", "a\r\nb\r", "a\nb\r"},
                    LineCase{"EmptyLines", "\r\n\r\n", "\n\n"},
                    LineCase{"CarriageReturnsBeforeALineFeed", "a\r\r\n", "a\r\n"},
                    LineCase{"LineFeedsStay", "a\nb\n", "a\nb\n"}, LineCase{"Empty", "", ""},
                    LineCase{"RunningTwiceChangesNothing", "a\nb\rc\n", "a\nb\rc\n"},
                    LineCase{"EndOfTextInsideTheTextStays",
                             "a\x1A"
                             "b\r\nc\r\n",
                             "a\x1A"
                             "b\nc\n"},
                    LineCase{"EndOfTextAtTheStartStays",
                             "\x1A"
                             "abc",
                             "\x1A"
                             "abc\n"},
                    LineCase{"EndMarkAtTheVeryEndIsDropped", "a\r\nb\r\n\x1A", "a\nb\n"},
                    LineCase{"EndMarkAfterAnOpenLine", "a\r\nb\x1A", "a\nb\n"},
                    LineCase{"OnlyTheLastEndMarkGoes", "a\x1A\x1A", "a\x1A\n"},
                    LineCase{"LongLine", Bytes(3 << 20, 'q') + "\r\n", Bytes(3 << 20, 'q') + "\n"},
                    LineCase{"LongMixed", LongMixedText(), LongMixedTextExpected()}),
    [](const testing::TestParamInfo<LineCase>& p) { return std::string(p.param.name); });

TEST(LineEnds, AgreeWithUnix2dosAndDos2unixOnMixedText) {
    // Mixed ends, lone CRs and a byte 26 inside; ending in LF, where the two tools and
    // these commands agree on the last line.
    test::TempDir dir;
    const Bytes text = LongMixedText() + "a\r\nb\nc\rd\x1A" + "e\r\n\n";
    test::WriteFile(dir / "in", text);
    LinuxToWinFile(dir / "in", dir / "ours.win");
    // ASSERT, because without the tool's output the comparison below means nothing. The -f option
    // keeps the tool from skipping a text it takes for binary, and -n writes to a new file, so the
    // input stays as it is for the second conversion.
    ASSERT_EQ(
        test::RunProgram({"unix2dos", "-q", "-f", "-n", dir / "in", dir / "theirs.win"}).status, 0);
    EXPECT_EQ(test::ReadFile(dir / "ours.win"), test::ReadFile(dir / "theirs.win"));
    WinToLinuxFile(dir / "in", dir / "ours.unix");
    ASSERT_EQ(
        test::RunProgram({"dos2unix", "-q", "-f", "-n", dir / "in", dir / "theirs.unix"}).status,
        0);
    EXPECT_EQ(test::ReadFile(dir / "ours.unix"), test::ReadFile(dir / "theirs.unix"));
}

// --eol: every line end into one kind, whatever the kinds before.
struct EolCase {
    const char* name;
    Bytes in;
    // Expected for LineEnd::Lf, as crlf is for LineEnd::CrLf. Both also serve as input to the
    // second run.
    Bytes lf;
    Bytes crlf;
};

void PrintTo(const EolCase& c, std::ostream* out) {
    *out << c.name;
}

// The text converted in spans of `span` bytes; `changed` tells what the kernel said.
Bytes LineEndsInSpans(LineEnd to, const Bytes& in, std::size_t span, bool& changed) {
    LineEndStage stage(to);
    Bytes out = ThroughStage(stage, in, span);
    // Read only after the whole text has passed, since the first change may come in the last span.
    changed = stage.Changed();
    return out;
}

// LongMixedText with `end` for every line end, its lone CRs too.
Bytes LongMixedTextWith(const Bytes& end) {
    Bytes text;
    for (int line = 0; line < 300; ++line) {
        text += Bytes(static_cast<std::size_t>(line % 70), 'x') + end;
        if (line % 7 == 0) {
            // The lone CR of LongMixedText counts as a line end here, so it is replaced too: 343
            // ends in all, 300 of lines and 43 inside y and z.
            text += "y" + end + "z";
        }
    }
    return text;
}

class EolCases : public testing::TestWithParam<EolCase> {};

TEST_P(EolCases, EveryLineEndBecomesOneKindAndASecondRunChangesNothing) {
    const EolCase& c = GetParam();
    for (const auto& [to, expected] :
         {std::pair{LineEnd::Lf, c.lf}, std::pair{LineEnd::CrLf, c.crlf}}) {
        // A CR at the end of a span must wait for the next byte: CR then LF is one end, not two.
        // The largest span, 65536, takes each of these texts whole.
        for (const std::size_t span : {std::size_t{1}, std::size_t{2}, std::size_t{3},
                                       std::size_t{7}, std::size_t{1} << 16}) {
            SCOPED_TRACE(testing::Message()
                         << (to == LineEnd::Lf ? "LF" : "CR LF") << ", span " << span);
            bool changed = false;
            EXPECT_EQ(LineEndsInSpans(to, c.in, span, changed), expected);
            // The flag must be exact both ways: the Windows case reports a change for LF and none
            // for CR LF.
            EXPECT_EQ(changed, expected != c.in);
            EXPECT_EQ(LineEndsInSpans(to, expected, span, changed), expected);
            EXPECT_FALSE(changed);
        }
    }
}

// CR LF is one end; any other CR or LF is an end by itself, so LF CR makes two and the row of two
// pairs, two LFs and two CRs makes six. A final CR counts although no byte follows it. Unlike
// WinToLinux, this adds no end to an open last line and keeps a final byte 26.
INSTANTIATE_TEST_SUITE_P(
    LineEnds, EolCases,
    testing::Values(
        EolCase{"Empty", "", "", ""}, EolCase{"NoLineEnd", "abc", "abc", "abc"},
        EolCase{"Linux", "a\nb\n", "a\nb\n", "a\r\nb\r\n"},
        EolCase{"Windows", "a\r\nb\r\n", "a\nb\n", "a\r\nb\r\n"},
        EolCase{"OldMac", "a\rb\r", "a\nb\n", "a\r\nb\r\n"},
        EolCase{"Mixed", "a\r\nb\nc\rd", "a\nb\nc\nd", "a\r\nb\r\nc\r\nd"},
        EolCase{"CrBeforeCrLf", "a\r\r\nb", "a\n\nb", "a\r\n\r\nb"},
        EolCase{"LfThenCr", "a\n\rb", "a\n\nb", "a\r\n\r\nb"},
        EolCase{"EmptyLines", "\r\n\r\n\n\n\r\r", "\n\n\n\n\n\n", "\r\n\r\n\r\n\r\n\r\n\r\n"},
        EolCase{"EndMarkStays", "a\r\n\x1A", "a\n\x1A", "a\r\n\x1A"},
        EolCase{"LongMixed", LongMixedText(), LongMixedTextWith("\n"), LongMixedTextWith("\r\n")}),
    [](const testing::TestParamInfo<EolCase>& p) { return std::string(p.param.name); });

// Where the peers convert every line end of a text, --eol gives what they give:
// dos2unix and unix2dos on texts of CR LF and LF, mac2unix on an old Mac text.
TEST(LineEnds, EolAgreesWithDos2unixUnix2dosAndMac2unix) {
    test::TempDir dir;
    // The first two texts have no lone CR, which these tools would leave alone and --eol would
    // convert. The third has only CRs, and its options put dos2unix into Mac mode.
    const struct {
        const char* peer;
        std::vector<std::string> options;
        LineEnd to;
        Bytes text;
    } cases[] = {
        {"dos2unix", {}, LineEnd::Lf, LongMixedTextWith("\r\n") + "a\nb\r\n"},
        {"unix2dos", {}, LineEnd::CrLf, LongMixedTextWith("\n") + "a\r\nb\n"},
        {"dos2unix", {"-c", "mac"}, LineEnd::Lf, LongMixedTextWith("\r")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.peer);
        test::WriteFile(dir / "in", c.text);
        std::vector<std::string> command{c.peer, "-q", "-f"};
        command.insert(command.end(), c.options.begin(), c.options.end());
        // The names must come last, straight after -n, which takes them as input and output.
        command.insert(command.end(), {"-n", dir / "in", dir / "theirs"});
        ASSERT_EQ(test::RunProgram(command).status, 0);
        bool changed = false;
        EXPECT_EQ(LineEndsInSpans(c.to, c.text, 4096, changed), test::ReadFile(dir / "theirs"));
    }
}

TEST(LineEnds, DefaultTargetAppendsAnUnderscore) {
    EXPECT_EQ(DefaultLineEndTarget("/doc/a.txt"), "/doc/a.txt_");
}

TEST(LineEnds, RefuseTheSourceAsTargetWithoutTouchingIt) {
    test::TempDir dir;
    test::WriteFile(dir / "a", "a\r\nb\n");
    // Each conversion would alter this text, one at its second line end and the other at its
    // first, so a write by either would show in the check of the contents.
    for (auto convert : {LinuxToWinFile, WinToLinuxFile}) {
        EXPECT_EQ(convert(dir / "a", dir / "a"), WriteOutcome::TargetIsSource);
        // The same file spelled differently: comparing the two names as strings would not be
        // enough.
        EXPECT_EQ(convert(dir / "a", (dir.Path() / "." / "a").string()),
                  WriteOutcome::TargetIsSource);
        EXPECT_EQ(test::ReadFile(dir / "a"), "a\r\nb\n");
    }
}

TEST(LineEnds, MissingSourceCreatesNoTarget) {
    test::TempDir dir;
    EXPECT_THROW(LinuxToWinFile(dir / "missing", dir / "out"), FileError);
    // The failure must leave no empty target behind.
    EXPECT_FALSE(std::filesystem::exists(dir / "out"));
}

} // namespace
} // namespace morvex
