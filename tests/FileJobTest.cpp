// The file job on real files in a temporary folder.

#include "jobs/FileJob.h"
#include "RecordingObserver.h"
#include "RecordingView.h"
#include "TestSupport.h"
#include "jobs/ConversionCodes.h"
#include "jobs/ThreeParameterRun.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <unistd.h>

namespace morvex {
namespace {

using test::Bytes;
using test::ReadFile;
using test::WriteFile;

// The descriptors this process has open.
std::size_t OpenDescriptors() {
    return static_cast<std::size_t>(
        std::distance(std::filesystem::directory_iterator("/proc/self/fd"),
                      std::filesystem::directory_iterator()));
}

class FileJob : public testing::Test {
protected:
    // Converts `content` with the conversion `code` into a target named `targetName`.
    Bytes Convert(const Bytes& content, std::string_view code,
                  const std::string& targetName = "target.txt", DbaseOptions dbase = {}) {
        WriteFile(dir / "source", content);
        conversion.ConversionNumber = FindConversionNumber(code);
        const std::size_t descriptors = OpenDescriptors();
        EXPECT_EQ(ConvertFile(conversion, dir / "source", dir / targetName, dbase),
                  WriteOutcome::Written);
        EXPECT_EQ(OpenDescriptors(), descriptors); // both files are closed
        return ReadFile(dir / targetName);
    }

    ThreeParameterOutcome RunThree(const std::string& source, const std::string& target,
                                   std::string_view code) {
        return RunThreeParameters(conversion, source, target, code, {}, observer);
    }

