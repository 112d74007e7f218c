#include "jobs/Detection.h"
#include "TestSupport.h"
#include "jobs/Plausibility.h"
#include "tools/FileFormats.h"

#include <gtest/gtest.h>

#include <random>
#include <stdexcept>

namespace morvex {
namespace {

using test::Bytes;

std::span<const std::uint8_t> AsBytes(const Bytes& text) {
    return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

std::optional<Encoding> Choose(const Bytes& text, bool textGoesOn = false) {
    return ChooseEncoding(CountTypicalBytes(AsBytes(text)), AsBytes(text), textGoesOn);
}

// The choice by the counts of typical bytes alone.
std::optional<Encoding> Counted(const Bytes& text) {
    return CountedEncoding(CountTypicalBytes(AsBytes(text)), AsBytes(text));
}

// Sample texts of about 3000 bytes of Czech and Slovak prose, named by their encoding.
struct Sample {
    const char* file;
    Encoding expected;
    const char* knownFailure = nullptr; // why the rule picks another encoding
};

void PrintTo(const Sample& sample, std::ostream* out) {
    *out << sample.file;
}

class DetectionSamples : public testing::TestWithParam<Sample> {};

TEST_P(DetectionSamples, ChoosesTheEncodingTheFileIsNamedAfter) {
    const Sample& sample = GetParam();
    Detection detection =
        DetectFileEncoding(std::string(MORVEX_TEST_DATA "/detection/") + sample.file);
    ASSERT_TRUE(detection.opened);
    ASSERT_TRUE(detection.choice.has_value());
    EXPECT_EQ(*detection.choice, sample.expected)
        << (sample.knownFailure ? sample.knownFailure : "");
}

INSTANTIATE_TEST_SUITE_P(
    Detection, DetectionSamples,
    testing::Values(Sample{"windows-1250.txt", Encoding::W}, Sample{"iso-8859-2.txt", Encoding::I},
                    Sample{"latin2-852.txt", Encoding::L}, Sample{"kamenicky.txt", Encoding::K},
                    Sample{"koi8-cs.txt", Encoding::K8}, Sample{"utf-8.txt", Encoding::U},
                    // The typical bytes of Mac (99 ô, BA ľ, BD Ĺ, DB Ř) are rare in Czech
                    // and Windows 1250's count is higher; far more of the bytes are Mac's
                    // letters, which mends the choice.
                    Sample{"mac-ce.txt", Encoding::M}),
    [](const testing::TestParamInfo<Sample>& p) {
        std::string name = p.param.file;
        name = name.substr(0, name.find('.'));
        std::erase(name, '-');
        return name;
    });

TEST(Detection, CountsAndStatusText) {
    Bytes text = "a\x9A b\x9A c\x9A d\x9A e\x9E f\x9E \xE1\xE8 plain";
    DetectionCounts counts = CountTypicalBytes(AsBytes(text));
    EXPECT_EQ(DetectionStatusText(counts),
              "Autodetekce: kameník-0 latin 852-0 win 1250-6 iso 8859_2-0 KOI8-0 mac-0 utf8-0");
    EXPECT_EQ(Choose(text), Encoding::W);
}

TEST(Detection, EqualCountsGoToTheEarlierEncoding) {
    EXPECT_EQ(Counted("\xA8\xA8\xA8\x9A\x9A\x9A"), Encoding::K);
    EXPECT_EQ(Counted("\xAB\xAB\x9A\x9A"), Encoding::W);
}

TEST(Detection, ValidUtf8WithLettersIsUtf8) {
    EXPECT_EQ(Choose("žž"), Encoding::U); // counts 2 for ISO 8859-2 as well
    EXPECT_EQ(Choose("ťť"), Encoding::U);
    EXPECT_EQ(Choose("en – dash"), Encoding::U);
    // A sequence cut off by the end of the bytes read, when the text goes on.
    EXPECT_EQ(Choose("cut at the end: \xC5", true), Encoding::U);
    EXPECT_EQ(Choose("cut at the end: \xE2\x80", true), Encoding::U);
}

TEST(Detection, ATextThatEndsInTheStartOfASequenceIsNoUtf8) {
    // "Ahoj Tomáš" in Windows 1250 without a final line end: á (E1) and š (9A) look
    // like the start of a three-byte sequence.
    const Bytes tomas = "Ahoj Tom\xE1\x9A";
    EXPECT_EQ(Choose(tomas), Encoding::W);
    EXPECT_EQ(Choose(tomas + ", jak se m\xE1\x9A?\n"), Encoding::W);
    test::TempDir dir;
    test::WriteFile(dir / "short.txt", tomas);
    EXPECT_EQ(DetectFileEncoding(dir / "short.txt").choice, Encoding::W);
    // Cut off by the 3000-byte limit, in a file that goes on: UTF-8; at the file's
    // real end: not.
    const Bytes cut = Bytes(2999, 'x') + "\xC5";
    test::WriteFile(dir / "long.txt", cut + "\xA1 and more");
    EXPECT_EQ(DetectFileEncoding(dir / "long.txt").choice, Encoding::U);
    test::WriteFile(dir / "ends.txt", cut);
    EXPECT_NE(DetectFileEncoding(dir / "ends.txt").choice, Encoding::U);
}

TEST(Detection, MoreLettersOfAnotherEncodingMendTheChoice) {
    // Latin II 852 with many č (9F) and ľ (96), which are typical bytes of Kamenický:
    // its count wins, but the text holds more letters of Latin II.
    const Bytes latin2 =
        test::Oracle("iconv", "UTF-8", "CP852", "čočka, čeleď, čtvrť, ľaľa, účet, čáp, čílko, ľud");
    const DetectionCounts counts = CountTypicalBytes(AsBytes(latin2));
    ASSERT_GT(counts[0], counts[1]); // Kamenický's count is the higher
    EXPECT_EQ(Choose(latin2), Encoding::L);
    // On a tie of letters the earlier encoding wins: Mac's ô (99) is its count, but
    // á (A0) is a letter of both Kamenický and Latin II, twice.
    EXPECT_EQ(Counted("\x99\xA0\xA0"), Encoding::K);
    // Letters alone count nothing: with no typical byte there is no counted choice.
    EXPECT_EQ(Counted("\xE1\xE1"), std::nullopt);
}

TEST(Detection, InvalidUtf8IsNeverUtf8) {
    // Latin II 852: á (A0), é (82), Č (AC): counts for UTF-8 and Kamenický too.
    Bytes latin2 = "\xA0\xA0\xA0\xA9\xAC\xAC\x9C\xE7\xE7";
    EXPECT_EQ(DetectionStatusText(CountTypicalBytes(AsBytes(latin2))),
              "Autodetekce: kameník-0 latin 852-5 win 1250-0 iso 8859_2-0 KOI8-0 mac-0 utf8-4");
    EXPECT_NE(Choose(latin2), Encoding::U);
    EXPECT_EQ(Counted("\xC2\xC2\xC2\x9A"), Encoding::W); // lead bytes without a second
    EXPECT_EQ(Counted("\xC0\xAF\x9A"), Encoding::W);     // an overlong form
    EXPECT_EQ(Counted("\xED\xA0\x80\xBE"), Encoding::I); // a surrogate
    for (const Bytes& soup : {Bytes("\xC2\xC2\xC2\x9A"), Bytes("\xC0\xAF\x9A"),
                              Bytes("\xED\xA0\x80\xBE"), Bytes("\xC3\xC3\xC4")}) {
        EXPECT_NE(Choose(soup), Encoding::U);
    }
}

// "člověk" is the same bytes in Windows 1250 and ISO 8859-2, and reads alike in both:
// the one with more typical bytes is chosen, on a tie the earlier.
TEST(Detection, OfReadingsAlikePlausibleTheOneWithMoreTypicalBytesWins) {
    const Bytes clovek = "\xE8lov\xECk";
    DetectionCounts counts{};
    EXPECT_EQ(ChooseEncoding(counts, AsBytes(clovek)), Encoding::W);
    counts[*Describe(Encoding::I).detectionPlace] = 1;
    EXPECT_EQ(ChooseEncoding(counts, AsBytes(clovek)), Encoding::I);
}

TEST(Detection, NothingFoundInAsciiOrAnEmptyText) {
    EXPECT_EQ(Choose(""), std::nullopt);
    EXPECT_EQ(Choose("plain ASCII"), std::nullopt);
}

TEST(Detection, ReadsOnlyTheFirst3000Bytes) {
    test::TempDir dir;
    test::WriteFile(dir / "late", Bytes(3000, 'x') + "\x9A\x9A");
    Detection detection = DetectFileEncoding(dir / "late");
    EXPECT_TRUE(detection.opened);
    EXPECT_EQ(detection.choice, std::nullopt);
    EXPECT_EQ(detection.status,
              "Autodetekce: kameník-0 latin 852-0 win 1250-0 iso 8859_2-0 KOI8-0 mac-0 utf8-0");
}

// Binary formats whose start holds no NUL byte, which the NUL rule alone takes for
// text: a PDF written with a Windows 1250 text stream, as many PDF writers make them,
// and the first bytes of pictures and compressed files.
TEST(Detection, BinaryFormatsWithoutANulByteAreKnownByTheirSignature) {
    const std::pair<const char*, Bytes> binaries[] = {
        {"PDF", "%PDF-1.4\n%\xE2\xE3\xCF\xD3\n1 0 obj\n<< /Length 44 >>\nstream\n"
                "BT /F1 12 Tf (P\xF8\xEDli\x9A \x9Elu\x9Dou\xE8k\xFD) Tj ET\nendstream\n"
                "endobj\ntrailer\n<< /Root 1 0 R >>\n%%EOF\n"},
        {"JPEG", "\xFF\xD8\xFF\xE1\x12\x34"
                 "Exif\x01\x01MM\x01*"},
        {"GIF", "GIF89a\x10\x01\x10\x01\xF7\x01\x01,"},
        {"bzip2", "BZh91AY&SY\x8A\x9C\xB1\x33\x01\x02\x03\x88\x99"},
        {"gzip", "\x1F\x8B\x08\x08\x12\x34\x56\x67\x02\x03"
                 "a.txt\x01\x02\x03"},
        {"zstd", "\x28\xB5\x2F\xFD\x24\x05\x29\x01\x01hello"},
    };
    for (const auto& [name, bytes] : binaries) {
        SCOPED_TRACE(name);
        ASSERT_EQ(bytes.find('\0'), Bytes::npos);
        EXPECT_FALSE(HoldsBinary(AsBytes(bytes)));
        EXPECT_TRUE(StartsBinary(AsBytes(bytes))) << RecognisedType(AsBytes(bytes));
    }
}

// libmagic names some texts by a signature too (a PostScript or SubRip file, an INI
// section, SVG), and calls a DOS text ending in byte 26 application/octet-stream:
// none of them is binary, in any of the encodings.
TEST(Detection, NoTextIsTakenForABinaryFormat) {
    std::vector<std::pair<std::string, Bytes>> texts = {
        {"Kamenický with box drawing",
         "\xC9\xCD\xCD\xCD\xBB\r\n\xBA P\xA9\xA1li\xA8 \xBA\r\n\xC8\xCD\xCD\xCD\xBC\r\n"},
        {"Mac text, CR only", "P\x8Bi\x92li\xE4\r\x9Alu\xBB\r"},
        {"DOS text ending in byte 26", "P\xFD\xA1li\xE7 \xA7lu\x9Cou\x9Fk\xEC k\x85\xE5\r\n\x1A"},
        {"CSV", "jm\xE9no;m\xECsto\r\n\x8Akoda;Plze\xF2\r\n"},
        {"SQL dump", "-- MySQL dump 10.13\n\nINSERT INTO `t` VALUES (1,'P\xF8\xEDli\x9A');\n"},
        {"HTML", "<!DOCTYPE html>\n<html><head><meta charset=\"windows-1250\"></head>"
                 "<body>P\xF8\xEDli\x9A</body></html>\n"},
        {"PHP", "<?php echo \"P\xF8\xEDli\x9A\"; ?>\n"},
        {"XML", "<?xml version=\"1.0\" encoding=\"windows-1250\"?>\n<a>P\xF8\xEDli\x9A</a>\n"},
        {"SVG", "<svg xmlns=\"http://www.w3.org/2000/svg\"><text>P\xF8\xEDli\x9A</text></svg>"},
        {"RTF", "{\\rtf1\\ansi\\ansicpg1250 P\xF8\xEDli\x9A\\par}"},
        {"JSON", "{\"jm\xE9no\": \"P\xF8\xEDli\x9A\"}\n"},
        {"PostScript", "%!PS-Adobe-3.0\n(P\xF8\xEDli\x9A) show\n"},
        {"SubRip", "1\r\n00:00:01,000 --> 00:00:02,000\r\nP\xF8\xEDli\x9A\r\n"},
        {"INI", "[Nastaven\xED]\r\nJm\xE9no=P\xF8\xEDli\x9A\r\n"},
        {"mail", "From: a@b.cz\nSubject: x\n\nP\xF8\xEDli\x9A\n"},
    };
    for (const char* file : {"windows-1250.txt", "iso-8859-2.txt", "latin2-852.txt",
                             "kamenicky.txt", "koi8-cs.txt", "utf-8.txt", "mac-ce.txt"}) {
        texts.emplace_back(file,
                           test::ReadFile(std::string(MORVEX_TEST_DATA "/detection/") + file));
    }
    for (const auto& [name, bytes] : texts) {
        SCOPED_TRACE(name);
        EXPECT_FALSE(StartsBinary(AsBytes(bytes))) << RecognisedType(AsBytes(bytes));
    }
}

// Only a start that the MIME Sniffing standard does not call text is worth libmagic's
// time: one with a binary data byte, or one that begins with a signature.
TEST(Detection, WhatIsWorthAskingLibmagicAbout) {
    for (const Bytes text : {"\t\r\n\f plain", "\x1B[1mTu\xE8n\xEC\x1B[0m", "P\xF8\xEDli\x9A",
                             "GIF8", "%PDF", "%!PS-Adobe-3.0", "DOS\r\n\x1A"}) {
        EXPECT_FALSE(MayBeBinaryFormat(AsBytes(text))) << text;
    }
    for (Bytes binary : {"\x01", "\x08", "\x0B", "\x0E", "\x1A ", "\x1C", "\x1F", "GIF89a",
                         "%PDF-1.4", "\xFF\xD8\xFF\xE0", "RIFF", "wOF2"}) {
        EXPECT_TRUE(MayBeBinaryFormat(AsBytes(binary))) << binary;
        // A control byte counts anywhere, a signature only at the start.
        const bool control = static_cast<unsigned char>(binary[0]) < 0x20;
        binary.insert(0, "text ");
        EXPECT_EQ(MayBeBinaryFormat(AsBytes(binary)), control) << binary;
    }
    // Every byte, anywhere in a text: the control bytes are binary data but tab, LF,
    // FF, CR and ESC.
    for (int byte = 0; byte < 256; ++byte) {
        const Bytes text = "Žluťoučký " + Bytes(1, static_cast<char>(byte)) + " kůň";
        const bool binary = byte < 0x20 && byte != 0x09 && byte != 0x0A && byte != 0x0C &&
                            byte != 0x0D && byte != 0x1B;
        EXPECT_EQ(MayBeBinaryFormat(AsBytes(text)), binary) << byte;
    }
}

TEST(Detection, TheTypesOfBinaryFormats) {
    for (const char* binary :
         {"application/pdf", "image/png", "image/jpeg", "audio/mpeg", "video/mp4", "font/ttf",
          "application/zip", "application/gzip", "application/x-bzip2", "application/zstd",
          "application/vnd.oasis.opendocument.text", "application/msword",
          "application/x-executable", "application/vnd.sqlite3", "model/gltf-binary"}) {
        EXPECT_TRUE(IsBinaryFormat(binary)) << binary;
    }
    for (const char* text :
         {"text/plain", "text/html", "text/rtf", "application/octet-stream", "application/json",
          "application/xml", "application/rdf+xml", "application/javascript",
          "application/postscript", "application/x-subrip", "application/x-wine-extension-ini",
          "image/svg+xml", "image/x-xpixmap", "message/rfc822", "inode/x-empty", ""}) {
        EXPECT_FALSE(IsBinaryFormat(text)) << text;
    }
}

TEST(Detection, MissingFileIsReportedByName) {
    test::TempDir dir;
    EXPECT_FALSE(DetectFileEncoding(dir / "missing").opened);
    EXPECT_EQ(CannotOpenForDetectionMessage("a.txt"),
              "Nemohu otevřít soubor \"a.txt\"!\rAuto detekce kódu neprovedena!");
}

// Short Czech and Slovak sentences of about 40 bytes, written for these tests, each in
// the six 8-bit encodings as the outside tools write them. The counts of typical bytes
// alone get many of them wrong; the language model decides where they cannot.
class ShortTexts : public ::testing::TestWithParam<const char*> {};

TEST_P(ShortTexts, AreReadInAnEncodingThatGivesTheRightText) {
    for (const EncodingInfo& info : DetectedEncodings()) {
        if (!IsEightBit(info)) {
            continue;
        }
        SCOPED_TRACE(std::string(info.letter));
        const ToolName& tool = info.textTool;
        const Bytes bytes = test::Oracle(std::string(tool.tool), std::string(tool.utf8),
                                         std::string(tool.name), GetParam());
        const std::optional<Encoding> choice = Choose(bytes);
        ASSERT_TRUE(choice.has_value());
        // Another encoding is as good where the text reads the same in it.
        const ToolName& chosen = Describe(*choice).textTool;
        EXPECT_EQ(test::Oracle(std::string(chosen.tool), std::string(chosen.name),
                               std::string(chosen.utf8), bytes),
                  GetParam());
    }
}

INSTANTIATE_TEST_SUITE_P(
    Detection, ShortTexts,
    ::testing::Values("Děti běžely po úzké cestě do školy.", "Večer jsme jedli knedlíky se zelím.",
                      "Šťastný řidič přijel až v úterý.", "Ťažko sa nám lúčilo s naším učiteľom.",
                      "Môj brat Ľubomír študuje v Košiciach.", "Ďakujem, mäso bolo výborné!",
                      "Žádná ryba, jen čtyři malé žáby."));

TEST(Detection, BytesThatAreNoCzechOrSlovakInAnyEncodingHaveNone) {
    EXPECT_EQ(Choose("\x80\x81\n"), std::nullopt);
    EXPECT_EQ(Choose("plain ASCII"), std::nullopt);
}

TEST(Detection, TellsHowSureItIs) {
    test::TempDir dir;
    const Bytes sentence = "Příliš žluťoučký kůň úpěl ďábelské ódy, večer přišla bouřka.\n";
    // A long text leaves no doubt.
    Bytes longText;
    while (longText.size() < 2000) {
        longText += test::Oracle("iconv", "UTF-8", "CP1250", sentence);
    }
    test::WriteFile(dir / "long.txt", longText);
    Detection detection = DetectFileEncoding(dir / "long.txt");
    EXPECT_EQ(detection.choice, Encoding::W);
    EXPECT_EQ(detection.confidence, 100);
    // "maž" in ISO 8859-2 is "maľ" in Windows 1250, Slovak enough, and "maż" in Latin II,
    // Polish: a guess, and it says so.
    test::WriteFile(dir / "short.txt", "ma\xBE\n");
    detection = DetectFileEncoding(dir / "short.txt");
    EXPECT_TRUE(detection.choice == Encoding::I || detection.choice == Encoding::L);
    EXPECT_GT(detection.confidence, 50);
    EXPECT_LT(detection.confidence, kDefaultMinConfidence);
    EXPECT_LT(Confidence(AsBytes(Bytes("ma\xBE\n")), Encoding::W), 50);
    // Bytes that every encoding reads alike leave no doubt about the text.
    EXPECT_EQ(Confidence(AsBytes(Bytes("\xE1\xE1")), Encoding::W),
              Confidence(AsBytes(Bytes("\xE1\xE1")), Encoding::I));
    // UTF-8 with letters is sure; no choice, no confidence.
    test::WriteFile(dir / "utf8.txt", sentence);
    EXPECT_EQ(DetectFileEncoding(dir / "utf8.txt").confidence, 100);
    test::WriteFile(dir / "ascii.txt", "plain\n");
    EXPECT_EQ(DetectFileEncoding(dir / "ascii.txt").confidence, 0);
}

TEST(Detection, TypographicPunctuationIsNoLetterReadWrong) {
    // Quotation marks, dashes, the ellipsis and the euro sign of Windows 1250 and Mac are
    // letters in the DOS encodings; where they stand, they are punctuation.
    const std::pair<const char*, Encoding> written[] = {{"CP1250", Encoding::W},
                                                        {"MAC-CENTRALEUROPE", Encoding::M}};
    for (const char* text : {"„Dobrý den,“ řekla – a odešla…", "Cena 5 € – sleva", "Zavolej mi…"}) {
        for (const auto& [name, encoding] : written) {
            if (encoding == Encoding::M &&
                std::string_view(text).find("€") != std::string_view::npos) {
                continue; // Mac has no euro sign
            }
            SCOPED_TRACE(std::string(text) + " in " + name);
            EXPECT_EQ(Choose(test::Oracle("iconv", "UTF-8", name, text)), encoding);
        }
    }
}

} // namespace
} // namespace morvex

namespace morvex {
namespace {

// Sentences of the other languages written in these encodings, written for this test,
// in each 8-bit encoding that can write them (Romanian's s and t with a cedilla, as
// those encodings hold them): each is read into its own text, or its certainty stays
// below what the A codes convert at, never wrong and sure.
TEST(Detection, OtherLanguagesAreReadRightOrLeftInDoubt) {
    const char* sentences[] = {
        "Zażółć gęślą jaźń, powiedziała babcia przy stole.",
        "Öt szép gyümölcsfa nő a kertünkben.",
        "Größere Häuser stehen dort drüben am Fluss.",
        "Včeraj smo šli na izlet čez hribe.",
        "Đaci su šutjeli dok je učiteljica čitala priču.",
        "Învăţătoarea a adus cărţi şi caiete.",
        "Ťažko sa nám lúčilo s naším učiteľom.",
    };
    int right = 0;
    for (const char* sentence : sentences) {
        for (const EncodingInfo& info : DetectedEncodings()) {
            const ToolName& tool = info.textTool;
            if (!IsEightBit(info) || tool.tool != "iconv") {
                continue;
            }
            Bytes bytes;
            try {
                bytes = test::Oracle("iconv", "UTF-8", std::string(tool.name), sentence);
            } catch (const std::runtime_error&) {
                continue; // the encoding cannot write the language
            }
            SCOPED_TRACE(std::string(sentence) + " in " + std::string(info.letter));
            const Judgement judgement =
                JudgeEncoding(CountTypicalBytes(AsBytes(bytes)), AsBytes(bytes));
            ASSERT_TRUE(judgement.choice.has_value());
            const ToolName& chosen = Describe(*judgement.choice).textTool;
            const bool readRight = test::Oracle(std::string(chosen.tool), std::string(chosen.name),
                                                std::string(chosen.utf8), bytes) == sentence;
            EXPECT_TRUE(readRight || judgement.confidence < kDefaultMinConfidence)
                << "read as " << Describe(*judgement.choice).letter << ", certainty "
                << judgement.confidence;
            right += readRight ? 1 : 0;
        }
    }
    EXPECT_GE(right, 20); // of 25: most are read right, not merely left in doubt
}

// Bytes above 0x7F at random among ASCII, or one of them over and over, read as no
// text in any encoding: no encoding, or one in doubt.
TEST(Detection, ByteSoupIsNoText) {
    std::mt19937 random(7);
    for (int n = 0; n < 40; ++n) {
        Bytes soup;
        if (n % 8 == 0) {
            soup.assign(300, static_cast<char>(0x80 + n * 3));
        } else {
            while (soup.size() < 200) {
                soup += random() % 100 < 20 ? static_cast<char>(0x80 + random() % 128)
                                            : "abcdefghijklmnopqrstuvwxyz  ."[random() % 29];
            }
        }
        SCOPED_TRACE(testing::PrintToString(soup));
        const Judgement judgement = JudgeEncoding(CountTypicalBytes(AsBytes(soup)), AsBytes(soup));
        EXPECT_TRUE(!judgement.choice || judgement.confidence < kDefaultMinConfidence)
            << "read as " << Describe(*judgement.choice).letter << ", certainty "
            << judgement.confidence;
    }
    EXPECT_EQ(Choose(Bytes(300, '\xE9')), std::nullopt);
}

// Two or three high bytes in 40 bytes are as few as a short text has; what tells a text
// from noise then are the words they stand in. Codes beside those words tell nothing.
TEST(Detection, FewHighBytesInNoWordsAreNoText) {
    for (const Bytes& soup : {Bytes("gp\xD4\x87h\x8B.\xD3s,vvysxf cnc\xA7l tg. nh kltw \xE2k,\x91"),
                              Bytes(" nc pz\x88, g\xC9htrghb hhv rav drtjankv w,.s"),
                              Bytes(" dykzkn.etqrpaln.hrntp  qyvrovh\xAB"
                                    "aw p\xD4 ,\xE3")}) {
        SCOPED_TRACE(testing::PrintToString(soup));
        const Judgement judgement = JudgeEncoding(CountTypicalBytes(AsBytes(soup)), AsBytes(soup));
        EXPECT_TRUE(!judgement.choice || judgement.confidence < kDefaultMinConfidence)
            << "read as " << Describe(*judgement.choice).letter << ", certainty "
            << judgement.confidence;
    }
    for (const char* text :
         {"Děti si hrály na zahradě u řeky.", "Ve městě jsme koupili nový stůl.",
          "1;XQZ7;Žluťoučký\r\n2;KBW9;Čáp\r\n", "Kód zboží: kbw9-xq, cena 120 Kč"}) {
        for (const auto& [encoding, name] : {std::pair{Encoding::W, "CP1250"},
                                             {Encoding::L, "CP852"},
                                             {Encoding::M, "MAC-CENTRALEUROPE"}}) {
            const Bytes bytes = test::Oracle("iconv", "UTF-8", name, text);
            SCOPED_TRACE(testing::PrintToString(bytes));
            const Judgement judgement =
                JudgeEncoding(CountTypicalBytes(AsBytes(bytes)), AsBytes(bytes));
            EXPECT_EQ(judgement.choice, encoding);
            EXPECT_GE(judgement.confidence, kDefaultMinConfidence);
        }
    }
}

} // namespace
} // namespace morvex
