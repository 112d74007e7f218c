/*
 * Checks how percentages are rounded and what a conversion shows after each reported block. The
 * ReportProgress tests set the totals by hand, report blocks, and compare the values a
 * RecordingView stored, in order. Counts add up in the Conversion between calls, so each expected
 * value depends on the calls before it.
 */
#include "jobs/Progress.h"
#include "RecordingView.h"
#include "jobs/Conversion.h"

#include <gtest/gtest.h>

namespace morvex {
namespace {

TEST(RoundedPercent, RoundsHalvesToTheEvenNeighbour) {
    struct Case {
        std::int64_t done, total, percent;
    };
    // The ties go both ways, 62.5 down to 62 and 37.5 up to 38, so neither rounding halves up nor
    // truncating passes.
    for (const Case& c :
         {Case{5, 8, 62},                                                    // 62.5
          Case{3, 8, 38},                                                    // 37.5
          Case{6, 8, 75}, Case{1, 200, 0},                                   // 0.5
          Case{3, 200, 2},                                                   // 1.5
          Case{31440, 31441, 100},                                           // 99.997
          Case{1, 3, 33}, Case{2, 3, 67}, Case{0, 10, 0}, Case{12, 10, 120}, // a file that grew
          Case{0, 0, 100}, // nothing to do is all done
          Case{3'000'000'000, 6'000'000'000, 50}, Case{5'999'999'999, 6'000'000'000, 100}}) {
        EXPECT_EQ(RoundedPercent(c.done, c.total), c.percent) << c.done << "/" << c.total;
    }
}

TEST(ReportProgress, TitleFollowsTheFileGaugeOutsideDirectoryRuns) {
    test::RecordingView view;
    Conversion conversion(view);
    conversion.FileProgress.total = 8;
    ReportProgress(conversion, 5, Gauges::File);
    ReportProgress(conversion, 5, Gauges::File); // past the total: the gauge and title stop at 100
    EXPECT_EQ(view.fileGauge, (std::vector<int>{62, 100}));
    EXPECT_EQ(view.titles, (std::vector<std::string>{"62% převádění", "100% převádění"}));
    EXPECT_TRUE(view.totalGauge.empty());
    // The stored percentage is not capped: 10 of 8 stays 125 while the view gets 100.
    EXPECT_EQ(conversion.FileProgress.percent, 125);
    EXPECT_EQ(view.reports, 2);
}

TEST(ReportProgress, TitleFollowsTheTotalGaugeInDirectoryRuns) {
    test::RecordingView view;
    Conversion conversion(view);
    conversion.FileProgress.total = 4;
    conversion.TotalProgress.total = 16;
    // Starts with 4 already counted, so a block of 2 gives 6 of 16 overall but 2 of 4 for the
    // file; the differing results show which one the title follows.
    conversion.TotalProgress.done = 4;
    ReportProgress(conversion, 2, Gauges::FileAndTotal);
    EXPECT_EQ(view.fileGauge, std::vector<int>{50});
    EXPECT_EQ(view.totalGauge, std::vector<int>{38}); // 6 / 16 = 37.5
    EXPECT_EQ(view.titles, std::vector<std::string>{"38% převádění"});
}

TEST(ReportProgress, CountsPastTwoGibibytes) {
    test::RecordingView view;
    Conversion conversion(view);
    // The second block brings the count to 2^31, one past a signed 32-bit maximum; the LL suffix
    // keeps the shift itself from overflowing int.
    conversion.FileProgress.total = 3LL << 30;
    for (int block = 0; block < 3; ++block) {
        ReportProgress(conversion, 1LL << 30, Gauges::File);
    }
    EXPECT_EQ(view.fileGauge, (std::vector<int>{33, 67, 100}));
}

} // namespace
} // namespace morvex