    test::TempDir dir;
    test::RecordingView view;
    Conversion conversion{view};
    RunObserver observer;
};

TEST_F(FileJob, ConvertsAndShowsTheJobFromStartToEnd) {
    EXPECT_EQ(Convert("\x9Elu\x9Dou\xE8k\xFD k\xF9\xF2", "WUS"), "zlutoucky kun");
    EXPECT_EQ(view.statuses, (std::vector<std::string>{"Pracuji, cekej...", ""}));
    EXPECT_EQ(view.fileGauge, (std::vector<int>{0, 100, 100}));
    EXPECT_EQ(view.titles, (std::vector<std::string>{"100% převádění", "<caption>"}));
}

TEST_F(FileJob, ReplacesAnExistingLongerTarget) {
    WriteFile(dir / "target.txt", Bytes(100000, 'z'));
    EXPECT_EQ(Convert("\xE1", "WL"), "\xA0");
}

TEST_F(FileJob, EmptyFileGivesEmptyTargetAndNoProgress) {
    EXPECT_EQ(Convert("", "WL"), "");
    EXPECT_EQ(view.fileGauge, (std::vector<int>{0, 100}));
    EXPECT_EQ(view.reports, 0);
}

TEST_F(FileJob, ReportsOncePerBlockOf31440Bytes) {
    struct Case {
        std::size_t size;
        std::vector<int> gauge;
    };
    for (const Case& c :
         {Case{31440, {0, 100, 100}}, Case{31441, {0, 100, 100, 100}}, // 99.997 rounds to 100
          Case{50304, {0, 62, 100, 100}},                              // 62.5
          Case{83840, {0, 38, 75, 100, 100}}}) {                       // 37.5
        view.fileGauge.clear();
        EXPECT_EQ(Convert(Bytes(c.size, 'x'), "WL").size(), c.size);
        EXPECT_EQ(view.fileGauge, c.gauge) << c.size;
    }
}

TEST_F(FileJob, BlocksAcrossChunkReadsReportOnceEach) {
    // Files are read a chunk at a time, and chunks do not end on block boundaries.
    for (std::size_t size : {kChunkSize, kChunkSize + 1, 3 * kChunkSize + 5}) {
        view.reports = 0;
        view.fileGauge.clear();
        EXPECT_EQ(Convert(Bytes(size, '\xE1'), "WU").size(), 2 * size);
        EXPECT_EQ(view.reports, static_cast<int>((size + kBlockSize - 1) / kBlockSize)) << size;
        EXPECT_EQ(conversion.FileProgress.done, static_cast<std::int64_t>(2 * size));
        // Each block wrote twice its size: the gauge reaches 100 halfway through.
        EXPECT_EQ(view.fileGauge[1 + (size / kBlockSize + 1) / 2], 100) << size;
    }
}

TEST_F(FileJob, PairSplitBetweenBlocksOrChunksDecodesAsOne) {
    for (std::size_t split : {kBlockSize, kChunkSize}) {
        Bytes text = Bytes(split - 1, 'a') + "\xC3\xA1" + "b";
        EXPECT_EQ(Convert(text, "UW"), Bytes(split - 1, 'a') + "\xE1" + "b") << split;
    }
}

TEST_F(FileJob, LeadByteEndingTheFileIsKept) {
    EXPECT_EQ(Convert(Bytes(kChunkSize - 1, 'a') + "\xC5", "UW"),
              Bytes(kChunkSize - 1, 'a') + "\xC5");
    EXPECT_EQ(Convert("\xC5\xA1\xC4", "UI"), "\xB9\xC4");
}

TEST_F(FileJob, EncodingABlockOfLettersDoublesIt) {
    Bytes letters(kBlockSize, '\xE1');
    Bytes expected;
    for (std::size_t i = 0; i < kBlockSize; ++i) {
        expected += "á";
    }
    EXPECT_EQ(Convert(letters, "WU"), expected);
}

TEST_F(FileJob, NumberZeroCreatesAnEmptyTarget) {
    WriteFile(dir / "source", "\xE1 text");
    conversion.ConversionNumber = 0;
    ASSERT_EQ(ConvertFile(conversion, dir / "source", dir / "target", {}), WriteOutcome::Written);
    EXPECT_EQ(ReadFile(dir / "target"), "");
    EXPECT_EQ(view.reports, 0);
}

// A dBASE table: a header of `headerLength` bytes stating that length at offset 8,
// holding letter codes that must not be converted, then records.
Bytes DbaseTable(std::uint16_t headerLength, const Bytes& records) {
    Bytes header(headerLength, '\xE1');
    header[8] = static_cast<char>(headerLength & 0xFF);
    header[9] = static_cast<char>(headerLength >> 8);
    header[28] = 1;
    header[29] = 0x03;
    return header + records;
}

TEST_F(FileJob, DbaseHeaderIsCopiedWithLanguageDriverAndIndexFlag) {
    Bytes table = DbaseTable(0x0281, "\x9E\xE1 record");
    Bytes converted =
        Convert(table, "WL", "DATA.dbf", {.languageDriver = 0x1F, .clearIndexFlag = true});
    Bytes expected = table.substr(0, 0x281) + "\xA7\xA0 record";
    expected[28] = 0;
    expected[29] = 0x1F;
    EXPECT_EQ(converted, expected);
}

TEST_F(FileJob, DbaseHeaderKeepsBytesThatAreNotAsked) {
    Bytes table = DbaseTable(64, "\xE1");
    EXPECT_EQ(Convert(table, "WI", "T.DBF", {}), table.substr(0, 64) + "\xE1");
    // The step belongs to .DBF targets only: here the whole file converts.
    Bytes wholeConverted = table;
    std::replace(wholeConverted.begin(), wholeConverted.end(), '\xE1', '\xA0');
    EXPECT_EQ(Convert(table, "WL", "t.dbf.bak", {.languageDriver = 0x57, .clearIndexFlag = true}),
              wholeConverted);
}

TEST_F(FileJob, DbaseHeaderLongerThanABlockOrTheFileLosesNothing) {
    // A header longer than a block: copied whole, the records after it converted.
    Bytes table = DbaseTable(40000, Bytes(10, '\xE1'));
    Bytes converted = Convert(table, "WL", "big.dbf", {});
    EXPECT_EQ(converted, table.substr(0, 40000) + Bytes(10, '\xA0'));

    // A header length beyond the end: the file is copied as it stands.
    Bytes truncated = DbaseTable(5000, "").substr(0, 100);
    EXPECT_EQ(Convert(truncated, "WL", "short.dbf", {}), truncated);

    // Too short to state a length at all.
    EXPECT_EQ(Convert("ab\xE1", "WL", "tiny.DBF", {.languageDriver = 0x57, .clearIndexFlag = true}),
              "ab\xE1");
}

TEST_F(FileJob, CommandLineRuleSetsWindowsDriverAndClearsIndex) {
    Bytes table = DbaseTable(32, "\xE1");
    WriteFile(dir / "source", table);
    ASSERT_EQ(RunThree(dir / "source", dir / "out.DBF", "wl"), ThreeParameterOutcome::Converted);
    Bytes expected = table.substr(0, 32) + "\xA0";
    expected[28] = 0;
    expected[29] = 0x57;
    EXPECT_EQ(ReadFile(dir / "out.DBF"), expected);
}

TEST_F(FileJob, RefusesEveryNameOfTheSourceItself) {
    const Bytes content = "\xE1\xE9 text";
    WriteFile(dir / "source", content);
    std::filesystem::create_hard_link(dir / "source", dir / "hard");
    std::filesystem::create_symlink(dir / "source", dir / "soft");
    std::string dotted = (dir.Path() / "." / "source").string();
    for (const std::string& target : {dir / "source", dotted, dir / "hard", dir / "soft"}) {
        Conversion fresh(view);
        fresh.ConversionNumber = FindConversionNumber("WL");
        const std::size_t descriptors = OpenDescriptors();
        EXPECT_EQ(ConvertFile(fresh, dir / "source", target, {}), WriteOutcome::TargetIsSource)
            << target;
        EXPECT_EQ(OpenDescriptors(), descriptors) << target;
        EXPECT_EQ(ReadFile(dir / "source"), content) << target;
    }
    EXPECT_EQ(RunThree(dir / "source", dir / "hard", "WL"), ThreeParameterOutcome::SameFile);
    EXPECT_EQ(ReadFile(dir / "source"), content);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.Path()), {}), 3);
}

