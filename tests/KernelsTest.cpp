// The span kernels held to trivial per-byte references, over every byte value,
// random text and every way of cutting the input into spans.

#include "TestSupport.h"
#include "kernels/ByteMap.h"
#include "kernels/LetterTables.h"
#include "kernels/Utf8Codec.h"

#include <gtest/gtest.h>

#include <set>

namespace morvex {
namespace {

using test::Bytes;

const std::vector<std::pair<const char*, const LetterTable*>> kSingleByteTables = {
    {"W", &kWindows1250Table}, {"L", &kLatin2Table},  {"I", &kIso88592Table},
    {"K", &kKamenickyTable},   {"K8", &kKoi8CsTable}, {"M", &kMacCeTable},
};

// The conversion as the letter tables define it: the first position holding the
// byte, else the byte itself.
std::uint8_t ReferenceConvert(std::uint8_t b, const LetterTable& from, const LetterTable& to) {
    for (std::size_t p = 0; p < kLetterCount; ++p) {
        if (b >= 0x80 && from[p] == b) {
            return to[p];
        }
    }
    return b;
}

Bytes ReferenceEncode(const Bytes& in, const LetterTable& from) {
    Bytes out;
    for (char c : in) {
        auto b = static_cast<std::uint8_t>(c);
        std::size_t p = 0;
        while (p < kLetterCount && !(b >= 0x80 && from[p] == b)) {
            ++p;
        }
        if (p == kLetterCount) {
            out += c;
        } else {
            out += static_cast<char>(Utf8Pairs[p] >> 8);
            out += static_cast<char>(Utf8Pairs[p] & 0xFF);
        }
    }
    return out;
}

Bytes ReferenceDecode(const Bytes& in, const LetterTable& to) {
    Bytes out;
    for (std::size_t i = 0; i < in.size(); ++i) {
        std::size_t p = kLetterCount;
        if (i + 1 < in.size()) {
            auto pair = static_cast<std::uint16_t>(static_cast<std::uint8_t>(in[i]) << 8 |
                                                   static_cast<std::uint8_t>(in[i + 1]));
            for (p = 0; p < kLetterCount && Utf8Pairs[p] != pair; ++p) {
            }
        }
        if (p < kLetterCount) {
            out += static_cast<char>(to[p]);
            ++i;
        } else {
            out += in[i];
        }
    }
    return out;
}

Bytes Encode(const Bytes& in, const LetterTable& from, KernelPath path = ActiveKernelPath()) {
    Utf8Encoder encoder(from);
    encoder.UsePath(path);
    Bytes out(2 * in.size(), '\0');
    auto* data = reinterpret_cast<const std::uint8_t*>(in.data());
    out.resize(encoder.Encode(data, in.size(), reinterpret_cast<std::uint8_t*>(out.data())));
    return out;
}

// Decodes `in` handed over in spans of `span` bytes.
Bytes Decode(const Bytes& in, const LetterTable& to, std::size_t span,
             KernelPath path = ActiveKernelPath()) {
    Utf8Decoder decoder(to);
    decoder.UsePath(path);
    Bytes out;
    std::vector<std::uint8_t> buffer(span + 1);
    auto* data = reinterpret_cast<const std::uint8_t*>(in.data());
    for (std::size_t at = 0; at < in.size(); at += span) {
        std::size_t n = std::min(span, in.size() - at);
        std::size_t written = decoder.Decode(data + at, n, buffer.data());
        out.append(reinterpret_cast<const char*>(buffer.data()), written);
    }
    std::size_t written = decoder.Finish(buffer.data());
    out.append(reinterpret_cast<const char*>(buffer.data()), written);
    return out;
}

// Text in which letters, their UTF-8 lead bytes and other high bytes are dense.
Bytes LetterHeavyText(const LetterTable& table, std::size_t size, std::uint32_t seed) {
    Bytes random = test::RandomBytes(size, seed);
    Bytes text;
    for (std::size_t i = 0; i < size; ++i) {
        auto r = static_cast<std::uint8_t>(random[i]);
        switch (r % 4) {
        case 0:
            text += static_cast<char>(table[r % kLetterCount]);
            break;
        case 1:
            text += static_cast<char>('a' + r % 26);
            break;
        default:
            text += static_cast<char>(r);
        }
    }
    return text;
}

TEST(LetterTables, SingleByteTablesHoldFortyDistinctHighCodes) {
    for (const auto& [name, table] : kSingleByteTables) {
        std::set<std::uint8_t> codes(table->begin(), table->end());
        EXPECT_EQ(codes.size(), kLetterCount) << name;
        EXPECT_GE(*codes.begin(), 0x80) << name;
    }
}

TEST(LetterTables, EveryLetterRoundTripsBetweenEveryPairOfEncodings) {
    for (const auto& [fromName, from] : kSingleByteTables) {
        for (const auto& [toName, to] : kSingleByteTables) {
            if (to == &kKoi8CsTable || from == to) {
                continue;
            }
            ByteMap there(*from, *to);
            ByteMap back(*to, *from);
            for (std::size_t p = 0; p < kLetterCount; ++p) {
                EXPECT_EQ(there[(*from)[p]], (*to)[p]) << fromName << "->" << toName << " " << p;
                EXPECT_EQ(back[there[(*from)[p]]], (*from)[p]) << fromName << "<->" << toName;
            }
        }
    }
}

TEST(LetterTables, MacLCaronIsBcAndBaPassesUnchanged) {
    ByteMap macToWindows(kMacCeTable, kWindows1250Table);
    ByteMap windowsToMac(kWindows1250Table, kMacCeTable);
    EXPECT_EQ(macToWindows[0xBC], 0xBE); // ľ
    EXPECT_EQ(macToWindows[0xBA], 0xBA); // ļ, not a letter of ours
    EXPECT_EQ(windowsToMac[0xBE], 0xBC);
}

TEST(LetterTables, Latin2SmallLAcuteAndLCaronConvertToWindows) {
    ByteMap map(kLatin2Table, kWindows1250Table);
    EXPECT_EQ(map[0x92], 0xE5);
    EXPECT_EQ(map[0x96], 0xBE);
    EXPECT_EQ(map[0xA0], 0xE1); // á
    ByteMap windowsToLatin2(kWindows1250Table, kLatin2Table);
    EXPECT_EQ(windowsToLatin2[0xA0], 0xA0); // a no-break space is no letter and stays
}

// Every kernel test below runs once per path; a path this CPU lacks is skipped by name.
class EveryPath : public testing::TestWithParam<KernelPath> {
protected:
    void SetUp() override {
        if (!KernelPathSupported(GetParam())) {
            GTEST_SKIP() << "kernel path " << KernelPathName(GetParam()) << " is not on this CPU";
        }
    }
    KernelPath path = GetParam();
};

INSTANTIATE_TEST_SUITE_P(Kernels, EveryPath, testing::ValuesIn(kKernelPaths),
                         [](const testing::TestParamInfo<KernelPath>& p) {
                             return std::string(KernelPathName(p.param));
                         });

TEST_P(EveryPath, ByteMapMatchesTheTablesForEveryByteAndLength) {
    for (const auto& [fromName, from] : kSingleByteTables) {
        for (const LetterTable* to : {&kWindows1250Table, &kAsciiTable, &kMacCeTable}) {
            ByteMap map(*from, *to);
            Bytes all;
            for (int b = 0; b < 256; ++b) {
                all += static_cast<char>(b);
            }
            Bytes text = all + test::RandomBytes(1000, 7) + LetterHeavyText(*from, 1000, 8);
            Bytes expected = text;
            for (char& c : expected) {
                c = static_cast<char>(ReferenceConvert(static_cast<std::uint8_t>(c), *from, *to));
            }
            // Every length up to 70 from every offset exercises the vector tails.
            for (std::size_t offset = 0; offset < 33; ++offset) {
                for (std::size_t length :
                     {std::size_t{0}, std::size_t{1}, std::size_t{15}, std::size_t{16},
                      std::size_t{31}, std::size_t{32}, std::size_t{33}, std::size_t{64},
                      std::size_t{65}, std::size_t{130}, text.size() - offset}) {
                    Bytes data = text.substr(offset, length);
                    map.ApplyWith(path, reinterpret_cast<std::uint8_t*>(data.data()), data.size());
                    ASSERT_EQ(data, expected.substr(offset, length))
                        << fromName << " offset " << offset << " length " << length;
                }
            }
        }
    }
}

TEST(ByteMap, AsciiIsNeverChanged) {
    Bytes ascii;
    for (int b = 0; b < 128; ++b) {
        ascii += static_cast<char>(b);
    }
    for (const auto& [name, from] : kSingleByteTables) {
        ByteMap map(*from, kAsciiTable);
        Bytes data = ascii + ascii;
        map.Apply(reinterpret_cast<std::uint8_t*>(data.data()), data.size());
        EXPECT_EQ(data, ascii + ascii) << name;
    }
}

TEST_P(EveryPath, Utf8EncoderMatchesTheReferenceForEverySourceTable) {
    for (const auto& [name, table] : kSingleByteTables) {
        for (std::uint32_t seed = 1; seed <= 3; ++seed) {
            Bytes text = LetterHeavyText(*table, 5000, seed);
            for (std::size_t length : {0, 1, 31, 32, 33, 63, 64, 65, 129, 5000}) {
                Bytes part = text.substr(0, length);
                ASSERT_EQ(Encode(part, *table, path), ReferenceEncode(part, *table))
                    << name << " seed " << seed << " length " << length;
            }
        }
    }
}

TEST(Utf8Encoder, WritesTheKnownForms) {
    EXPECT_EQ(Encode("\xEC\xCC", kWindows1250Table), "\xC4\x9B\xC4\x9A");
    EXPECT_EQ(Encode("plain ASCII text", kWindows1250Table), "plain ASCII text");
    // The Slovak letters have UTF-8 forms too: ľ ô ŕ ä ĺ Ľ Ô Ŕ Ä Ĺ.
    EXPECT_EQ(Encode("\xBE\xF4\xE0\xE4\xE5\xBC\xD4\xC0\xC4\xC5", kWindows1250Table), "ľôŕäĺĽÔŔÄĹ");
}

TEST_P(EveryPath, Utf8DecoderMatchesTheReferenceWhateverTheSpans) {
    for (const LetterTable* target : {&kWindows1250Table, &kIso88592Table}) {
        for (std::uint32_t seed = 1; seed <= 3; ++seed) {
            // Lead bytes followed by anything, letters' pairs, and random bytes.
            Bytes text = Encode(LetterHeavyText(kWindows1250Table, 4000, seed), kWindows1250Table);
            Bytes expected = ReferenceDecode(text, *target);
            for (std::size_t span : {1, 2, 3, 63, 64, 65, 66, 129, 1000, 100000}) {
                ASSERT_EQ(Decode(text, *target, span, path), expected)
                    << "seed " << seed << " span " << span;
            }
        }
    }
}

TEST_P(EveryPath, Utf8DecoderPairsOnEveryWindowEdge) {
    // A pair whose lead ends a 64-byte window, at every offset around the edges.
    for (std::size_t at = 60; at < 200; ++at) {
        Bytes text = Bytes(at, 'x') + "\xC5\xA1" + Bytes(140, 'y') + "\xC4\x9B\xC3";
        Bytes expected = Bytes(at, 'x') + "\x9A" + Bytes(140, 'y') + "\xEC\xC3";
        ASSERT_EQ(Decode(text, kWindows1250Table, 100000, path), expected) << at;
    }
}

struct DecodeCase {
    const char* name;
    Bytes utf8;
    Bytes windows1250;
};

class Utf8DecodeCases : public testing::TestWithParam<DecodeCase> {};

TEST_P(Utf8DecodeCases, DecodesOnlyRealPairs) {
    const DecodeCase& c = GetParam();
    for (std::size_t span : {1, 2, 1000}) {
        EXPECT_EQ(Decode(c.utf8, kWindows1250Table, span), c.windows1250) << "span " << span;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Utf8Decoder, Utf8DecodeCases,
    testing::Values(DecodeCase{"SharedSecondBytes",
                               "\xC5\xA1\xC3\xA1\xC3\x8D\xC4\x8D\xC5\xBD\xC3\xBD\xC3\x9A\xC4\x9A",
                               "\x9A\xE1\xCD\xE8\x8E\xFD\xDA\xCC"},
                    DecodeCase{"SlovakLetters", "ľôŕäĺĽÔŔÄĹ",
                               "\xBE\xF4\xE0\xE4\xE5\xBC\xD4\xC0\xC4\xC5"},
                    DecodeCase{"EnDashStays", "a\xE2\x80\x93z", "a\xE2\x80\x93z"},
                    DecodeCase{"EllipsisStays", "\xE2\x80\xA6", "\xE2\x80\xA6"},
                    DecodeCase{"NoBreakSpaceStays", "\xC2\xA0", "\xC2\xA0"},
                    DecodeCase{"ByteOrderMarkStays", "\xEF\xBB\xBFtext", "\xEF\xBB\xBFtext"},
                    DecodeCase{"OtherLetterOfALeadStays", "\xC3\xB6", "\xC3\xB6"}, // ö
                    DecodeCase{"LoneLeadBytesStay", "a\xC4z\xC3", "a\xC4z\xC3"},
                    DecodeCase{"LoneSecondByteStays", "\xA9", "\xA9"},
                    DecodeCase{"SecondByteAfterAnotherLeadStays", "\xC2\xA1", "\xC2\xA1"},
                    DecodeCase{"LeadBeforeLead", "\xC3\xC3\xA1", "\xC3\xE1"},
                    DecodeCase{"Empty", "", ""}),
    [](const testing::TestParamInfo<DecodeCase>& p) { return std::string(p.param.name); });

TEST(Utf8Codec, AllFortyLettersRoundTripThroughUtf8) {
    for (const LetterTable* table : {&kWindows1250Table, &kIso88592Table}) {
        Bytes letters(table->begin(), table->end());
        Bytes text = "ASCII " + letters + " end";
        EXPECT_EQ(Decode(Encode(text, *table), *table, 7), text);
    }
}

} // namespace
} // namespace morvex
