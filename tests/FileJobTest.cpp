// The file job on real files in a temporary folder.

#include "jobs/FileJob.h"
#include "RecordingObserver.h"
#include "RecordingView.h"
#include "StageSupport.h"
#include "TestSupport.h"
#include "jobs/ConversionCodes.h"
#include "jobs/KernelStages.h"
#include "jobs/ThreeParameterRun.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <stdexcept>
#include <unistd.h>

namespace morvex {
namespace {

using test::Bytes;
using test::ReadFile;
using test::ThroughStage;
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
        const std::size_t descriptors = OpenDescriptors();
        EXPECT_EQ(ConvertFile(conversion, JobOf(code, "source", targetName, dbase), dir / "source",
                              dir / targetName),
                  WriteOutcome::Written);
        EXPECT_EQ(OpenDescriptors(), descriptors); // both files are closed
        return ReadFile(dir / targetName);
    }

    // The job of `code` from `source` into `target`, a table's where either is named so,
    // as the three-parameter run makes it.
    static Job JobOf(std::string_view code, std::string_view source = "source",
                     std::string_view target = "target", DbaseOptions dbase = {}) {
        return {.number = FindConversionNumber(code),
                .table = IsDbaseJob(source, target),
                .dbase = dbase};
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

// A stage that writes every byte eight times: more than any kernel does, as a chain
// into ASCII and then CR LF may.
class EightTimes : public Stage {
public:
    std::size_t MostOutput(std::size_t n) const override { return 8 * n; }
    std::size_t Process(const std::uint8_t* in, std::size_t n, std::uint8_t* out) override {
        for (std::size_t i = 0; i < n; ++i) {
            std::fill_n(out + 8 * i, 8, in[i]);
        }
        return 8 * n;
    }
};

TEST_F(FileJob, TheFrameHoldsWhatEveryBlockOfItsStagesWrites) {
    // Every byte value, over more than a chunk and many blocks.
    Bytes text;
    for (std::size_t i = 0; i < 3 * kChunkSize + 123; ++i) {
        text += static_cast<char>(i * 7 % 251);
    }
    WriteFile(dir / "source", text);
    Bytes expected;
    for (const char c : text) {
        expected.append(8, c);
    }
    // In any chunk: one of about a block's size needs more than three times its size.
    for (const std::size_t chunk :
         {std::size_t{1} << 10, std::size_t{32} << 10, kChunkSize, std::size_t{4} << 20}) {
        File input = File::OpenRead(dir / "source");
        std::filesystem::remove(dir / "target");
        File output = File::CreateNew(dir / "target");
        EightTimes eight;
        Stage* const stages[] = {&eight};
        StreamFrame(chunk).Run(input, output, stages);
        output.Close();
        EXPECT_EQ(ReadFile(dir / "target"), expected) << "chunk " << chunk;
    }
}

// A stage that keeps its input, in place or copied; with `failAt`, it throws on that
// call of Process.
class Unchanged : public Stage {
public:
    Unchanged(bool inPlace, int failAt = -1) : inPlace_(inPlace), failAt_(failAt) {}
    std::size_t MostOutput(std::size_t n) const override { return n; }
    bool InPlace() const override { return inPlace_; }
    std::size_t Process(const std::uint8_t* in, std::size_t n, std::uint8_t* out) override {
        if (calls_++ == failAt_) {
            throw std::runtime_error("stage failed");
        }
        std::memmove(out, in, n);
        return n;
    }

private:
    bool inPlace_;
    int failAt_;
    int calls_ = 0;
};

// A file of many chunks is written behind its reading, on a thread of its own: each
// block is still reported only once its output is in the file, every block is
// reported, and the file holds the whole text.
TEST_F(FileJob, TheFrameReportsABlockOnlyOnceItsOutputIsWritten) {
    Bytes text;
    for (std::size_t i = 0; i < 40 * kBlockSize + 7; ++i) {
        text += static_cast<char>(i * 13 % 256);
    }
    WriteFile(dir / "source", text);
    for (const bool inPlace : {true, false}) {
        SCOPED_TRACE(inPlace ? "in place" : "copied");
        File input = File::OpenRead(dir / "source");
        std::filesystem::remove(dir / "target");
        File output = File::CreateNew(dir / "target");
        Unchanged unchanged(inPlace);
        Stage* const stages[] = {&unchanged};
        std::int64_t reported = 0;
        int early = 0;
        StreamFrame(std::size_t{64} << 10).Run(input, output, stages, {}, [&](std::int64_t n) {
            reported += n;
            early += output.Status().st_size < reported;
        });
        EXPECT_EQ(early, 0);
        EXPECT_EQ(reported, static_cast<std::int64_t>(text.size()));
        output.Close();
        EXPECT_EQ(ReadFile(dir / "target"), text);
    }
}

// A write that fails behind the reading fails the run with the file's name and the
// system's reason, as one on the reading thread does.
TEST_F(FileJob, AWriteThatFailsBehindTheReadingFailsTheRun) {
    WriteFile(dir / "source", Bytes(20 * kBlockSize, 'x'));
    for (const bool inPlace : {true, false}) {
        File input = File::OpenRead(dir / "source");
        File output = File::Adopt(::open("/dev/full", O_WRONLY | O_CLOEXEC), "full");
        ASSERT_TRUE(output.IsOpen());
        Unchanged unchanged(inPlace);
        Stage* const stages[] = {&unchanged};
        try {
            StreamFrame(std::size_t{64} << 10).Run(input, output, stages);
            ADD_FAILURE() << "the run did not fail";
        } catch (const FileError& error) {
            EXPECT_EQ(error.FileName(), "full");
            EXPECT_EQ(error.ErrorNumber(), ENOSPC);
        }
    }
}

// A stage that fails while writes wait behind it ends the run with its own failure,
// once those writes are done.
TEST_F(FileJob, AStageThatFailsWhileWritesWaitEndsTheRun) {
    WriteFile(dir / "source", Bytes(20 * kBlockSize, 'x'));
    for (const bool inPlace : {true, false}) {
        File input = File::OpenRead(dir / "source");
        std::filesystem::remove(dir / "target");
        File output = File::CreateNew(dir / "target");
        Unchanged unchanged(inPlace, 8); // in the fourth chunk, three being written
        Stage* const stages[] = {&unchanged};
        StreamFrame frame(std::size_t{64} << 10);
        const auto reportNothing = [](std::int64_t) {};
        EXPECT_THROW(frame.Run(input, output, stages, {}, reportNothing), std::runtime_error);
        EXPECT_EQ(output.Status().st_size % (64 << 10), 0);
        // The frame's next run reports its own blocks alone, none of the one that failed.
        File again = File::OpenRead(dir / "source");
        std::filesystem::remove(dir / "target");
        output = File::CreateNew(dir / "target");
        Unchanged whole(inPlace);
        Stage* const next[] = {&whole};
        std::int64_t reported = 0;
        frame.Run(again, output, next, {}, [&reported](std::int64_t n) { reported += n; });
        EXPECT_EQ(reported, 20 * kBlockSize);
    }
}

// Every chain of stages a job builds (a conversion; into UTF-8 with a page's charset;
// with its line ends changed; UTF-8 beside 8-bit text) writes the same whatever the
// chunk it is read in: a byte at a time, where every sequence and line end is cut; 32 KiB,
// about a block, whose output into ASCII is six times its size; and a chunk of many
// blocks, where the output of several waits to be written.
TEST_F(FileJob, EveryChainWritesTheSameInTheSmallestAndTheLargestChunk) {
    Bytes text = "<meta charset=\"windows-1250\">\r\nPříliš žluťoučký kůň\r\n\n\r";
    for (int b = 0; b < 256; ++b) {
        text += static_cast<char>(b);
        text += b % 16 == 0 ? "\r\n" : b % 16 == 8 ? "\n" : "";
    }
    Bytes large;
    while (large.size() < 3 * kBlockSize) {
        large += text;
    }
    struct Chain {
        std::optional<LineEnd> eol;
        DeclaringKind declaring;
        std::optional<Encoding> mixedRest;
    };
    const Chain chains[] = {{std::nullopt, DeclaringKind::None, std::nullopt},
                            {LineEnd::CrLf, DeclaringKind::None, std::nullopt},
                            {LineEnd::Lf, DeclaringKind::Page, std::nullopt},
                            {std::nullopt, DeclaringKind::Page, std::nullopt},
                            {LineEnd::CrLf, DeclaringKind::None, Encoding::W}};
    const auto convert = [&](const Bytes& content, int number, const Chain& chain,
                             std::size_t chunk) {
        WriteFile(dir / "source", content);
        conversion.Frame = StreamFrame(chunk);
        const Job job{.number = number,
                      .mixedRest = chain.mixedRest,
                      .declaring = chain.declaring,
                      .eol = chain.eol};
        EXPECT_EQ(ConvertFile(conversion, job, dir / "source", dir / "target"),
                  WriteOutcome::Written);
        return ReadFile(dir / "target");
    };
    for (const ConversionInfo& info : Conversions(PairSet::CommandLine)) {
        for (const Chain& chain : chains) {
            if (chain.mixedRest && info.target != Encoding::U) {
                continue;
            }
            SCOPED_TRACE(std::string(info.code) + " chain " +
                         std::to_string(&chain - std::begin(chains)));
            EXPECT_EQ(convert(text, info.number, chain, 1),
                      convert(text, info.number, chain, kChunkSize));
            for (const std::size_t chunk : {std::size_t{32} << 10, std::size_t{4} << 20}) {
                EXPECT_EQ(convert(large, info.number, chain, chunk),
                          convert(large, info.number, chain, kChunkSize));
            }
        }
    }
}

// UTF-8 put together with Windows 1250: every UTF-8 sequence of a letter, or of three
// or four bytes, stays; every other byte is read in Windows 1250, in spans of any size.
// A sequence cut by a span's end waits for the next; one broken there, or by the
// text's end, is Windows 1250 after all.
TEST(MixedIntoUtf8, KeepsItsUtf8AndReadsTheRestIn8Bit) {
    const std::pair<Bytes, Bytes> cases[] = {
        {"Příliš žluťoučký kůň\n\x9Elu\x9Dou\xE8k\xFD k\xF9\xF2\n",
         "Příliš žluťoučký kůň\nžluťoučký kůň\n"},
        {"\xF0\x9F\x98\x80 \xE8", "😀 č"}, // four bytes of UTF-8, then č
        {"\xC5x", "Ĺx"},                  // a lead broken by the byte after it
        {"\xE2\x80"
         "A \xE2\x80\x9E",
         "â€A „"},               // three bytes broken, then whole
        {"kůň\xC5", "kůňĹ"},     // a lead cut off by the text's end
        {"\xF0\x9F\x9A", "đźš"}, // three of four bytes at the end
        {"P\xDA\x8AT", "PÚŠT"},  // two letters of Windows 1250 that make Arabic in UTF-8
    };
    for (const auto& [in, expected] : cases) {
        for (const std::size_t span : {1, 2, 3, 5, 65536}) {
            MixedIntoUtf8Stage stage(*Describe(Encoding::W).codePage);
            EXPECT_EQ(ThroughStage(stage, in, span), expected) << "span " << span;
        }
    }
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
    ASSERT_EQ(ConvertFile(conversion, Job{}, dir / "source", dir / "target"),
              WriteOutcome::Written);
    EXPECT_EQ(ReadFile(dir / "target"), "");
    EXPECT_EQ(view.reports, 0);
}

// A dBASE table: a header of `headerLength` bytes stating that length at offset 8,
// holding letter codes that must not be converted, then records.
// Fields of every kind: text, and numbers, dates and binary values whose bytes would
// be letters in Windows 1250 (0xE1 is á there).
const std::vector<test::DbaseField> kFields = {
    {"NAME", 'C', 6}, {"COUNT", 'N', 4}, {"DAY", 'D', 8}, {"ID", 'I', 4}, {"PRICE", 'Y', 8}};
const Bytes kNumbers("  12"
                     "20261216"
                     "\xA7\xA7\xD8\x00"
                     "\xE1\x9E\x8A\xE8\x00\x00\x00\x00",
                     24);

TEST_F(FileJob, DbaseTablesConvertTheirCharacterFieldsAlone) {
    // "kůň" written above is UTF-8 in the source code: make it 6 bytes of Windows 1250.
    std::vector<Bytes> windows = {Bytes(" \x9E\xE1 k\xF9\xF2 ") + kNumbers,
                                  Bytes("*\xE1\xE1\xE1   ") + kNumbers};
    std::vector<Bytes> latin2 = {Bytes(" \xA7\xA0 k\x85\xE5 ") + kNumbers,
                                 Bytes("*\xA0\xA0\xA0   ") + kNumbers};
    for (const int version : {0x03, 0xF5, 0x30, 0x04}) {
        SCOPED_TRACE(static_cast<int>(version));
        const Bytes table = test::DbaseTable(static_cast<std::uint8_t>(version), kFields, windows);
        const Bytes expected =
            test::DbaseTable(static_cast<std::uint8_t>(version), kFields, latin2);
        EXPECT_EQ(Convert(table, "WL", "DATA.dbf"), expected);
        // A source named .dbf starts the step as well, whatever the target's name.
        WriteFile(dir / "in.dbf", table);
        ASSERT_EQ(ConvertFile(conversion, JobOf("WL", "in.dbf", "out.bin"), dir / "in.dbf",
                              dir / "out.bin"),
                  WriteOutcome::Written);
        EXPECT_EQ(ReadFile(dir / "out.bin"), expected);
    }
}

TEST_F(FileJob, DbaseTablesIntoAsciiKeepTheWidthOfTheirFields) {
    // ž, „, €, the no-break space: one byte each in Windows 1250, and one in ASCII.
    const Bytes table = test::DbaseTable(0x03, kFields,
                                         {Bytes(" \x9E\x84\x80\xA0"
                                                "ab") +
                                          kNumbers});
    const Bytes expected = test::DbaseTable(0x03, kFields, {Bytes(" z?? ab") + kNumbers});
    EXPECT_EQ(Convert(table, "WUS", "DATA.dbf"), expected);
}

TEST_F(FileJob, DbaseHeaderIsCopiedWithLanguageDriverAndIndexFlag) {
    const Bytes table = test::DbaseTable(0x03, kFields,
                                         {Bytes(" \x9E\xE1"
                                                "abcd") +
                                          kNumbers});
    Bytes expected = test::DbaseTable(0x03, kFields,
                                      {Bytes(" \xA7\xA0"
                                             "abcd") +
                                       kNumbers});
    expected[28] = 0;
    expected[29] = 0x1F;
    EXPECT_EQ(Convert(table, "WL", "DATA.dbf", {.languageDriver = 0x1F, .clearIndexFlag = true}),
              expected);
    // Bytes not asked for stay.
    Bytes kept = test::DbaseTable(0x03, kFields,
                                  {Bytes(" \xE1\xE1"
                                         "abcd") +
                                   kNumbers});
    Bytes keptExpected = test::DbaseTable(0x03, kFields,
                                          {Bytes(" \xE1\xE1"
                                                 "abcd") +
                                           kNumbers});
    EXPECT_EQ(Convert(kept, "WI", "T.DBF", {}), keptExpected);
}

TEST_F(FileJob, DbaseTablesItCannotReadAreRefusedBeforeAnythingIsWritten) {
    Bytes unknown = test::DbaseTable(0x03, kFields,
                                     {Bytes(" \x9E\xE1"
                                            "abcd") +
                                      kNumbers});
    unknown[0] = 0x07;
    Bytes mismatched = test::DbaseTable(0x03, kFields,
                                        {Bytes(" \x9E\xE1"
                                               "abcd") +
                                         kNumbers});
    mismatched[10] = static_cast<char>(mismatched[10] + 1); // one byte more than the fields
    // A header length past the end of the file: no record would be converted.
    Bytes cut = test::DbaseTable(0x03, kFields,
                                 {Bytes(" \x9E\xE1"
                                        "abcd") +
                                  kNumbers});
    cut[8] = static_cast<char>(0xFF);
    cut[9] = static_cast<char>(0x7F);
    for (const Bytes& table : {unknown, mismatched, Bytes("ab\xE1"), cut, Bytes()}) {
        WriteFile(dir / "source.dbf", table);
        EXPECT_EQ(RunThree(dir / "source.dbf", dir / "out.dbf", "WL"),
                  ThreeParameterOutcome::BadDbase);
        EXPECT_FALSE(std::filesystem::exists(dir / "out.dbf"));
    }
}

TEST_F(FileJob, CommandLineRuleSetsWindowsDriverAndClearsIndex) {
    const Bytes table = test::DbaseTable(0x03, kFields,
                                         {Bytes(" \xE1\xE1"
                                                "abcd") +
                                          kNumbers});
    WriteFile(dir / "source", table);
    ASSERT_EQ(RunThree(dir / "source", dir / "out.DBF", "wl"), ThreeParameterOutcome::Converted);
    Bytes expected = test::DbaseTable(0x03, kFields,
                                      {Bytes(" \xA0\xA0"
                                             "abcd") +
                                       kNumbers});
    expected[28] = 0;
    expected[29] = 0x1F; // the code's target, as the readers name it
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
        const std::size_t descriptors = OpenDescriptors();
        EXPECT_EQ(ConvertFile(fresh, JobOf("WL"), dir / "source", target),
                  WriteOutcome::TargetIsSource)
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
        ConvertFile(conversion, JobOf("WL"), dir / "missing", dir / "target");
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
    ASSERT_EQ(ConvertFile(conversion, JobOf("WL"), dir / "big", dir / "big.out"),
              WriteOutcome::Written);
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
