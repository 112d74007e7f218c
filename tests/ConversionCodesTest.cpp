/*
 * Checks the registry of encoding conversions from both ends: the table entries themselves, and
 * the lookups that turn a code or a pair of encodings into a conversion number. Two sets of pairs
 * run through the tests, the window's and the larger one of the command line, and a lookup that
 * names no set answers for the window. A number of 0 means that the set has no such conversion.
 * Reading a typed code and recognising a dBASE file name are tested at the end.
 */
#include "jobs/ConversionCodes.h"
#include "jobs/ThreeParameterRun.h"

#include <gtest/gtest.h>

namespace morvex {
namespace {

TEST(FindConversionNumber, KnowsEachCodeExactly) {
    for (const ConversionInfo& info : Conversions()) {
        EXPECT_EQ(FindConversionNumber(info.code), info.number) << info.code;
        // The code is the source's letter followed by the target's.
        EXPECT_EQ(info.code, std::string(Describe(info.source).letter) +
                                 std::string(Describe(info.target).letter));
    }
    EXPECT_EQ(FindConversionNumber("IW"), 11);
    // The lookup is exact: lower case, a trailing space or a hyphen gives 0, and so does UL, which
    // only the command line has.
    for (const char* code : {"iw", "IW ", "K8-US", "UL", "WW", "W1250", ""}) {
        EXPECT_EQ(FindConversionNumber(code), 0) << code;
    }
}

TEST(Conversions, CoverThePairsOfTheWindowsGrid) {
    // Rows: source, columns: target, in the order W L I K K8 US M U; 0 is no conversion.
    const Encoding order[] = {Encoding::W,  Encoding::L,  Encoding::I, Encoding::K,
                              Encoding::K8, Encoding::US, Encoding::M, Encoding::U};
    // Row I, column W holds 11, the number of IW. The US row is all zeros because US is never a
    // source, and the K8 column because the window never converts into K8.
    const int grid[8][8] = {
        {0, 4, 10, 3, 0, 9, 20, 35},     {6, 0, 14, 1, 0, 7, 28, 36},
        {11, 15, 0, 13, 0, 16, 29, 37},  {5, 2, 12, 0, 0, 8, 30, 34},
        {17, 22, 24, 26, 0, 18, 31, 38}, {0, 0, 0, 0, 0, 0, 0, 0},
        {19, 23, 25, 27, 0, 21, 0, 39},  {32, 0, 33, 0, 0, 0, 0, 0},
    };
    for (int s = 0; s < 8; ++s) {
        for (int t = 0; t < 8; ++t) {
            std::string code =
                std::string(Describe(order[s]).letter) + std::string(Describe(order[t]).letter);
            EXPECT_EQ(FindConversionNumber(code), grid[s][t]) << code;
            EXPECT_EQ(FindConversionNumber(order[s], order[t]), grid[s][t]) << code;
        }
    }
}

TEST(Conversions, TheCommandLineConvertsEverySourceIntoEveryOtherTarget) {
    const std::span<const ConversionInfo> all = Conversions(PairSet::CommandLine);
    // The window's first, in their numbers, then the rest in the registry's order.
    std::vector<std::string> besides;
    // Skipping as many entries as the window has works only while the window's pairs stand first
    // in the command line's span.
    for (const ConversionInfo& info : all.subspan(Conversions(PairSet::Window).size())) {
        besides.emplace_back(info.code);
        EXPECT_EQ(FindConversionNumber(info.code, PairSet::CommandLine), info.number);
        EXPECT_EQ(FindConversionNumber(info.code), 0) << "not in the window: " << info.code;
    }
    // Their numbers stay when an encoding is added: it comes last.
    besides.resize(10);
    // These ten fill zeros of the grid above: K8 as a target for five sources, and the five
    // targets that U lacks in the window.
    EXPECT_EQ(besides, (std::vector<std::string>{"WK8", "LK8", "IK8", "KK8", "MK8", "UL", "UK",
                                                 "UK8", "UM", "UUS"}));
    for (const EncodingInfo& source : kEncodings) {
        for (const EncodingInfo& target : kEncodings) {
            // US fails IsSource, so its whole row expects 0, as does each encoding paired with
            // itself.
            const bool converts = IsSource(source) && source.encoding != target.encoding;
            EXPECT_EQ(
                FindConversionNumber(source.encoding, target.encoding, PairSet::CommandLine) != 0,
                converts)
                << source.letter << target.letter;
        }
    }
}

TEST(ReadConversionPair, TakesAnyLetterCase) {
    for (const char* code : {"k8us", "K8us", "K8US"}) {
        const std::optional<ConversionPair> pair = ReadConversionPair(code, PairSet::Window);
        ASSERT_TRUE(pair) << code;
        EXPECT_EQ(pair->source, Encoding::K8);
        EXPECT_EQ(pair->target, Encoding::US);
    }
    EXPECT_EQ(ReadConversionPair("iw", PairSet::Window)->source, Encoding::I);
    // AU and UL are well formed but belong to the command line's set, so the window refuses them.
    for (const char* code : {"XX", "i w", "AU", "UL"}) {
        EXPECT_FALSE(ReadConversionPair(code, PairSet::Window)) << code;
    }
    // The command line's own: a detected source, and the pairs the window lacks.
    EXPECT_EQ(ReadConversionPair("au", PairSet::CommandLine)->source, std::nullopt);
    EXPECT_EQ(ReadConversionPair("ul", PairSet::CommandLine)->target, Encoding::L);
}

TEST(IsDbaseName, ComparesTheLastExtensionInCapitals) {
    EXPECT_TRUE(IsDbaseName("DATA.dbf"));
    EXPECT_TRUE(IsDbaseName("/x/y.DbF"));
    // Only the part after the last dot counts, here bak.
    EXPECT_FALSE(IsDbaseName("data.dbf.bak"));
    EXPECT_FALSE(IsDbaseName("data.dbx"));
    // Without a dot there is no extension, even if the whole name is dbf.
    EXPECT_FALSE(IsDbaseName("dbf"));
}

} // namespace
} // namespace morvex