TEST_F(FileJob, MissingSourceNamesTheFileAndCreatesNothing) {
    try {
        ConvertFile(conversion, dir / "missing", dir / "target", {});
        FAIL() << "no error";
    } catch (const FileError& error) {
        EXPECT_EQ(error.FileName(), dir / "missing");
        EXPECT_NE(std::string(error.what()).find("No such file"), std::string::npos);
    }
    EXPECT_FALSE(std::filesystem::exists(dir / "target"));
}

TEST_F(FileJob, ThreeParameterRunReportsAFailureAndLeavesNothing) {
    WriteFile(dir / "source", "\xE1");
    test::RecordingObserver recording;
    EXPECT_EQ(
        RunThreeParameters(conversion, dir / "source", dir / "no/such/target", "WL", {}, recording),
        ThreeParameterOutcome::Failed);
    ASSERT_EQ(recording.failures.size(), 1u);
    EXPECT_NE(recording.failures[0].find(dir / "no/such/target"), std::string::npos);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.Path()), {}), 1);
}

TEST_F(FileJob, UnknownCodeTouchesNoFile) {
    WriteFile(dir / "target", "keep");
    EXPECT_EQ(RunThree(dir / "missing", dir / "target", "XX"), ThreeParameterOutcome::UnknownCode);
    EXPECT_EQ(ReadFile(dir / "target"), "keep");
}

TEST_F(FileJob, FileOfMoreThanTwoGibibytesConvertsWithRightProgress) {
    // A sparse file: 2 GiB of zeros cost no disk to write, then some letters.
    const std::int64_t hole = (2LL << 30) + 7;
    {
        WriteFile(dir / "big", "");
        std::filesystem::resize_file(dir / "big", static_cast<std::uintmax_t>(hole));
        std::FILE* f = std::fopen((dir / "big").c_str(), "ab");
        std::fputs("\xE1\x9E", f);
        std::fclose(f);
    }
    conversion.ConversionNumber = FindConversionNumber("WL");
    ASSERT_EQ(ConvertFile(conversion, dir / "big", dir / "big.out", {}), WriteOutcome::Written);
    EXPECT_EQ(std::filesystem::file_size(dir / "big.out"), static_cast<std::uintmax_t>(hole + 2));
    EXPECT_EQ(conversion.FileProgress.done, hole + 2);
    EXPECT_EQ(view.fileGauge[view.fileGauge.size() - 2], 100);
    // Every report moves the gauge forward, never back: no counter wrapped.
    for (std::size_t i = 2; i + 1 < view.fileGauge.size(); ++i) {
        ASSERT_LE(view.fileGauge[i - 1], view.fileGauge[i]);
    }
    std::FILE* f = std::fopen((dir / "big.out").c_str(), "rb");
    std::fseek(f, -3, SEEK_END);
    char tail[3];
    ASSERT_EQ(std::fread(tail, 1, 3, f), 3u);
    std::fclose(f);
    EXPECT_EQ(Bytes(tail, 3), Bytes("\0\xA0\xA7", 3));
}

} // namespace
} // namespace morvex
