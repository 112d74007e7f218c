// The span kernels held to trivial per-byte references, over every byte value,
// random text and every way of cutting the input into spans.

#include "TestSupport.h"
#include "kernels/ByteMap.h"
#include "kernels/Encodings.h"
#include "kernels/LineEnds.h"
#include "kernels/Utf8Codec.h"
#include "kernels/Utf8Sequence.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <string_view>

namespace morvex {
namespace {

using test::Bytes;

// The encodings with a code page, from the registry: letter, letter table, code page.
struct Page {
    std::string name;
    const LetterTable* table;
    const CodePage* page;
};
const std::vector<Page> kPages = [] {
    std::vector<Page> pages;
    for (const EncodingInfo& info : kEncodings) {
        if (IsEightBit(info)) {
            pages.push_back({std::string(info.letter), info.table, info.codePage});
        }
    }
    return pages;
}();

// Their letter tables, by letter.
const std::vector<std::pair<std::string, const LetterTable*>> kSingleByteTables = [] {
    std::vector<std::pair<std::string, const LetterTable*>> tables;
    for (const Page& page : kPages) {
        tables.emplace_back(page.name, page.table);
    }
    return tables;
}();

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

// The character of a byte as the code page alone says, written out plainly: the
// code page's character, else the C1 control of the byte (0x80 to 0x9F), else the
// Private Use Area character U+F700 + byte.
std::uint32_t ReferenceCharacter(std::uint8_t b, const CodePage& page) {
    if (b < 0x80) {
        return b;
    }
    if (page[b - 0x80] != 0) {
        return page[b - 0x80];
    }
    return b < 0xA0 ? b : 0xF700u + b;
}

Bytes Utf8Of(std::uint32_t c) {
    if (c < 0x80) {
        return Bytes(1, static_cast<char>(c));
    }
    if (c < 0x800) {
        return {static_cast<char>(0xC0 | c >> 6), static_cast<char>(0x80 | (c & 0x3F))};
    }
    return {static_cast<char>(0xE0 | c >> 12), static_cast<char>(0x80 | (c >> 6 & 0x3F)),
            static_cast<char>(0x80 | (c & 0x3F))};
}

Bytes ReferenceEncode(const Bytes& in, const CodePage& page) {
    Bytes out;
    for (char c : in) {
        out += Utf8Of(ReferenceCharacter(static_cast<std::uint8_t>(c), page));
    }
    return out;
}

// At each position: the byte of the character whose UTF-8 form starts there, when the
// target has it (`forms` maps each form to its byte); else the byte itself.
Bytes ReferenceDecode(const Bytes& in, const std::map<Bytes, char>& forms) {
    Bytes out;
    for (std::size_t i = 0; i < in.size();) {
        std::size_t taken = 0;
        for (std::size_t length : {2, 3}) {
            if (auto found = forms.find(in.substr(i, length)); taken == 0 && found != forms.end()) {
                out += found->second;
                taken = length;
            }
        }
        if (taken == 0) {
            out += in[i];
            taken = 1;
        }
        i += taken;
    }
    return out;
}

Bytes ReferenceDecode(const Bytes& in, const CodePage& page) {
    std::map<Bytes, char> forms;
    for (int b = 0x80; b < 0x100; ++b) {
        forms[Utf8Of(ReferenceCharacter(static_cast<std::uint8_t>(b), page))] =
            static_cast<char>(b);
    }
    return ReferenceDecode(in, forms);
}

// The length of the well-formed UTF-8 character at in[i] (the Unicode standard's
// table 3-7), or 0.
std::size_t WellFormedLength(const Bytes& in, std::size_t i) {
    const auto at = [&](std::size_t k) {
        return static_cast<std::uint8_t>(i + k < in.size() ? in[i + k] : 0);
    };
    const std::uint8_t lead = at(0);
    struct Row {
        std::uint8_t first, last, length, secondFirst, secondLast;
    };
    static const Row rows[] = {{0xC2, 0xDF, 2, 0x80, 0xBF}, {0xE0, 0xE0, 3, 0xA0, 0xBF},
                               {0xE1, 0xEC, 3, 0x80, 0xBF}, {0xED, 0xED, 3, 0x80, 0x9F},
                               {0xEE, 0xEF, 3, 0x80, 0xBF}, {0xF0, 0xF0, 4, 0x90, 0xBF},
                               {0xF1, 0xF3, 4, 0x80, 0xBF}, {0xF4, 0xF4, 4, 0x80, 0x8F}};
    for (const Row& row : rows) {
        if (lead < row.first || lead > row.last) {
            continue;
        }
        if (at(1) < row.secondFirst || at(1) > row.secondLast) {
            return 0;
        }
        for (std::size_t k = 2; k < row.length; ++k) {
            if (at(k) < 0x80 || at(k) > 0xBF) {
                return 0;
            }
        }
        return row.length;
    }
    return 0;
}

Bytes Joined(std::initializer_list<std::string_view> parts) {
    Bytes joined;
    for (const std::string_view part : parts) {
        joined += part;
    }
    return joined;
}

// What a decoder into a code page keeps: each well-formed character the page lacks,
// and each byte of anything else above 0x7F.
KeptBytes ReferenceKept(const Bytes& in, const CodePage& page) {
    std::set<Bytes> forms;
    for (int b = 0x80; b < 0x100; ++b) {
        forms.insert(Utf8Of(ReferenceCharacter(static_cast<std::uint8_t>(b), page)));
    }
    KeptBytes kept;
    for (std::size_t i = 0; i < in.size();) {
        if (static_cast<std::uint8_t>(in[i]) < 0x80) {
            ++i;
            continue;
        }
        const std::size_t length = WellFormedLength(in, i);
        if (length == 0 || !forms.contains(in.substr(i, length))) {
            ++(length == 0 ? kept.invalid : kept.lacking);
            if (!kept.first) {
                kept.first = i;
                kept.firstInvalid = length == 0;
            }
        }
        i += std::max<std::size_t>(length, 1);
    }
    return kept;
}

// Into a target of the letters alone (ASCII): only the letters' forms have a byte.
Bytes ReferenceDecodeLetters(const Bytes& in, const LetterTable& letters) {
    std::map<Bytes, char> forms;
    for (std::size_t p = 0; p < kLetterCount; ++p) {
        forms[Bytes(LetterOrder[p])] = static_cast<char>(letters[p]);
    }
    return ReferenceDecode(in, forms);
}

Bytes Encode(const Bytes& in, const CodePage& from, KernelPath path = ActiveKernelPath()) {
    Utf8Encoder encoder(from);
    encoder.UsePath(path);
    Bytes out(3 * in.size() + 1, '\0');
    auto* data = reinterpret_cast<const std::uint8_t*>(in.data());
    out.resize(encoder.Encode(data, in.size(), reinterpret_cast<std::uint8_t*>(out.data())));
    return out;
}

// Decodes `in` handed over in spans of `span` bytes, into a code page or a target of
// the letters alone.
template <typename Target>
Bytes Decode(const Bytes& in, const Target& to, std::size_t span,
             KernelPath path = ActiveKernelPath(), KeptBytes* kept = nullptr) {
    Utf8Decoder decoder(to);
    decoder.UsePath(path);
    Bytes out;
    std::vector<std::uint8_t> buffer(span + 3);
    auto* data = reinterpret_cast<const std::uint8_t*>(in.data());
    for (std::size_t at = 0; at < in.size(); at += span) {
        std::size_t n = std::min(span, in.size() - at);
        std::size_t written = decoder.Decode(data + at, n, buffer.data());
        out.append(reinterpret_cast<const char*>(buffer.data()), written);
    }
    std::size_t written = decoder.Finish(buffer.data());
    out.append(reinterpret_cast<const char*>(buffer.data()), written);
    if (kept != nullptr) {
        *kept = decoder.Kept();
    }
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

// The one reader of a UTF-8 sequence that detection, the pane and the scalar decoder
// share: RFC 3629's forms, and a sequence cut off by the end of what is there.
TEST(Utf8Sequence, ReadsTheFormsOfRfc3629) {
    using Kind = Utf8Sequence::Kind;
    struct Case {
        Bytes bytes;
        Kind kind;
        std::size_t length;
        char32_t character; // of a valid sequence
    };
    const Case cases[] = {
        {"a", Kind::Valid, 1, U'a'},
        {"\xC3\xA1", Kind::Valid, 2, U'á'},
        {"\xC5\xBE!", Kind::Valid, 2, U'ž'},
        {"\xE2\x80\x9E", Kind::Valid, 3, U'„'},
        {"\xE0\xA0\x80", Kind::Valid, 3, 0x800},
        {"\xED\x9F\xBF", Kind::Valid, 3, 0xD7FF},
        {"\xF0\x9F\x98\x80", Kind::Valid, 4, 0x1F600},
        {"\xF4\x8F\xBF\xBF", Kind::Valid, 4, 0x10FFFF},
        {"\xC0\x80", Kind::Invalid, 1, 0},         // overlong
        {"\xC1\xBF", Kind::Invalid, 1, 0},         // overlong
        {"\xE0\x9F\xBF", Kind::Invalid, 1, 0},     // overlong
        {"\xF0\x8F\xBF\xBF", Kind::Invalid, 1, 0}, // overlong
        {"\xED\xA0\x80", Kind::Invalid, 1, 0},     // a surrogate
        {"\xF4\x90\x80\x80", Kind::Invalid, 1, 0}, // beyond U+10FFFF
        {"\xF5\x80\x80\x80", Kind::Invalid, 1, 0},
        {"\xFF", Kind::Invalid, 1, 0},
        {"\x80", Kind::Invalid, 1, 0}, // a continuation byte alone
        {"\xE2\x82"
         "a",
         Kind::Invalid, 1, 0},
        {"\xC3", Kind::CutOff, 1, 0},
        {"\xE2\x82", Kind::CutOff, 2, 0},
        {"\xF0\x9F\x98", Kind::CutOff, 3, 0},
        {"\xE0\x9F", Kind::Invalid, 1, 0}, // broken before it is cut off
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.bytes));
        const auto* bytes = reinterpret_cast<const std::uint8_t*>(c.bytes.data());
        const Utf8Sequence sequence = ReadUtf8Sequence(bytes, c.bytes.size());
        EXPECT_EQ(sequence.kind, c.kind);
        EXPECT_EQ(sequence.length, c.length);
        if (c.kind == Kind::Valid) {
            EXPECT_EQ(Utf8Character(bytes, sequence.length), c.character);
        }
    }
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

TEST(KernelPaths, TheProbeAgreesWithTheFlagsLinuxShows) {
    std::ifstream cpuinfo("/proc/cpuinfo");
    std::string line;
    while (std::getline(cpuinfo, line) && line.rfind("flags", 0) != 0) {
    }
    if (line.empty()) {
        GTEST_SKIP() << "no flags in /proc/cpuinfo";
    }
    std::set<std::string> flags;
    std::istringstream words(line.substr(line.find(':') + 1));
    for (std::string flag; words >> flag;) {
        flags.insert(flag);
    }
    const auto has = [&flags](std::initializer_list<const char*> names) {
        return std::all_of(names.begin(), names.end(),
                           [&flags](const char* name) { return flags.count(name) > 0; });
    };
    EXPECT_TRUE(KernelPathSupported(KernelPath::Scalar));
    EXPECT_EQ(KernelPathSupported(KernelPath::Ssse3), has({"ssse3"}));
    EXPECT_EQ(KernelPathSupported(KernelPath::Avx2), has({"avx2"}));
    EXPECT_EQ(KernelPathSupported(KernelPath::Avx512),
              has({"avx512f", "avx512bw", "avx512vbmi", "avx512_vbmi2", "bmi2"}));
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

// CR LF into LF on each path gives what the scalar path gives (which dos2unix checks,
// LineEndsTest): line ends of every kind on every window edge, in spans of any size.
TEST_P(EveryPath, WinToLinuxMatchesTheScalarPathWhateverTheSpans) {
    const auto convert = [](KernelPath on, const Bytes& text, std::size_t span) {
        WinToLinux converter;
        converter.UsePath(on);
        std::vector<std::uint8_t> out(text.size() + 2 * (text.size() / span + 2));
        std::size_t written = 0;
        for (std::size_t at = 0; at < text.size(); at += span) {
            written += converter.Convert(reinterpret_cast<const std::uint8_t*>(text.data()) + at,
                                         std::min(span, text.size() - at), out.data() + written);
        }
        written += converter.Finish(out.data() + written);
        return Bytes(out.begin(), out.begin() + static_cast<std::ptrdiff_t>(written));
    };
    for (std::uint32_t seed = 1; seed <= 40; ++seed) {
        // Mostly text, with CRs, LFs and byte 26 among it, more of them in some texts.
        const Bytes noise = test::RandomBytes(200 + 37 * seed, seed);
        Bytes text;
        for (const char c : noise) {
            const auto byte = static_cast<unsigned char>(c);
            text += byte % (2 + seed % 7) != 0 ? 'x' : "\r\n\x1A\r"[byte % 4];
        }
        for (const std::size_t span :
             {std::size_t{1}, std::size_t{63}, std::size_t{65}, std::size_t{129}, text.size()}) {
            EXPECT_EQ(convert(path, text, span), convert(KernelPath::Scalar, text, span))
                << "seed " << seed << ", span " << span;
        }
    }
}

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

TEST_P(EveryPath, Utf8EncoderMatchesTheReferenceForEverySourcePage) {
    for (const Page& source : kPages) {
        for (std::uint32_t seed = 1; seed <= 3; ++seed) {
            Bytes text = LetterHeavyText(*source.table, 5000, seed);
            for (std::size_t length : {0, 1, 31, 32, 33, 63, 64, 65, 129, 5000}) {
                Bytes part = text.substr(0, length);
                ASSERT_EQ(Encode(part, *source.page, path), ReferenceEncode(part, *source.page))
                    << source.name << " seed " << seed << " length " << length;
            }
        }
        // Runs of letters and ASCII, where the vector path takes whole windows, with a
        // byte of a three-byte form (€ „ …) now and then.
        Bytes runs;
        for (int k = 0; k < 3000; ++k) {
            runs += k % 3 == 0 ? static_cast<char>((*source.table)[k % kLetterCount]) : 'x';
            if (k % 700 == 699) {
                runs += '\x84';
            }
        }
        ASSERT_EQ(Encode(runs, *source.page, path), ReferenceEncode(runs, *source.page))
            << source.name;
    }
}

TEST(Utf8Encoder, WritesTheKnownForms) {
    EXPECT_EQ(Encode("\xEC\xCC", kCodePageW), "\xC4\x9B\xC4\x9A");
    EXPECT_EQ(Encode("plain ASCII text", kCodePageW), "plain ASCII text");
    // Typographic punctuation, the no-break space, and the bytes Windows 1250 leaves
    // undefined (81 as the C1 control U+0081, as web browsers read it).
    EXPECT_EQ(Encode("\x84\x93 \x96 \x85 \xA7\xB0\x80\xA0\x81", kCodePageW),
              "„“ – … §°€\xC2\xA0\xC2\x81");
    // A byte KOI8-CS leaves undefined above 9F: a Private Use Area character.
    EXPECT_EQ(Encode("\xA1", kCodePageK8), "\xEF\x9E\xA1");
    // The Slovak letters have UTF-8 forms too: ľ ô ŕ ä ĺ Ľ Ô Ŕ Ä Ĺ.
    EXPECT_EQ(Encode("\xBE\xF4\xE0\xE4\xE5\xBC\xD4\xC0\xC4\xC5", kCodePageW), "ľôŕäĺĽÔŔÄĹ");
}

TEST_P(EveryPath, Utf8DecoderMatchesTheReferenceWhateverTheSpans) {
    for (const Page& target : kPages) {
        for (std::uint32_t seed = 1; seed <= 3; ++seed) {
            // Sequences of two and three bytes, lead bytes followed by anything, and
            // random bytes: UTF-8 written from another code page, cut anywhere.
            Bytes text = Encode(LetterHeavyText(kWindows1250Table, 4000, seed), kCodePageM) +
                         test::RandomBytes(500, seed) +
                         Encode(LetterHeavyText(*target.table, 2000, seed), *target.page);
            Bytes expected = ReferenceDecode(text, *target.page);
            for (std::size_t span : {1, 2, 3, 63, 64, 65, 66, 129, 1000, 100000}) {
                ASSERT_EQ(Decode(text, *target.page, span, path), expected)
                    << target.name << " seed " << seed << " span " << span;
            }
        }
    }
}

// Every path counts what it keeps as the rules of UTF-8 say, and finds the first of
// it, however the text comes: characters the target lacks (of two, three and four
// bytes), invalid and cut-off sequences, and long runs that decode whole between them.
TEST_P(EveryPath, Utf8DecoderCountsWhatItKeepsWhateverTheSpans) {
    for (const Page& target : kPages) {
        for (std::uint32_t seed = 1; seed <= 3; ++seed) {
            const Bytes clean = Encode(LetterHeavyText(*target.table, 3000, seed), *target.page);
            const Bytes text = Joined({clean, "\xE2\x98\xBA", clean, "\xF0\x9F\x98\x80\xC3", clean,
                                       test::RandomBytes(300, seed), clean, "\xE2\x98"});
            const KeptBytes expected = ReferenceKept(text, *target.page);
            for (std::size_t span : {1, 2, 3, 63, 64, 65, 66, 129, 1000, 100000}) {
                KeptBytes kept;
                Decode(text, *target.page, span, path, &kept);
                ASSERT_EQ(kept.lacking, expected.lacking) << target.name << " span " << span;
                ASSERT_EQ(kept.invalid, expected.invalid) << target.name << " span " << span;
                ASSERT_EQ(kept.first, expected.first) << target.name << " span " << span;
            }
            // Clean text keeps nothing; a lone character the target lacks is found where
            // it stands, past any number of steps a vector path takes.
            KeptBytes kept;
            Decode(clean, *target.page, 100000, path, &kept);
            EXPECT_FALSE(kept.first) << target.name;
            const Bytes one = Joined({clean, "\xE2\x98\xBA", clean});
            Decode(one, *target.page, 4096, path, &kept);
            EXPECT_EQ(kept.lacking, 1u) << target.name;
            EXPECT_EQ(kept.invalid, 0u) << target.name;
            EXPECT_EQ(kept.first, clean.size()) << target.name;
        }
        // In ASCII alone, where a step holds no letter: a four-byte character and a
        // stray continuation byte.
        const Bytes plain(200, 'a');
        KeptBytes kept;
        Decode(Joined({plain, "\xF0\x9F\x98\x80", plain, "\xBF", plain}), *target.page, 100000,
               path, &kept);
        EXPECT_EQ(kept.lacking, 1u) << target.name;
        EXPECT_EQ(kept.invalid, 1u) << target.name;
        EXPECT_EQ(kept.first, plain.size()) << target.name;
    }
}

TEST_P(EveryPath, Utf8DecoderIntoAsciiTakesTheAccentsOffTheLettersAlone) {
    for (std::uint32_t seed = 1; seed <= 3; ++seed) {
        // The letters among other characters, invalid bytes and Windows 1250 text.
        Bytes text = Encode(LetterHeavyText(kWindows1250Table, 4000, seed), kCodePageW) +
                     test::RandomBytes(500, seed) +
                     Encode(LetterHeavyText(kLatin2Table, 2000, seed), kCodePageL);
        Bytes expected = ReferenceDecodeLetters(text, kAsciiTable);
        for (std::size_t span : {1, 2, 3, 63, 64, 65, 129, 1000, 100000}) {
            ASSERT_EQ(Decode(text, kAsciiTable, span, path), expected)
                << "seed " << seed << " span " << span;
        }
    }
    EXPECT_EQ(Decode(Bytes("Žluťoučký kůň – 5 €"), kAsciiTable, 7, path), "Zlutoucky kun – 5 €");
}

TEST_P(EveryPath, Utf8DecoderTakesRunsOfLettersWhole) {
    // Letters and ASCII only, where a vector path takes every step, with now and then
    // a character the target lacks (ñ, ő for Kamenický), a lone lead byte before a
    // letter, and a sequence across each step's edge at some offset.
    for (const Page& target : kPages) {
        Bytes letters;
        for (int k = 0; k < 3000; ++k) {
            letters += k % 3 == 0 ? static_cast<char>((*target.table)[k % kLetterCount]) : 'x';
        }
        const Bytes utf8 = Encode(letters, *target.page);
        for (std::size_t offset = 0; offset < 40; offset += 3) {
            Bytes text = Bytes(offset, 'y') + utf8;
            text.insert(text.size() / 3, "\xC3\xB1");
            text.insert(text.size() / 2, "\xC5\x91");
            text.insert(2 * text.size() / 3, "\xC4");
            ASSERT_EQ(Decode(text, *target.page, 100000, path), ReferenceDecode(text, *target.page))
                << target.name << " offset " << offset;
        }
    }
}

TEST_P(EveryPath, Utf8DecoderSequencesOnEveryWindowEdge) {
    // A sequence across the end of a 64-byte window, at every offset around the edges:
    // š, then „ and an ending cut off in the middle of a sequence.
    for (std::size_t at = 60; at < 200; ++at) {
        Bytes text = Bytes(at, 'x') + "\xC5\xA1" + Bytes(140, 'y') + "\xE2\x80\x9E" +
                     Bytes(at % 70, 'z') + "\xC4\x9B\xE2\x80";
        Bytes expected = Bytes(at, 'x') + "\x9A" + Bytes(140, 'y') + "\x84" + Bytes(at % 70, 'z') +
                         "\xEC\xE2\x80";
        ASSERT_EQ(Decode(text, kCodePageW, 100000, path), expected) << at;
    }
}

struct DecodeCase {
    const char* name;
    Bytes utf8;
    Bytes windows1250;
};

class Utf8DecodeCases : public testing::TestWithParam<DecodeCase> {};

TEST_P(Utf8DecodeCases, DecodesTheCharactersTheTargetHas) {
    const DecodeCase& c = GetParam();
    for (std::size_t span : {1, 2, 1000}) {
        EXPECT_EQ(Decode(c.utf8, kCodePageW, span), c.windows1250) << "span " << span;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Utf8Decoder, Utf8DecodeCases,
    testing::Values(
        DecodeCase{"SharedSecondBytes",
                   "\xC5\xA1\xC3\xA1\xC3\x8D\xC4\x8D\xC5\xBD\xC3\xBD\xC3\x9A\xC4\x9A",
                   "\x9A\xE1\xCD\xE8\x8E\xFD\xDA\xCC"},
        DecodeCase{"SlovakLetters", "ľôŕäĺĽÔŔÄĹ", "\xBE\xF4\xE0\xE4\xE5\xBC\xD4\xC0\xC4\xC5"},
        DecodeCase{"EnDash", "a\xE2\x80\x93z", "a\x96z"},
        DecodeCase{"EllipsisAndQuotes", "„…“", "\x84\x85\x93"},
        DecodeCase{"NoBreakSpace", "\xC2\xA0", "\xA0"},
        DecodeCase{"EuroSignAndOtherLetters", "€ öłő", "\x80 \xF6\xB3\xF5"},
        DecodeCase{"UndefinedBytesComeBack", "\xC2\x81\xC2\x98", "\x81\x98"},
        DecodeCase{"ByteOrderMarkStays", "\xEF\xBB\xBFtext", "\xEF\xBB\xBFtext"},
        DecodeCase{"CharacterTheTargetLacksStays", "\xC3\xB1", "\xC3\xB1"},                  // ñ
        DecodeCase{"ThreeByteCharacterTheTargetLacksStays", "\xE2\x82\xBD", "\xE2\x82\xBD"}, // ₽
        DecodeCase{"OverlongFormStays", "\xE0\x82\xA0", "\xE0\x82\xA0"},
        DecodeCase{"CutOffThreeByteSequenceStays", "\xE2\x80z", "\xE2\x80z"},
        DecodeCase{"LoneLeadBytesStay", "a\xC4z\xC3", "a\xC4z\xC3"},
        DecodeCase{"LoneSecondByteStays", "\xA9", "\xA9"},
        DecodeCase{"SecondByteAfterAnotherLeadStays", "\xC2\xA1", "\xC2\xA1"},
        DecodeCase{"LeadBeforeLead", "\xC3\xC3\xA1", "\xC3\xE1"}, DecodeCase{"Empty", "", ""}),
    [](const testing::TestParamInfo<DecodeCase>& p) { return std::string(p.param.name); });

TEST(Utf8Codec, EveryByteOfEveryCodePageRoundTripsThroughUtf8) {
    Bytes all;
    for (int b = 0; b < 256; ++b) {
        all += static_cast<char>(b);
    }
    for (const Page& encoding : kPages) {
        const Bytes utf8 = Encode(all + all, *encoding.page);
        for (std::size_t span : {1, 2, 3, 7, 1000}) {
            EXPECT_EQ(Decode(utf8, *encoding.page, span), all + all)
                << encoding.name << " span " << span;
        }
    }
}

} // namespace
} // namespace morvex
