// The morvex program run as a user would run it, its conversions held to iconv,
// recode and cstocs as independent oracles.

#include "TestSupport.h"
#include "Version.h"
#include "jobs/ConversionCodes.h"
#include "kernels/Encodings.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <map>
#include <sys/stat.h>

namespace morvex {

// Names a conversion by its code in test output.
void PrintTo(const ConversionInfo& info, std::ostream* out) {
    *out << info.code;
}

namespace {

using test::Bytes;

Bytes Utf8Text(char32_t c) {
    if (c < 0x800) {
        return {static_cast<char>(0xC0 | c >> 6), static_cast<char>(0x80 | (c & 0x3F))};
    }
    return {static_cast<char>(0xE0 | c >> 12), static_cast<char>(0x80 | (c >> 6 & 0x3F)),
            static_cast<char>(0x80 | (c & 0x3F))};
}
using test::ReadFile;
using test::RunProgram;
using test::WriteFile;

const std::string kMorvex = MORVEX_CLI_PATH;

// ASCII and all 40 letters, in UTF-8.
Bytes MasterText() {
    Bytes text = "Plain ASCII 0123456789 !\"#$%&'()*+,-./:;<=>?@[\\]^_`{|}~\n";
    for (std::string_view letter : LetterOrder) {
        text += letter;
    }
    return text + "\nPříliš žluťoučký kůň úpěl ďábelské ódy. Ľudové piesne, ôsmy ŕ, mäso, Ĺ.\n";
}

// The text in an encoding, as the registry's outside tool writes it.
Bytes InEncoding(Encoding encoding, const Bytes& utf8) {
    const ToolName& tool = Describe(encoding).textTool;
    if (tool.tool.empty()) {
        return utf8; // UTF-8 itself
    }
    return test::Oracle(std::string(tool.tool), std::string(tool.utf8), std::string(tool.name),
                        utf8);
}

class Oracles : public testing::TestWithParam<ConversionInfo> {};

TEST_P(Oracles, ConvertsAsTheOutsideToolsDo) {
    const ConversionInfo& info = GetParam();
    const Bytes master = MasterText();
    const Bytes source = InEncoding(info.source, master);
    const Bytes expected = InEncoding(info.target, master);
    ASSERT_NE(source, expected);
    test::TempDir dir;
    WriteFile(dir / "in", source);
    // Codes are taken in any letter case.
    std::string code(info.code);
    for (char& c : code) {
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    test::RunResult result = RunProgram({kMorvex, dir / "in", dir / "out", code});
    ASSERT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(ReadFile(dir / "out"), expected);
}

INSTANTIATE_TEST_SUITE_P(AllConversions, Oracles,
                         testing::ValuesIn(Conversions(PairSet::CommandLine).begin(),
                                           Conversions(PairSet::CommandLine).end()),
                         [](const testing::TestParamInfo<ConversionInfo>& p) {
                             return std::string(p.param.code);
                         });

// Each 8-bit encoding's whole code page, as the registry's outside tool reads it.
std::vector<Encoding> EightBitEncodings() {
    std::vector<Encoding> encodings;
    for (const EncodingInfo& info : kEncodings) {
        if (IsEightBit(info)) {
            encodings.push_back(info.encoding);
        }
    }
    return encodings;
}

class CodePages : public testing::TestWithParam<Encoding> {};

// The lines of `text`, each without its line break.
std::vector<Bytes> Lines(const Bytes& text) {
    std::vector<Bytes> lines;
    for (std::size_t at = 0; at < text.size();) {
        const std::size_t end = std::min(text.find('\n', at), text.size());
        lines.push_back(text.substr(at, end - at));
        at = end + 1;
    }
    return lines;
}

// What the tool of an encoding's code page reads each byte from 0x80 up as, in UTF-8:
// one call, every byte on a line of its own; an empty line where it has no character
// (iconv -c leaves such bytes out).
std::vector<Bytes> ToolCharacters(Encoding encoding) {
    const ToolName& c = Describe(encoding).codePageTool;
    const std::string name(c.name);
    Bytes bytes;
    for (int b = 0x80; b < 256; ++b) {
        bytes += static_cast<char>(b);
        bytes += '\n';
    }
    const test::RunResult tool = c.tool == "iconv"
                                     ? RunProgram({"iconv", "-c", "-f", name, "-t", "UTF-8"}, bytes)
                                     : RunProgram({"recode", "-f", name + "..UTF-8"}, bytes);
    std::vector<Bytes> characters = Lines(tool.out);
    EXPECT_EQ(characters.size(), 128u) << name << ": " << tool.err;
    characters.resize(128);
    return characters;
}

TEST_P(CodePages, EveryByteBecomesTheToolsCharacterAndValidUtf8) {
    const ToolName& c = Describe(GetParam()).codePageTool;
    const std::string name(c.name);
    const std::string code = std::string(Describe(GetParam()).letter) + "U";
    Bytes all;
    for (int b = 0; b < 256; ++b) {
        all += static_cast<char>(b);
    }
    test::TempDir dir;
    WriteFile(dir / "all", all);
    ASSERT_EQ(RunProgram({kMorvex, dir / "all", dir / "all.u8", code}).status, 0);
    const Bytes utf8 = ReadFile(dir / "all.u8");
    // Valid UTF-8 throughout: iconv reads it without complaint.
    EXPECT_EQ(test::Oracle("iconv", "UTF-8", "UTF-16LE", utf8).size() % 2, 0u);
    // Byte by byte, every byte the tool reads as one character of its own is that
    // character; the program's output is the bytes' forms one after another.
    const std::vector<Bytes> characters = ToolCharacters(GetParam());
    std::size_t at = 0;
    for (int b = 0; b < 256; ++b) {
        std::size_t length = 1;
        while (at + length < utf8.size() &&
               (static_cast<unsigned char>(utf8[at + length]) & 0xC0) == 0x80) {
            ++length;
        }
        const Bytes form = utf8.substr(at, length);
        at += length;
        if (b < 0x80) {
            EXPECT_EQ(form, Bytes(1, static_cast<char>(b)));
            continue;
        }
        const Bytes& tool = characters[static_cast<std::size_t>(b - 0x80)];
        const bool oneCharacter =
            !tool.empty() && static_cast<unsigned char>(tool[0]) >= 0xC2 && tool.size() == length;
        if (oneCharacter) {
            EXPECT_EQ(form, tool) << name << " byte " << b;
        } else {
            // Undefined there: a C1 control (80 to 9F) or a Private Use Area character.
            EXPECT_TRUE(form == Utf8Text(static_cast<char32_t>(b)) ||
                        form == Utf8Text(static_cast<char32_t>(0xF700 + b)))
                << name << " byte " << b << " tool said " << tool;
        }
    }
    EXPECT_EQ(at, utf8.size());
}

// The ASCII that glibc's iconv gives a UTF-8 text (ASCII//TRANSLIT in C.UTF-8), "?"
// for what it has none for.
Bytes IconvAscii(const Bytes& utf8) {
    const test::RunResult ascii = RunProgram(
        {"env", "LC_ALL=C.UTF-8", "iconv", "-f", "UTF-8", "-t", "ASCII//TRANSLIT"}, utf8);
    return ascii.out.empty() ? Bytes("?") : ascii.out;
}

// IconvAscii of each line, in one call; a line it has nothing for is left out (-c).
std::vector<Bytes> IconvAsciiLines(const std::vector<Bytes>& lines) {
    Bytes text;
    for (const Bytes& line : lines) {
        text += line + "\n";
    }
    const test::RunResult ascii = RunProgram(
        {"env", "LC_ALL=C.UTF-8", "iconv", "-c", "-f", "UTF-8", "-t", "ASCII//TRANSLIT"}, text);
    std::vector<Bytes> out = Lines(ascii.out);
    EXPECT_EQ(out.size(), lines.size()) << ascii.err;
    out.resize(lines.size());
    for (Bytes& line : out) {
        line = line.empty() ? Bytes("?") : line;
    }
    return out;
}

TEST_P(CodePages, EveryByteIntoAsciiIsTheToolsTransliteration) {
    const ToolName& c = Describe(GetParam()).codePageTool;
    const std::string name(c.name);
    // Every byte on a line of its own: an ASCII text never holds a line break.
    Bytes all;
    for (int b = 0x80; b < 256; ++b) {
        all += static_cast<char>(b);
        all += '\n';
    }
    test::TempDir dir;
    WriteFile(dir / "all", all);
    const std::string code = std::string(Describe(GetParam()).letter) + "US";
    ASSERT_EQ(RunProgram({kMorvex, dir / "all", dir / "all.txt", code}).status, 0);
    const Bytes ascii = ReadFile(dir / "all.txt");
    EXPECT_TRUE(std::all_of(ascii.begin(), ascii.end(),
                            [](char ch) { return static_cast<unsigned char>(ch) < 0x80; }));
    // The characters the tool reads, and what iconv makes of them in ASCII.
    std::vector<Bytes> characters = ToolCharacters(GetParam());
    for (Bytes& character : characters) {
        if (character.empty() || static_cast<unsigned char>(character[0]) < 0xC2) {
            character.clear(); // none: "?"
        }
    }
    const std::vector<Bytes> expected = IconvAsciiLines(characters);
    const std::vector<Bytes> ours = Lines(ascii);
    ASSERT_EQ(ours.size(), 128u) << name;
    for (int b = 0x80; b < 256; ++b) {
        const auto i = static_cast<std::size_t>(b - 0x80);
        EXPECT_EQ(ours[i], expected[i]) << name << " byte " << b;
    }
}

TEST(CliAscii, Utf8IntoAsciiIsTheToolsTransliteration) {
    const Bytes text = "„Žluťoučký kůň“ – € © × … ½ ł ő ñ ß æ ‘a’ Ω я 😀\xC2\xA0x\n";
    const test::RunResult ours = RunProgram({kMorvex, "-", "-", "UUS"}, text);
    ASSERT_EQ(ours.status, 0) << ours.err;
    EXPECT_EQ(ours.out, IconvAscii(text));
    EXPECT_EQ(ours.out, ",,Zlutoucky kun\" - EUR (C) x ...  1/2  l o n ss ae 'a' ? ? ? x\n");
    // Bytes that are no UTF-8 become "?" too: the output is ASCII whatever comes in.
    EXPECT_EQ(RunProgram({kMorvex, "-", "-", "UUS"}, "a\xFF\xC5"
                                                     "b\xE2\x82")
                  .out,
              "a??b?");
}

INSTANTIATE_TEST_SUITE_P(AllEightBitEncodings, CodePages, testing::ValuesIn(EightBitEncodings()),
                         [](const testing::TestParamInfo<Encoding>& p) {
                             return std::string(Describe(p.param).letter);
                         });

class Cli : public testing::Test {
protected:
    test::TempDir dir;
};

TEST_F(Cli, RealPunctuationSurvivesIntoAndOutOfUtf8) {
    const Bytes document = "„Dobrý den,“ řekla – a pak… § 3, 20 °C, 15 € ‚ahoj‘ ©\xC2\xA0ok\n";
    for (const auto& [code, name] : {std::pair<std::string, std::string>{"W", "CP1250"},
                                     std::pair<std::string, std::string>{"I", "ISO-8859-2"}}) {
        // What ISO 8859-2 lacks, iconv cannot write: the document in it is shorter.
        const Bytes utf8 = code == "W" ? document : "Dobrý den, řekla § 3, 20 °C ok\n";
        const Bytes eight = test::Oracle("iconv", "UTF-8", name, utf8);
        WriteFile(dir / "in", eight);
        ASSERT_EQ(RunProgram({kMorvex, dir / "in", dir / "out.u8", code + "U"}).status, 0);
        EXPECT_EQ(ReadFile(dir / "out.u8"), utf8) << code;
        WriteFile(dir / "in.u8", utf8);
        ASSERT_EQ(RunProgram({kMorvex, dir / "in.u8", dir / "out", "U" + code}).status, 0);
        EXPECT_EQ(ReadFile(dir / "out"), eight) << code;
    }
}

// A table of one character field and one numeric field, one record.
Bytes OneRecordTable(const Bytes& text, const Bytes& number) {
    return test::DbaseTable(0x03, {{"NAME", 'C', 2}, {"N", 'N', 2}}, {" " + text + number});
}

TEST_F(Cli, AFolderRunIntoUtf8PassesItsTablesOver) {
    const Bytes table = OneRecordTable("\xE1\xE1", "12");
    std::filesystem::create_directory(dir / "archive");
    WriteFile(dir / "archive/DATA.DBF", table);
    WriteFile(dir / "archive/dopis.txt", "\xE1\n");
    for (const std::vector<std::string>& run :
         {std::vector<std::string>{kMorvex, "-i", "WU", dir / "archive"},
          std::vector<std::string>{kMorvex, "-ir", "WU", dir / "archive/*"}}) {
        WriteFile(dir / "archive/dopis.txt", "\xE1\n");
        std::filesystem::remove(dir / "archive/dopis.txt.bak");
        const test::RunResult result = RunProgram(run);
        EXPECT_EQ(result.status, 0) << result.err;
        EXPECT_NE(result.err.find("DATA.DBF\": tabulka dBASE, do UTF-8 se nepřevádí"),
                  std::string::npos)
            << result.err;
        EXPECT_NE(result.err.find("převedeno 1, beze změny 0, přeskočeno 1, odmítnuto 0"),
                  std::string::npos)
            << result.err;
        EXPECT_EQ(ReadFile(dir / "archive/DATA.DBF"), table);
        EXPECT_EQ(ReadFile(dir / "archive/dopis.txt"), "á\n");
    }
    // Named, it is still refused.
    const test::RunResult named = RunProgram({kMorvex, "-i", "WU", dir / "archive/DATA.DBF"});
    EXPECT_EQ(named.status, 2) << named.err;
    EXPECT_EQ(ReadFile(dir / "archive/DATA.DBF"), table);
}

TEST_F(Cli, ADbaseTableIntoUtf8IsRefusedBeforeAnythingIsWritten) {
    WriteFile(dir / "in.dbf", OneRecordTable("\xE1\xE1", "12"));
    for (const char* target : {"out.DBF", "out.dbf"}) {
        test::RunResult result = RunProgram({kMorvex, dir / "in.dbf", dir / target, "WU"});
        EXPECT_EQ(result.status, 2);
        EXPECT_NE(result.err.find("nelze převést do UTF-8"), std::string::npos) << result.err;
        EXPECT_FALSE(std::filesystem::exists(dir / target));
    }
    EXPECT_EQ(RunProgram({kMorvex, dir / "in.dbf", dir / "out.DBF", "WL"}).status, 0);
    // A table it cannot read is refused too, and in place it is left as it is.
    Bytes unknown = OneRecordTable("\xE1\xE1", "12");
    unknown[0] = 0x07;
    WriteFile(dir / "bad.dbf", unknown);
    test::RunResult bad = RunProgram({kMorvex, dir / "bad.dbf", dir / "bad.out.dbf", "WL"});
    EXPECT_EQ(bad.status, 2);
    EXPECT_NE(bad.err.find("Tabulku dBASE nelze převést"), std::string::npos) << bad.err;
    EXPECT_FALSE(std::filesystem::exists(dir / "bad.out.dbf"));
    test::RunResult inPlace = RunProgram({kMorvex, "-i", "WL", dir / "bad.dbf"});
    EXPECT_NE(inPlace.err.find("Tabulku dBASE nelze převést"), std::string::npos) << inPlace.err;
    EXPECT_EQ(ReadFile(dir / "bad.dbf"), unknown);
    // The same status whatever the source: standard input, an empty file.
    test::RunResult piped = RunProgram({kMorvex, "-", dir / "piped.dbf", "WL"}, unknown);
    EXPECT_EQ(piped.status, 2) << piped.err;
    EXPECT_NE(piped.err.find("Tabulku dBASE nelze převést"), std::string::npos) << piped.err;
    EXPECT_FALSE(std::filesystem::exists(dir / "piped.dbf"));
    WriteFile(dir / "empty.dbf", "");
    EXPECT_EQ(RunProgram({kMorvex, dir / "empty.dbf", dir / "out2.dbf", "WL"}).status, 2);
    EXPECT_FALSE(std::filesystem::exists(dir / "out2.dbf"));
}

TEST_F(Cli, AnOldLettersOnlyFileComesBackAsItWas) {
    // Written by the letters-only conversion: the letters in UTF-8, „ and “ as the raw
    // Windows 1250 bytes 84 and 93, which are no UTF-8.
    WriteFile(dir / "old.u8", "\x84\xC5\xBElu\xC5\xA5ou\xC4\x8Dk\xC3\xBD\x93");
    ASSERT_EQ(RunProgram({kMorvex, dir / "old.u8", dir / "out", "UW"}).status, 0);
    EXPECT_EQ(ReadFile(dir / "out"), "\x84\x9Elu\x9Dou\xE8k\xFD\x93");
}

TEST_F(Cli, UnknownCodeListsTheCodesAndTouchesNothing) {
    WriteFile(dir / "in", "\xE1");
    WriteFile(dir / "out", "keep");
    for (const char* code : {"XX", "K8-US", "AX", "WW", "UU", ""}) {
        test::RunResult result = RunProgram({kMorvex, dir / "in", dir / "out", code});
        EXPECT_EQ(result.status, 2) << code;
        EXPECT_NE(result.err.find("LK KL WK"), std::string::npos) << result.err;
        EXPECT_NE(result.err.find("K8U MU"), std::string::npos) << result.err;
        EXPECT_EQ(ReadFile(dir / "out"), "keep");
    }
}

TEST_F(Cli, SameFileIsRefusedUntouched) {
    WriteFile(dir / "in", "\xE1\xE9");
    std::filesystem::create_symlink(dir / "in", dir / "link");
    for (const std::string& target : {dir / "in", dir / "link"}) {
        test::RunResult result = RunProgram({kMorvex, dir / "in", target, "WL"});
        EXPECT_EQ(result.status, 2);
        EXPECT_EQ(result.err,
                  "morvex: \"" + target + "\": cíl je zdrojový soubor, nic nezapsáno\n");
        EXPECT_EQ(ReadFile(dir / "in"), "\xE1\xE9");
    }
}

TEST_F(Cli, FileFailuresNameTheFileAndTheReason) {
    test::RunResult missing = RunProgram({kMorvex, dir / "missing", dir / "out", "WL"});
    EXPECT_EQ(missing.status, 1);
    EXPECT_NE(missing.err.find(dir / "missing"), std::string::npos);
    EXPECT_NE(missing.err.find("No such file or directory"), std::string::npos);
    EXPECT_FALSE(std::filesystem::exists(dir / "out"));

    WriteFile(dir / "in", "text");
    test::RunResult unwritable = RunProgram({kMorvex, dir / "in", dir / "no/such/folder", "WL"});
    EXPECT_EQ(unwritable.status, 1);
    EXPECT_NE(unwritable.err.find(dir / "no/such/folder"), std::string::npos);
}

TEST_F(Cli, EmptySourceGivesEmptyTarget) {
    WriteFile(dir / "in", "");
    EXPECT_EQ(RunProgram({kMorvex, dir / "in", dir / "out", "WU"}).status, 0);
    EXPECT_EQ(ReadFile(dir / "out"), "");
}

TEST_F(Cli, LineEndsWithTheDefaultTarget) {
    WriteFile(dir / "unix.txt", "a\nb\r\nc");
    test::RunResult result = RunProgram({kMorvex, "--linux-win", dir / "unix.txt"});
    ASSERT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(ReadFile(dir / "unix.txt_"), "a\r\nb\r\nc"); // the CR LF there stays

    WriteFile(dir / "dos.txt", "a\r\nb\rc\r\n");
    ASSERT_EQ(RunProgram({kMorvex, "--win-linux", dir / "dos.txt", dir / "out.txt"}).status, 0);
    EXPECT_EQ(ReadFile(dir / "out.txt"), "a\nb\rc\n"); // a lone CR stays

    // A binary file is passed over, as dos2unix does, and no target written.
    const Bytes png = Bytes("\x89PNG\r\n\x1A\n\0\0\0\x0DIHDR\n\r\n", 19);
    WriteFile(dir / "picture.png", png);
    for (const char* command : {"--linux-win", "--win-linux"}) {
        const test::RunResult binary = RunProgram({kMorvex, command, dir / "picture.png"});
        EXPECT_EQ(binary.status, 0) << binary.err;
        EXPECT_EQ(binary.err,
                  "morvex: \"" + (dir / "picture.png") + "\": binární soubor, nepřeveden\n");
        EXPECT_FALSE(std::filesystem::exists(dir / "picture.png_"));
        EXPECT_EQ(ReadFile(dir / "picture.png"), png);
    }
    // A text that ends in a lone CR: a second run changes nothing.
    WriteFile(dir / "mac.txt", "a\r\nb\r");
    ASSERT_EQ(RunProgram({kMorvex, "--win-linux", dir / "mac.txt", dir / "once.txt"}).status, 0);
    ASSERT_EQ(RunProgram({kMorvex, "--win-linux", dir / "once.txt", dir / "twice.txt"}).status, 0);
    EXPECT_EQ(ReadFile(dir / "once.txt"), "a\nb\r");
    EXPECT_EQ(ReadFile(dir / "twice.txt"), "a\nb\r");
}

TEST_F(Cli, LineEndsRefuseTheSourceAsTarget) {
    WriteFile(dir / "a.txt", "a\r\n");
    std::filesystem::create_hard_link(dir / "a.txt", dir / "b.txt");
    for (const std::string& target : {dir / "a.txt", dir / "b.txt"}) {
        for (const char* command : {"--linux-win", "--win-linux"}) {
            test::RunResult result = RunProgram({kMorvex, command, dir / "a.txt", target});
            EXPECT_EQ(result.status, 2);
            EXPECT_EQ(result.err, "morvex: \"" + target +
                                      "\": zdrojový a cílový soubor nemohou mít stejné jméno\n");
            EXPECT_EQ(ReadFile(dir / "a.txt"), "a\r\n");
        }
    }
    // In place they are refused, rather than writing NAME_ and saying nothing.
    for (const char* command : {"--linux-win", "--win-linux"}) {
        test::RunResult result = RunProgram({kMorvex, "-i", command, dir / "a.txt"});
        EXPECT_EQ(result.status, 2);
        EXPECT_NE(result.err.find("ne na místě"), std::string::npos) << result.err;
        EXPECT_FALSE(std::filesystem::exists(dir / "a.txt_"));
    }
}

TEST_F(Cli, InformationGoesToStandardOutput) {
    test::RunResult list = RunProgram({kMorvex, "--list"});
    EXPECT_EQ(list.status, 0);
    // Every code, those the window offers marked, and a note.
    EXPECT_EQ(std::count(list.out.begin(), list.out.end(), '\n'),
              static_cast<std::ptrdiff_t>(Conversions(PairSet::CommandLine).size()) + 2);
    EXPECT_NE(list.out.find("18 * K8US   KOI8CS"), std::string::npos) << list.out;
    EXPECT_NE(list.out.find("\n47   UK8    UNICODE UTF-8"), std::string::npos) << list.out;

    test::RunResult help = RunProgram({kMorvex, "--help"});
    EXPECT_EQ(help.status, 0);
    EXPECT_NE(help.out.find("Použití"), std::string::npos);

    test::RunResult version = RunProgram({kMorvex, "--version"});
    EXPECT_EQ(version.status, 0);
    EXPECT_EQ(version.out, "morvex " MORVEX_VERSION "\n");
}

TEST_F(Cli, AUsageErrorSaysWhatIsWrongInOneLine) {
    struct Case {
        std::vector<std::string> words;
        const char* problem;
    };
    const Case cases[] = {
        {{"only-one"}, "chybí cíl a kód převodu"},
        {{"ok.txt", "WU"}, "chybí cíl; na místě převádí morvex -i KÓD SOUBOR"},
        {{"ok.txt", "out.txt"}, "chybí kód převodu"},
        {{"a", "b", "WU", "c"}, "příliš mnoho operandů"},
        {{"-x", "a", "b", "WU"}, "neznámá volba \"-x\""},
        {{"-i", "WU"}, "chybí soubory"},
        {{"-r", "a", "b", "WU"}, "patří k převodu na místě (-i)"},
        {{"-i", "--suffix=", "WU", "a"}, "--suffix potřebuje příponu"},
        {{"-i", "--suffix=x", "--no-backup", "WU", "a"}, "nelze spojit"},
        {{"--detect"}, "chybí soubor"},
        {{"--list", "x"}, "--list nebere žádný operand"},
        {{"--detect", "--list"}, "nelze spojit"},
    };
    for (const Case& c : cases) {
        std::vector<std::string> command = {kMorvex};
        command.insert(command.end(), c.words.begin(), c.words.end());
        const test::RunResult result = RunProgram(command);
        SCOPED_TRACE(c.problem);
        EXPECT_EQ(result.status, 2);
        EXPECT_TRUE(result.out.empty());
        EXPECT_NE(result.err.find(c.problem), std::string::npos) << result.err;
        EXPECT_TRUE(result.err.starts_with("morvex: ")) << result.err;
        EXPECT_TRUE(result.err.ends_with("\nmorvex: Zkuste morvex --help\n")) << result.err;
        EXPECT_EQ(std::count(result.err.begin(), result.err.end(), '\n'), 2) << result.err;
    }
}

TEST_F(Cli, DetectNamesTheEncodingOfEachFile) {
    WriteFile(dir / "w.txt", "\x9Elu\x9Dou\xE8k\xFD k\xF9\xF2");
    WriteFile(dir / "ascii.txt", "plain\r\nline\r\n");
    WriteFile(dir / "bom.txt", "\xEF\xBB\xBFžluťoučký\nkůň\rx");
    WriteFile(dir / "late.txt", Bytes(3000, 'a') + "\n\x80\x81\n");
    WriteFile(dir / "short.txt", "ma\xBE\n");
    WriteFile(dir / "odd.txt", "\x80\x81\n");
    test::RunResult found = RunProgram({kMorvex, "--detect", dir / "w.txt"});
    EXPECT_EQ(found.status, 0);
    EXPECT_EQ(found.out, dir / "w.txt" +
                             ": WINDOWS 1250, jistota 99 %; bez konců řádků; Autodetekce: "
                             "kameník-0 latin 852-0 "
                             "win 1250-2 iso 8859_2-0 KOI8-0 mac-0 utf8-0\n");
    // Plain ASCII is an answer of its own; line ends and a byte-order mark are told.
    test::RunResult more = RunProgram({kMorvex, "--detect", dir / "ascii.txt", dir / "bom.txt"});
    EXPECT_EQ(more.status, 0) << more.err;
    EXPECT_NE(more.out.find("ascii.txt: ASCII; konce řádků CR LF; Autodetekce: kameník-0"),
              std::string::npos)
        << more.out;
    EXPECT_NE(more.out.find("bom.txt: UNICODE UTF-8 s BOM, jistota 100 %; konce řádků smíšené;"),
              std::string::npos)
        << more.out;
    // High bytes and no encoding (also after the first 3000 bytes), or one in doubt: 2.
    for (const auto& [name, told] :
         {std::pair{"late.txt", ": kódování nenalezeno; konce řádků LF;"},
          std::pair{"odd.txt", ": kódování nenalezeno; konce řádků LF;"},
          std::pair{"short.txt", ": kódování nejisté: "}}) {
        test::RunResult none = RunProgram({kMorvex, "--detect", dir / name});
        EXPECT_EQ(none.status, 2) << name;
        EXPECT_NE(none.out.find(told), std::string::npos) << none.out;
    }
    // A file that cannot be read: 1 and the reason on standard error.
    test::RunResult partly =
        RunProgram({kMorvex, "--detect", dir / "w.txt", dir / "odd.txt", dir / "none"});
    EXPECT_EQ(partly.status, 1);
    EXPECT_EQ(std::count(partly.out.begin(), partly.out.end(), '\n'), 2) << partly.out;
    EXPECT_EQ(partly.err, "morvex: \"" + (dir / "none") + "\": " + std::strerror(ENOENT) + "\n");
}

// Runs morvex through a shell for its redirections; names are passed as arguments.
test::RunResult Shell(const std::string& script, const std::vector<std::string>& arguments = {}) {
    std::vector<std::string> command = {"sh", "-c", script, kMorvex};
    command.insert(command.end(), arguments.begin(), arguments.end());
    return RunProgram(command);
}

TEST_F(Cli, AStandardOutputThatCannotBeWrittenFailsEveryCommand) {
    WriteFile(dir / "w.txt", "\x9Elu\x9Dou\xE8k\xFD k\xF9\xF2");
    const std::string file = dir / "w.txt";
    for (const char* command : {"--list", "--list --code", "--help", "--version", "--detect \"$1\"",
                                "--detect --code \"$1\"", "\"$1\" - WL"}) {
        SCOPED_TRACE(command);
        test::RunResult full = Shell("\"$0\" " + std::string(command) + " > /dev/full", {file});
        EXPECT_EQ(full.status, 1);
        EXPECT_NE(full.err.find("morvex: "), std::string::npos) << full.err;
        EXPECT_NE(full.err.find(std::strerror(ENOSPC)), std::string::npos) << full.err;
    }
    // A closed standard output fails a command that writes to it.
    EXPECT_EQ(Shell("\"$0\" --list >&-").status, 1);
}

TEST_F(Cli, BinaryFilesAreToldAndLeftAlone) {
    std::filesystem::create_directory(dir / "d");
    const Bytes png = Bytes("\x89PNG\r\n\x1A\n\0\0\0\x0DIHDR\x8E\xE8\x9E", 19);
    WriteFile(dir / "d/picture.png", png);
    WriteFile(dir / "d/text.txt", "\x9Elu\x9Dou\xE8k\xFD k\xF9\xF2");
    for (const char* code : {"WU", "AU"}) {
        SCOPED_TRACE(code);
        std::filesystem::remove(dir / "d/text.txt.bak");
        WriteFile(dir / "d/text.txt", "\x9Elu\x9Dou\xE8k\xFD k\xF9\xF2");
        const test::RunResult run = RunProgram({kMorvex, "-i", code, dir / "d"});
        EXPECT_EQ(run.status, 0) << run.err;
        EXPECT_NE(run.err.find("picture.png\": binární soubor, nepřeveden"), std::string::npos)
            << run.err;
        EXPECT_NE(run.err.find("převedeno 1, beze změny 0, přeskočeno 1, odmítnuto 0, selhalo 0"),
                  std::string::npos)
            << run.err;
        EXPECT_EQ(ReadFile(dir / "d/picture.png"), png);
        EXPECT_EQ(ReadFile(dir / "d/text.txt"), "žluťoučký kůň");
    }
    const test::RunResult detect = RunProgram({kMorvex, "--detect", dir / "d/picture.png"});
    EXPECT_EQ(detect.out, dir / "d/picture.png" + ": binární soubor\n");
    EXPECT_EQ(detect.status, 0);
    EXPECT_EQ(RunProgram({kMorvex, "--detect", "--code", dir / "d/picture.png"}).out, "BINARY\n");
}

// A PDF whose text stream is in Windows 1250 holds no NUL byte: its signature tells
// what it is. Passed over in folders and by name, in every command that picks files;
// -f converts a file named on the command line anyway.
TEST_F(Cli, APdfWithoutANulByteIsPassedOverUnlessForced) {
    const Bytes pdf =
        "%PDF-1.4\n1 0 obj\n<< /Length 40 >>\nstream\r\n"
        "BT (P\xF8\xEDli\x9A \x9Elu\x9Dou\xE8k\xFD) Tj ET\r\nendstream\nendobj\n%%EOF\n";
    std::filesystem::create_directory(dir / "d");
    WriteFile(dir / "d/doc.pdf", pdf);
    const std::string file = dir / "d/doc.pdf";
    const std::vector<std::vector<std::string>> commands = {{"-i", "WU", dir / "d"},
                                                            {"-i", "AU", dir / "d"},
                                                            {"-i", "WU", file},
                                                            {"-i", "WU", dir / "d/*.pdf"},
                                                            {"-ir", "AU", dir.Path().string()},
                                                            {"--win-linux", file},
                                                            {"--linux-win", file, dir / "out"}};
    for (std::vector<std::string> command : commands) {
        SCOPED_TRACE(command[0] + " " + command[1]);
        command.insert(command.begin(), kMorvex);
        const test::RunResult run = RunProgram(command);
        EXPECT_EQ(run.status, 0) << run.err;
        EXPECT_NE(run.err.find("doc.pdf\": binární soubor, nepřeveden"), std::string::npos)
            << run.err;
        EXPECT_EQ(ReadFile(file), pdf);
        EXPECT_FALSE(std::filesystem::exists(file + ".bak"));
        EXPECT_FALSE(std::filesystem::exists(file + "_"));
        EXPECT_FALSE(std::filesystem::exists(dir / "out"));
    }
    EXPECT_EQ(RunProgram({kMorvex, "--detect", "--code", file}).out, "BINARY\n");

    // Forced, by name only: a folder still passes it over.
    test::RunResult forced = RunProgram({kMorvex, "-if", "WU", dir / "d"});
    EXPECT_EQ(ReadFile(file), pdf) << forced.err;
    forced = RunProgram({kMorvex, "--force", "--win-linux", file});
    EXPECT_EQ(forced.status, 0) << forced.err;
    EXPECT_NE(ReadFile(file + "_").find("\nBT (P"), Bytes::npos);
    forced = RunProgram({kMorvex, "-i", "-f", "WU", file});
    EXPECT_EQ(forced.status, 0) << forced.err;
    EXPECT_NE(ReadFile(file).find("(Příliš žluťoučký)"), Bytes::npos);
    EXPECT_EQ(ReadFile(file + ".bak"), pdf);
    EXPECT_EQ(RunProgram({kMorvex, "-f", file, dir / "x", "WU"}).status, 2);
}

// --eol in place: the line ends alone, or with a code in the same pass; a file whose
// line ends are right already is left as it is, so a second run changes nothing.
TEST_F(Cli, EolMakesEveryLineEndOneKindInPlace) {
    const Bytes windows = InEncoding(Encoding::W, "Příliš žluťoučký kůň\n");
    const Bytes text = windows.substr(0, windows.size() - 1);
    const Bytes table = test::DbaseTable(0x03, {{"NAME", 'C', 4}}, {" a\r\nb"});
    std::filesystem::create_directories(dir / "archiv/sub");
    WriteFile(dir / "archiv/dos.txt", text + "\r\n" + text + "\r\n");
    WriteFile(dir / "archiv/mac.txt", text + "\r" + text + "\r");
    WriteFile(dir / "archiv/sub/unix.txt", "ascii\nonly\n");
    WriteFile(dir / "archiv/sub/utf8.txt", "Příliš\r\nžluťoučký\r\n");
    WriteFile(dir / "archiv/DATA.DBF", table);

    // The line ends alone: every text keeps its encoding.
    test::RunResult run = RunProgram({kMorvex, "-ir", "--eol=lf", dir / "archiv"});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_NE(run.err.find("převedeno 3, beze změny 2"), std::string::npos) << run.err;
    EXPECT_EQ(ReadFile(dir / "archiv/dos.txt"), text + "\n" + text + "\n");
    EXPECT_EQ(ReadFile(dir / "archiv/dos.txt.bak"), text + "\r\n" + text + "\r\n");
    EXPECT_EQ(ReadFile(dir / "archiv/mac.txt"), text + "\n" + text + "\n");
    EXPECT_EQ(ReadFile(dir / "archiv/sub/utf8.txt"), "Příliš\nžluťoučký\n");
    EXPECT_EQ(ReadFile(dir / "archiv/DATA.DBF"), table);
    EXPECT_FALSE(std::filesystem::exists(dir / "archiv/sub/unix.txt.bak"));

    // A second run finds nothing to do.
    run = RunProgram({kMorvex, "-ir", "-v", "--eol=lf", dir / "archiv"});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_NE(run.err.find("převedeno 0, beze změny 5"), std::string::npos) << run.err;
    EXPECT_NE(run.err.find("dos.txt\": beze změny, konce řádků už jsou LF"), std::string::npos)
        << run.err;

    // A code and the line ends in one pass, the backups kept elsewhere.
    run = RunProgram({kMorvex, "-ir", "AU", "--eol=crlf", "--suffix=.orig", dir / "archiv"});
    EXPECT_EQ(run.status, 0) << run.err;
    const Bytes utf8 = "Příliš žluťoučký kůň";
    EXPECT_EQ(ReadFile(dir / "archiv/dos.txt"), utf8 + "\r\n" + utf8 + "\r\n");
    EXPECT_EQ(ReadFile(dir / "archiv/sub/unix.txt"), "ascii\r\nonly\r\n");
    EXPECT_EQ(ReadFile(dir / "archiv/sub/utf8.txt"), "Příliš\r\nžluťoučký\r\n");
    EXPECT_EQ(ReadFile(dir / "archiv/DATA.DBF"), table);
    run = RunProgram({kMorvex, "-ir", "AU", "--eol=crlf", "--suffix=.orig", dir / "archiv"});
    EXPECT_NE(run.err.find("převedeno 0, beze změny 5"), std::string::npos) << run.err;

    // A table converted keeps the bytes 13 and 10 of its records.
    WriteFile(dir / "T.DBF", table);
    EXPECT_EQ(RunProgram({kMorvex, "-i", "WL", "--eol=lf", "--no-backup", dir / "T.DBF"}).status,
              0);
    EXPECT_NE(ReadFile(dir / "T.DBF").find(" a\r\nb"), Bytes::npos);

    // Named files, with a code that might be a file's name too.
    WriteFile(dir / "a.txt", "x\ny\n");
    EXPECT_EQ(RunProgram({kMorvex, "-i", "--eol=crlf", "--no-backup", dir / "a.txt"}).status, 0);
    EXPECT_EQ(ReadFile(dir / "a.txt"), "x\r\ny\r\n");
    WriteFile(dir / "WL", "x\n");
    const test::RunResult ambiguous =
        Shell("cd \"$1\" && \"$0\" -i --eol=lf WL \"$2\"", {dir.Path().string(), dir / "a.txt"});
    EXPECT_EQ(ambiguous.status, 2);
    EXPECT_NE(ambiguous.err.find("je kód převodu i jméno souboru"), std::string::npos);
    EXPECT_EQ(ReadFile(dir / "a.txt"), "x\r\ny\r\n");
}

// --eol from one file into another and through a pipe, with or without a code; the
// line-end commands take "-" for standard input and output. A binary is never given
// new line ends.
TEST_F(Cli, EolAndTheLineEndCommandsWorkOnFilesAndStreams) {
    const Bytes windows = InEncoding(Encoding::W, "Příliš\n");
    const Bytes word = windows.substr(0, windows.size() - 1);
    WriteFile(dir / "in", word + "\r\n" + word + "\n" + word + "\r");
    struct Case {
        std::vector<std::string> arguments;
        Bytes input; // on standard input
        Bytes out;   // in the file "out", or on standard output
    };
    const std::string in = dir / "in";
    const std::string out = dir / "out";
    const Case cases[] = {
        {{"--eol=lf", in, out}, "", word + "\n" + word + "\n" + word + "\n"},
        {{"--eol=crlf", in, out, "WU"}, "", "Příliš\r\nPříliš\r\nPříliš\r\n"},
        {{"--eol=lf", "-", "-", "wl"}, word + "\r\n", InEncoding(Encoding::L, "Příliš\n")},
        {{"--eol=crlf", "-", "-"}, "a\nb\r\nc\r", "a\r\nb\r\nc\r\n"},
        {{"--win-linux", "-", "-"}, "a\r\nb\r\n", "a\nb\n"},
        {{"--linux-win", "-"}, "a\nb\n", "a\r\nb\r\n"},
        {{"--win-linux", "-", out}, "a\r\nb\r\n", "a\nb\n"},
    };
    for (const Case& c : cases) {
        std::vector<std::string> command{kMorvex};
        command.insert(command.end(), c.arguments.begin(), c.arguments.end());
        SCOPED_TRACE(c.arguments[0] + " " + c.arguments[1]);
        std::filesystem::remove(out);
        const test::RunResult run = RunProgram(command, c.input);
        EXPECT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(std::ranges::find(c.arguments, out) != c.arguments.end() ? ReadFile(out)
                                                                           : run.out,
                  c.out);
    }

    // A PDF: a file named is passed over with status 0, a stream refused, nothing written.
    const Bytes pdf = "%PDF-1.4\n(P\xF8\xEDli\x9A)\r\n%%EOF\n";
    WriteFile(dir / "a.pdf", pdf);
    for (const std::vector<std::string>& arguments :
         {std::vector<std::string>{"--eol=lf", dir / "a.pdf", out},
          {"--eol=lf", "-", "-"},
          {"--win-linux", "-", "-"}}) {
        SCOPED_TRACE(arguments[1]);
        std::vector<std::string> command{kMorvex};
        command.insert(command.end(), arguments.begin(), arguments.end());
        std::filesystem::remove(out);
        const test::RunResult run = RunProgram(command, arguments[1] == "-" ? pdf : Bytes());
        EXPECT_EQ(run.status, arguments[1] == "-" ? 2 : 0) << run.err;
        EXPECT_NE(run.err.find("binární soubor, nepřeveden"), std::string::npos) << run.err;
        EXPECT_EQ(run.out, "");
        EXPECT_FALSE(std::filesystem::exists(out));
    }
    EXPECT_EQ(RunProgram({kMorvex, "-f", "--eol=lf", "-", "-"}, pdf).out,
              "%PDF-1.4\n(P\xF8\xEDli\x9A)\n%%EOF\n");

    // --eol belongs to the conversions.
    for (const char* other : {"--win-linux", "--detect"}) {
        const test::RunResult run = RunProgram({kMorvex, "--eol=lf", other, in});
        EXPECT_EQ(run.status, 2) << other;
        EXPECT_NE(run.err.find("volba --eol patří"), std::string::npos) << run.err;
    }
    EXPECT_EQ(RunProgram({kMorvex, "--eol=cr", in, out}).status, 2);
}

// A folder as an old archive holds them: texts in every encoding and kind of line
// end, a DOS text with its end mark, pages, a CSV, a table, and binaries that a text
// converter must never touch, a PDF without a NUL byte among them. One command turns
// it into UTF-8 with Linux line ends, and a second finds nothing left to do.
std::string ReadersSee(const std::string& table, const std::string& encoding);

TEST_F(Cli, OneCommandTurnsAMixedArchiveIntoUtf8WithLinuxLineEnds) {
    namespace fs = std::filesystem;
    const auto sample = [](const char* file) {
        return ReadFile(std::string(MORVEX_TEST_DATA "/detection/") + file);
    };
    const Bytes utf8 = sample("utf-8.txt");
    const auto crlf = [](Bytes text) {
        for (std::size_t at = 0; (at = text.find('\n', at)) != Bytes::npos; at += 2) {
            text.insert(at, "\r");
        }
        return text;
    };
    Bytes mac = sample("mac-ce.txt");
    std::ranges::replace(mac, '\n', '\r');
    const fs::path archive = dir / "archiv";
    fs::create_directories(archive / "staré dopisy [1998]");
    const std::map<std::string, Bytes> texts = {
        {"dopis.txt", crlf(sample("windows-1250.txt"))},
        {"DOS/SMLOUVA.TXT", crlf(sample("latin2-852.txt")) + "\x1A"},
        {"staré dopisy [1998]/kamenický (1).txt", crlf(sample("kamenicky.txt"))},
        {"koi8.txt", sample("koi8-cs.txt")},
        {"mac.txt", mac},
        {"iso.txt", sample("iso-8859-2.txt")},
        {"unicode.txt", crlf(utf8)},
    };
    std::map<std::string, Bytes> expected;
    for (const auto& [name, bytes] : texts) {
        fs::create_directories((archive / name).parent_path());
        WriteFile(archive / name, bytes);
        expected[name] = name == "DOS/SMLOUVA.TXT" ? utf8 + "\x1A" : utf8;
    }
    // dopis.htm beside dopis.txt: a page that declares its encoding, and a CSV.
    const Bytes page = "<html><head><meta charset=windows-1250></head><body>\r\n" +
                       sample("windows-1250.txt") + "</body></html>\r\n";
    WriteFile(archive / "dopis.htm", page);
    expected["dopis.htm"] =
        "<html><head><meta charset=utf-8></head><body>\n" + utf8 + "</body></html>\n";
    Bytes csv = sample("windows-1250.txt");
    std::ranges::replace(csv, ' ', ';');
    Bytes csvUtf8 = utf8;
    std::ranges::replace(csvUtf8, ' ', ';');
    WriteFile(archive / "adresy.csv", crlf(csv));
    expected["adresy.csv"] = csvUtf8;

    // Binaries: a PDF whose text stream is Windows 1250 and holds no NUL byte, a PNG,
    // an OpenDocument text (a zip), and a table in CP852, which into UTF-8 stays as it is.
    std::map<std::string, Bytes> binaries = {
        {"faktura.pdf", "%PDF-1.4\n1 0 obj\n<< /Length 40 >>\nstream\r\n"
                        "BT (P\xF8\xEDli\x9A \x9Elu\x9Dou\xE8k\xFD) Tj ET\r\nendstream\nendobj\n"
                        "%%EOF\r\n"},
        {"obrázek.png", Bytes("\x89PNG\r\n\x1A\n\0\0\0\x0DIHDR\0\0\0\x01\0\0\0\x01\x08\x02", 26)},
        {"zpráva.odt", Bytes("PK\x03\x04\x14\0\0\0\0\0", 10) + "mimetype" +
                           "application/vnd.oasis.opendocument.text\r\n" + "P\xF8\xEDli\x9A"},
        {"ADRESY.DBF",
         test::DbaseTable(0x03, {{"NAME", 'C', 20}},
                          {" " + InEncoding(Encoding::L, "Žluťoučký kůň") + Bytes(7, ' ')})},
    };
    binaries["ADRESY.DBF"][29] = '\x1F';
    for (const auto& [name, bytes] : binaries) {
        WriteFile(archive / name, bytes);
    }

    const test::RunResult run = RunProgram({kMorvex, "-ir", "AU", "--eol=lf", archive});
    EXPECT_EQ(run.status, 0) << run.err;
    for (const auto& [name, bytes] : expected) {
        EXPECT_EQ(ReadFile(archive / name), bytes) << name;
    }
    for (const auto& [name, bytes] : binaries) {
        EXPECT_EQ(ReadFile(archive / name), bytes) << name;
        EXPECT_FALSE(fs::exists(archive / (name + ".bak"))) << name;
    }
    EXPECT_EQ(ReadersSee(archive / "ADRESY.DBF", ""), "Žluťoučký kůň\nŽluťoučký kůň\n");
    EXPECT_EQ(ReadFile(archive / "dopis.txt.bak"), texts.at("dopis.txt"));
    EXPECT_NE(run.err.find("faktura.pdf\": binární soubor, nepřeveden"), std::string::npos)
        << run.err;
    EXPECT_NE(run.err.find("převedeno 9, beze změny 0, přeskočeno 4, odmítnuto 0, selhalo 0"),
              std::string::npos)
        << run.err;

    // A second run: every file as it is.
    const test::RunResult again = RunProgram({kMorvex, "-ir", "AU", "--eol=lf", archive});
    EXPECT_EQ(again.status, 0) << again.err;
    EXPECT_NE(again.err.find("převedeno 0, beze změny 9, přeskočeno 13, odmítnuto 0"),
              std::string::npos)
        << again.err;
}

TEST_F(Cli, DashReadsStandardInputAndWritesStandardOutput) {
    const Bytes windows = InEncoding(Encoding::W, MasterText());
    const Bytes latin2 = InEncoding(Encoding::L, MasterText());
    EXPECT_EQ(RunProgram({kMorvex, "-", "-", "wl"}, windows).out, latin2);
    EXPECT_EQ(RunProgram({kMorvex, "-", "-", "WU"}, windows).out, MasterText());
    EXPECT_EQ(RunProgram({kMorvex, "-", "-", "UK8"}, MasterText()).out,
              InEncoding(Encoding::K8, MasterText()));
    // Detection reads the start of the stream and goes on with it.
    const Bytes longer = windows + windows + windows + windows + windows + windows;
    EXPECT_EQ(RunProgram({kMorvex, "-", "-", "AU"}, longer).out,
              Bytes(MasterText()) + MasterText() + MasterText() + MasterText() + MasterText() +
                  MasterText());
    // Into and out of files.
    WriteFile(dir / "in", windows);
    test::RunResult out = RunProgram({kMorvex, dir / "in", "-", "WI"});
    EXPECT_EQ(out.status, 0);
    EXPECT_EQ(out.out, InEncoding(Encoding::I, MasterText()));
    ASSERT_EQ(RunProgram({kMorvex, "-", dir / "out", "WL"}, windows).status, 0);
    EXPECT_EQ(ReadFile(dir / "out"), latin2);
    // After "--" a name that begins with "-" is a file.
    WriteFile(dir / "-x", windows);
    ASSERT_EQ(Shell("cd \"$1\" && \"$0\" -- -x out2 WL", {dir.Path().string()}).status, 0);
    EXPECT_EQ(ReadFile(dir / "out2"), latin2);
}

// Every form that converts into UTF-8 declares it: a target named as a page, an XML
// file or a style sheet, and a pipe told what it carries.
TEST_F(Cli, EveryFormDeclaresUtf8WhereTheDocumentDeclaresItsEncoding) {
    const Bytes page = "<html><head><meta charset=\"windows-1250\"></head>"
                       "<body>\x8Akola a \x9Akoln\xED \x9Eidle</body>";
    const Bytes declared =
        "<html><head><meta charset=\"utf-8\"></head><body>Škola a školní židle</body>";
    WriteFile(dir / "index.html", page);
    ASSERT_EQ(RunProgram({kMorvex, dir / "index.html", dir / "new.HTML", "AU"}).status, 0);
    EXPECT_EQ(ReadFile(dir / "new.HTML"), declared);
    EXPECT_EQ(RunProgram({kMorvex, "--html", "-", "-", "WU"}, page).out, declared);
    EXPECT_EQ(RunProgram({kMorvex, dir / "index.html", "-", "WU", "--html"}).out, declared);
    const Bytes feed = "<?xml version='1.0' encoding='windows-1250'?><rss>\x8A</rss>";
    EXPECT_EQ(RunProgram({kMorvex, "--xml", "-", "-", "WU"}, feed).out,
              "<?xml version='1.0' encoding='utf-8'?><rss>Š</rss>");
    WriteFile(dir / "feed.xml", feed);
    ASSERT_EQ(RunProgram({kMorvex, dir / "feed.xml", dir / "feed.svg", "WU"}).status, 0);
    EXPECT_EQ(ReadFile(dir / "feed.svg"), "<?xml version='1.0' encoding='utf-8'?><rss>Š</rss>");
    EXPECT_EQ(RunProgram({kMorvex, "--css", "-", "-", "WU"}, "@charset \"cp1250\";\x8A").out,
              "@charset \"utf-8\";Š");
    // Without a name that declares, or asked not to, the text is converted alone.
    const Bytes undeclared =
        "<html><head><meta charset=\"windows-1250\"></head><body>Škola a školní židle</body>";
    EXPECT_EQ(RunProgram({kMorvex, "-", "-", "WU"}, page).out, undeclared);
    ASSERT_EQ(
        RunProgram({kMorvex, "--no-charset", dir / "index.html", dir / "b.html", "WU"}).status, 0);
    EXPECT_EQ(ReadFile(dir / "b.html"), undeclared);
    // Out of UTF-8 nothing is declared.
    WriteFile(dir / "u.html", declared);
    ASSERT_EQ(RunProgram({kMorvex, dir / "u.html", dir / "w.html", "UW"}).status, 0);
    EXPECT_EQ(ReadFile(dir / "w.html"), "<html><head><meta charset=\"utf-8\"></head>"
                                        "<body>\x8Akola a \x9Akoln\xED \x9Eidle</body>");
    // The options name what a stream is; in place each file's name tells.
    EXPECT_EQ(RunProgram({kMorvex, "-i", "--html", "WU", dir / "index.html"}).status, 2);
    EXPECT_EQ(RunProgram({kMorvex, "--html", "--css", "-", "-", "WU"}).status, 2);
}

// A declaration that cannot be rewritten whole is a refusal: no target file, and
// nothing on standard output.
TEST_F(Cli, ADeclarationCutOffIsRefusedWithNothingWritten) {
    const Bytes page = Bytes(31000, ' ') + "<meta http-equiv=\"Content-Type\" title=\"" +
                       Bytes(40000, 'x') + "\" content=\"text/html; charset=windows-1250\">\x8A";
    WriteFile(dir / "cut.html", page);
    const test::RunResult file = RunProgram({kMorvex, dir / "cut.html", dir / "out.html", "WU"});
    EXPECT_EQ(file.status, 2);
    EXPECT_NE(file.err.find("out.html\": deklarace kódování nepřepsána"), std::string::npos)
        << file.err;
    EXPECT_FALSE(std::filesystem::exists(dir / "out.html"));
    const test::RunResult pipe = RunProgram({kMorvex, "--html", "-", "-", "WU"}, page);
    EXPECT_EQ(pipe.status, 2);
    EXPECT_EQ(pipe.out, "");
    const test::RunResult inPlace = RunProgram({kMorvex, "-i", "WU", dir / "cut.html"});
    EXPECT_EQ(inPlace.status, 2);
    EXPECT_EQ(ReadFile(dir / "cut.html"), page);
}

// The line and column, from 1 and in characters, of byte `offset` of a UTF-8 text.
std::pair<std::size_t, std::size_t> LineAndColumn(const Bytes& text, std::size_t offset) {
    const std::size_t lineStart = text.rfind('\n', offset == 0 ? 0 : offset - 1);
    std::size_t from = lineStart == Bytes::npos || offset == 0 ? 0 : lineStart + 1;
    if (offset > 0 && text[offset - 1] == '\n') {
        from = offset;
    }
    std::size_t column = 1;
    for (std::size_t k = from; k < offset; ++k) {
        column += (static_cast<unsigned char>(text[k]) & 0xC0) != 0x80;
    }
    return {static_cast<std::size_t>(std::count(text.begin(), text.begin() + offset, '\n')) + 1,
            column};
}

// Where iconv stops in a UTF-8 text it converts into `name`.
std::size_t IconvStops(const Bytes& text, const std::string& name) {
    const test::RunResult result = RunProgram({"iconv", "-f", "UTF-8", "-t", name}, text);
    const std::string marker = "at position ";
    const std::size_t at = result.err.find(marker);
    EXPECT_NE(at, std::string::npos) << result.err;
    return at == std::string::npos ? 0 : std::stoul(result.err.substr(at + marker.size()));
}

// Out of UTF-8, what the target lacks and what is no UTF-8 stays as it was, and each
// file with any of it gets one line: how many, and where the first stands, where
// iconv stops; --strict refuses such a file.
TEST_F(Cli, WhatCannotBeConvertedIsCountedAndFoundWhereIconvStops) {
    const Bytes line = "Žluťoučký kůň úpěl ďábelské ódy.\n";
    Bytes many;
    while (many.size() < 200000) {
        many += line;
    }
    struct Case {
        const char* name;
        Bytes text;
        const char* target; // morvex's letter and iconv's name
        const char* iconv;
        const char* counts;
    };
    const std::vector<Case> cases = {
        {"smiley", "☺ Žluť\n", "W", "CP1250", "1 znak nemá v kódování WINDOWS 1250 obdobu"},
        {"invalid", "Žluť\nkůň \xFF\xFE ok\n", "L", "CP852", "2 bajty nejsou platné UTF-8"},
        {"both", line + "€ ☺☺☺☺ \xC3x\n", "I", "ISO-8859-2",
         "5 znaků nemá v kódování ISO 8859-2 obdobu a 1 bajt není platné UTF-8"},
        {"far on", many + "ab ☺\n", "W", "CP1250", "1 znak nemá"},
        // A four-byte character cut by the end of a block, and one by a chunk's.
        {"block edge", Bytes(31438, 'a') + "😀" + many, "W", "CP1250", "1 znak nemá"},
        {"chunk edge", Bytes(65535, 'a') + "\n😀", "W", "CP1250", "1 znak nemá"},
    };
    for (const Case& c : cases) {
        const std::size_t stop = IconvStops(c.text, c.iconv);
        const auto [row, column] = LineAndColumn(c.text, stop);
        const std::string where =
            "(první na řádku " + std::to_string(row) + ", sloupci " + std::to_string(column) + ")";
        WriteFile(dir / "in.txt", c.text);
        const test::RunResult file =
            RunProgram({kMorvex, dir / "in.txt", dir / "out.txt", std::string("U") + c.target});
        EXPECT_EQ(file.status, 0) << c.name;
        EXPECT_NE(file.err.find("in.txt\": " + std::string(c.counts)), std::string::npos)
            << c.name << ": " << file.err;
        EXPECT_NE(file.err.find(where), std::string::npos) << c.name << ": " << file.err;
        EXPECT_EQ(std::count(file.err.begin(), file.err.end(), '\n'), 1) << c.name;
        // Nothing is lost: the first kept byte is in the target as it was, after the
        // text before it converted.
        const Bytes before =
            RunProgram({kMorvex, "-", "-", std::string("U") + c.target}, c.text.substr(0, stop))
                .out;
        EXPECT_TRUE(ReadFile(dir / "out.txt").starts_with(before + c.text[stop])) << c.name;
        // --strict: from a file nothing is written, from a pipe the run stops.
        const test::RunResult strict = RunProgram(
            {kMorvex, "--strict", dir / "in.txt", dir / "strict.txt", std::string("U") + c.target});
        EXPECT_EQ(strict.status, 2) << c.name;
        EXPECT_NE(strict.err.find("řádku " + std::to_string(row) + ", sloupci " +
                                  std::to_string(column) + " je"),
                  std::string::npos)
            << c.name << ": " << strict.err;
        EXPECT_FALSE(std::filesystem::exists(dir / "strict.txt")) << c.name;
        EXPECT_EQ(
            RunProgram({kMorvex, "--strict", "-", "-", std::string("U") + c.target}, c.text).status,
            2)
            << c.name;
    }
    // A text that converts whole is told nothing, strict or not.
    WriteFile(dir / "in.txt", many);
    const test::RunResult clean = RunProgram({kMorvex, "--strict", "-i", "UW", dir / "in.txt"});
    EXPECT_EQ(clean.status, 0);
    EXPECT_EQ(clean.err,
              "morvex: převedeno 1, beze změny 0, přeskočeno 0, odmítnuto 0, selhalo 0\n");
    // In place, strict refuses the file and leaves it; without, it says so and converts.
    WriteFile(dir / "a.txt", "x ☺\n");
    const test::RunResult refused = RunProgram({kMorvex, "--strict", "-i", "UW", dir / "a.txt"});
    EXPECT_EQ(refused.status, 2);
    EXPECT_EQ(ReadFile(dir / "a.txt"), "x ☺\n");
    EXPECT_NE(refused.err.find("odmítnuto 1"), std::string::npos) << refused.err;
    const test::RunResult told = RunProgram({kMorvex, "-i", "UW", dir / "a.txt"});
    EXPECT_EQ(told.status, 0);
    EXPECT_NE(told.err.find("a.txt\": 1 znak nemá v kódování WINDOWS 1250 obdobu (první na "
                            "řádku 1, sloupci 3), ponechán jako UTF-8"),
              std::string::npos)
        << told.err;
}

// The NAME field of each record as dbfread reads it (in `encoding`, or the one its
// language driver byte names), and as python-dbf does where it can: one line each.
std::string ReadersSee(const std::string& table, const std::string& encoding) {
    const char* const script = R"(
import sys, dbfread, dbf
path, encoding = sys.argv[1], sys.argv[2] or None
try:
    print(*[r["NAME"] for r in dbfread.DBF(path, encoding=encoding)])
except UnicodeDecodeError:
    print("dbfread cannot read it")
if encoding is None:
    with dbf.Table(path) as table:
        print(*[r.name.rstrip() for r in table])
)";
    return test::RunProgram({"/usr/bin/python3", "-c", script, table, encoding}).out;
}

// With an A code a table's encoding is read from its character fields, not from its
// header and numbers; where they are plain ASCII, its language driver byte names it.
TEST_F(Cli, ACodesFindATablesEncodingInItsFields) {
    const std::vector<std::string> names = {"Příliš žluťoučký kůň", "Úpěl ďábelské ódy",
                                            "Ľudové piesne, Třebíč"};
    const auto table = [&names](Encoding encoding, char driver) {
        std::vector<Bytes> records;
        for (const std::string& name : names) {
            Bytes field = InEncoding(encoding, name);
            field.resize(30, ' ');
            records.push_back(" " + field + Bytes("\x01\x00\x80\xFF", 4) + "  12");
        }
        Bytes bytes =
            test::DbaseTable(0x03, {{"NAME", 'C', 30}, {"RAW", 'B', 4}, {"N", 'N', 4}}, records);
        bytes[28] = 0; // the index flag, which a conversion clears
        bytes[29] = driver;
        return bytes;
    };
    struct Case {
        Encoding source;
        char driver;
        const char* code;
        Encoding target;
    };
    const Case cases[] = {
        {Encoding::L, '\x1F', "AW", Encoding::W}, // the byte and the fields agree
        {Encoding::L, '\x00', "AW", Encoding::W}, // the fields alone
        {Encoding::W, '\x00', "AL", Encoding::L}, {Encoding::K, '\x00', "AL", Encoding::L},
        {Encoding::W, '\x1F', "AL", Encoding::L}, // the fields over a wrong byte
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code + std::string(" from ") + std::string(Describe(c.source).caption));
        std::filesystem::remove_all(dir / "t");
        std::filesystem::create_directory(dir / "t");
        WriteFile(dir / "t/DATA.DBF", table(c.source, c.driver));
        const test::RunResult run = RunProgram({kMorvex, "-ir", c.code, dir / "t"});
        EXPECT_EQ(run.status, 0) << run.err;
        const Bytes expected = table(c.target, *Describe(c.target).dbaseDriver);
        EXPECT_EQ(ReadFile(dir / "t/DATA.DBF"), expected);
    }
    // Plain ASCII in the fields: the byte tells the source, and only the byte changes.
    Bytes ascii = test::DbaseTable(0x03, {{"NAME", 'C', 5}}, {" Plzen"});
    ascii[28] = 0;
    Bytes named = ascii;
    named[29] = '\x1F';
    WriteFile(dir / "A.DBF", named);
    EXPECT_EQ(RunProgram({kMorvex, "-i", "AW", dir / "A.DBF"}).status, 0);
    Bytes expected = ascii;
    expected[29] = '\xC8';
    EXPECT_EQ(ReadFile(dir / "A.DBF"), expected);
}

TEST_F(Cli, ConvertedTablesReadRightInTheReadersOfLinux) {
    // The language driver byte names the target as dbfread and python-dbf read it;
    // where they have no byte for it, 0x00 leaves the encoding to the reader, who
    // then cannot misread it as another.
    const std::string text = "Žluťoučký kůň";
    const auto table = [&text](Encoding encoding) {
        const Bytes bytes = InEncoding(encoding, text);
        return test::DbaseTable(0x03, {{"NAME", 'C', static_cast<std::uint8_t>(bytes.size())}},
                                {" " + bytes});
    };
    struct Case {
        const char* code;
        Encoding source;
        char driver;
        const char* encoding; // told to dbfread; empty: the byte says it
        const char* seen;
    };
    const Case cases[] = {
        {"LW", Encoding::L, '\xC8', "", "Žluťoučký kůň\nŽluťoučký kůň\n"},
        {"WL", Encoding::W, '\x1F', "", "Žluťoučký kůň\nŽluťoučký kůň\n"},
        {"WUS", Encoding::W, '\x00', "", "Zlutoucky kun\nZlutoucky kun\n"},
        {"WI", Encoding::W, '\x00', "", "dbfread cannot read it\n"},
        {"WI", Encoding::W, '\x00', "iso8859_2", "Žluťoučký kůň\n"},
        {"WM", Encoding::W, '\x00', "mac_latin2", "Žluťoučký kůň\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        WriteFile(dir / "in.dbf", table(c.source));
        std::filesystem::remove(dir / "out.dbf");
        ASSERT_EQ(RunProgram({kMorvex, dir / "in.dbf", dir / "out.dbf", c.code}).status, 0);
        EXPECT_EQ(ReadFile(dir / "out.dbf")[29], c.driver);
        EXPECT_EQ(ReadersSee(dir / "out.dbf", c.encoding), c.seen);
        // In place, the same byte.
        const test::RunResult inPlace = RunProgram({kMorvex, "-i", c.code, dir / "in.dbf"});
        ASSERT_EQ(inPlace.status, 0) << inPlace.err;
        EXPECT_EQ(ReadFile(dir / "in.dbf"), ReadFile(dir / "out.dbf"));
        std::filesystem::remove(dir / "in.dbf.bak");
    }
}

TEST_F(Cli, ADbaseTableThroughAPipeKeepsItsHeader) {
    const Bytes table = OneRecordTable("\xE1\x9A", "12");
    Bytes expected = OneRecordTable("\xA0\xE7", "12");
    expected[28] = 0;
    expected[29] = 0x1F; // the code's target, CP852, as the readers name it
    ASSERT_EQ(RunProgram({kMorvex, "-", dir / "out.DBF", "WL"}, table).status, 0);
    EXPECT_EQ(ReadFile(dir / "out.DBF"), expected);
    // A source named .dbf into standard output: the header is no text either.
    WriteFile(dir / "table.dbf", table);
    EXPECT_EQ(RunProgram({kMorvex, dir / "table.dbf", "-", "WL"}).out, expected);
}

TEST_F(Cli, InPlaceConvertsEveryFileAndGoesOnAfterAFailure) {
    const Bytes windows = InEncoding(Encoding::W, MasterText());
    const Bytes big = windows + Bytes(5000, 'x');
    WriteFile(dir / "a.txt", windows);
    WriteFile(dir / "b.txt", big); // too large for the file-size limit below
    WriteFile(dir / "c.txt", windows);
    WriteFile(dir / "d.bak", windows);
    WriteFile(dir / "e.txt", windows);
    WriteFile(dir / "e.txt.bak", "older backup");
    test::RunResult result =
        RunProgram({"prlimit", "--fsize=4096", "--", kMorvex, "-i", "WU", dir / "a.txt",
                    dir / "b.txt", dir / "c.txt", dir / "d.bak", dir / "e.txt", dir / "none.txt"});
    EXPECT_EQ(result.status, 1) << result.err;
    // A file named that is not there is a failure with the system's reason.
    EXPECT_NE(result.err.find(dir / "none.txt\": No such file"), std::string::npos) << result.err;
    EXPECT_NE(result.err.find(dir / "b.txt"), std::string::npos) << result.err;
    EXPECT_NE(result.err.find("File too large"), std::string::npos) << result.err;
    // d.bak and e.txt (whose backup name is taken) are refused, b.txt and none.txt fail.
    EXPECT_NE(result.err.find("převedeno 2, beze změny 0, přeskočeno 0, odmítnuto 2, selhalo 2"),
              std::string::npos)
        << result.err;
    for (const char* name : {"a", "c"}) {
        EXPECT_EQ(ReadFile(dir / (std::string(name) + ".txt")), MasterText()) << name;
        EXPECT_EQ(ReadFile(dir / (std::string(name) + ".txt.bak")), windows) << name;
    }
    EXPECT_EQ(ReadFile(dir / "b.txt"), big);
    EXPECT_FALSE(std::filesystem::exists(dir / "b.txt.bak"));
    EXPECT_EQ(ReadFile(dir / "d.bak"), windows);
    EXPECT_EQ(ReadFile(dir / "e.txt"), windows);
    EXPECT_EQ(ReadFile(dir / "e.txt.bak"), "older backup");
    EXPECT_NE(result.err.find("(jinou příponu zálohy dá --suffix=PŘÍPONA)"), std::string::npos)
        << result.err;
}

TEST_F(Cli, AFolderOfMixedEncodingsDetectedAndConvertedIntoUtf8) {
    std::filesystem::create_directory(dir / "mixed");
    std::filesystem::create_directory(dir / "mixed/sub");
    const Encoding encodings[] = {Encoding::W,  Encoding::L, Encoding::I, Encoding::K,
                                  Encoding::K8, Encoding::M, Encoding::U};
    for (Encoding encoding : encodings) {
        WriteFile(dir / ("mixed/" + std::string(Describe(encoding).letter) + ".txt"),
                  InEncoding(encoding, MasterText()));
    }
    WriteFile(dir / "mixed/ascii.txt", "nothing to detect\n");
    WriteFile(dir / "mixed/sub/W.txt", InEncoding(Encoding::W, MasterText()));
    test::RunResult result = RunProgram({kMorvex, "-i", "-v", "AU", dir / "mixed"});
    EXPECT_EQ(result.status, 0) << result.err;
    for (Encoding encoding : encodings) {
        const std::string name = dir / ("mixed/" + std::string(Describe(encoding).letter));
        EXPECT_EQ(ReadFile(name + ".txt"), MasterText()) << name;
        if (encoding != Encoding::U) { // UTF-8 already: left alone
            EXPECT_EQ(ReadFile(name + ".txt.bak"), InEncoding(encoding, MasterText())) << name;
        }
    }
    EXPECT_EQ(ReadFile(dir / "mixed/ascii.txt"), "nothing to detect\n");
    EXPECT_FALSE(std::filesystem::exists(dir / "mixed/ascii.txt.bak"));
    EXPECT_NE(result.err.find("ascii.txt\": beze změny, čisté ASCII"), std::string::npos)
        << result.err;
    EXPECT_NE(result.err.find("U.txt\": beze změny, už je v kódování UNICODE UTF-8 (jistota "
                              "100 %, konce řádků LF)"),
              std::string::npos)
        << result.err;
    // -v tells what detection saw: the encoding, how sure it was, the line ends.
    for (Encoding encoding : encodings) {
        if (encoding != Encoding::U) {
            const std::string told = "/" + std::string(Describe(encoding).letter) +
                                     ".txt\": převeden z " +
                                     std::string(Describe(encoding).caption) + " (jistota ";
            const std::size_t at = result.err.find(told);
            ASSERT_NE(at, std::string::npos) << told << "\n" << result.err;
            EXPECT_EQ(result.err.substr(result.err.find('\n', at) - 21, 21), "%, konce řádků LF)")
                << result.err.substr(at, 120);
        }
    }
    EXPECT_NE(result.err.find("sub\": podsložka, přeskočena (bez -r)"), std::string::npos)
        << result.err;
    EXPECT_NE(result.err.find("převedeno 6, beze změny 2, přeskočeno 1, odmítnuto 0, selhalo 0"),
              std::string::npos)
        << result.err;
    EXPECT_EQ(ReadFile(dir / "mixed/sub/W.txt"), InEncoding(Encoding::W, MasterText()));
    // A mask takes only the files it names.
    WriteFile(dir / "mixed/page.htm", InEncoding(Encoding::W, MasterText()));
    WriteFile(dir / "mixed/page.html", InEncoding(Encoding::W, MasterText()));
    ASSERT_EQ(RunProgram({kMorvex, "-i", "WU", dir / "mixed/*.htm"}).status, 0);
    EXPECT_EQ(ReadFile(dir / "mixed/page.htm"), MasterText());
    EXPECT_EQ(ReadFile(dir / "mixed/page.html"), InEncoding(Encoding::W, MasterText()));
}

TEST_F(Cli, DetectTakesFoldersAndNamesTablesAndBinaries) {
    std::filesystem::create_directories(dir / "archive/sub");
    WriteFile(dir / "archive/b.txt", InEncoding(Encoding::W, MasterText()));
    WriteFile(dir / "archive/a.png", Bytes("\x89PNG\r\n\x1A\n\0\0\0\x0D", 12));
    WriteFile(dir / "archive/DATA.DBF", OneRecordTable("\xE1\xE1", "12"));
    WriteFile(dir / "archive/sub/c.txt", "plain\r\n");
    std::filesystem::create_symlink(dir / "archive/b.txt", dir / "archive/link.txt");
    const test::RunResult flat = RunProgram({kMorvex, "--detect", "--code", dir / "archive"});
    EXPECT_EQ(flat.status, 0) << flat.err;
    EXPECT_EQ(flat.out, "DBASE\nBINARY\nW\n"); // by name; no subfolder, no link
    const test::RunResult deep = RunProgram({kMorvex, "--detect", "-r", dir / "archive"});
    EXPECT_EQ(deep.status, 0) << deep.err;
    const std::string folder = dir / "archive/";
    EXPECT_EQ(deep.out.substr(0, deep.out.find("b.txt")),
              folder + "DATA.DBF: tabulka dBASE\n" + folder + "a.png: binární soubor\n" + folder);
    EXPECT_NE(deep.out.find(folder + "sub/c.txt: ASCII; konce řádků CR LF;"), std::string::npos)
        << deep.out;
    // A folder it cannot read is a failure, told with the system's reason.
    const test::RunResult missing = RunProgram({kMorvex, "--detect", dir / "none"});
    EXPECT_EQ(missing.status, 1);
    EXPECT_NE(missing.err.find("none\": No such file"), std::string::npos) << missing.err;
}

TEST_F(Cli, DetectCanPrintJustTheCodeLetterForScripts) {
    WriteFile(dir / "w.txt", InEncoding(Encoding::W, MasterText()));
    WriteFile(dir / "k8.txt", InEncoding(Encoding::K8, MasterText()));
    WriteFile(dir / "ascii.txt", "plain");
    test::RunResult result = RunProgram(
        {kMorvex, "--detect", "--code", dir / "w.txt", dir / "k8.txt", dir / "ascii.txt"});
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.out, "W\nK8\nASCII\n");
}

// "maž" in ISO 8859-2 reads as "maľ" in Windows 1250 and "maż" in Latin II: detection
// cannot be sure, and the A codes refuse rather than guess; what it would convert from
// is told. --min-confidence lowers the bar, --from leaves fewer encodings to choose from.
TEST_F(Cli, ADoubtfulDetectionIsRefusedAndNothingIsWritten) {
    const Bytes doubtful = "ma\xBE\n";
    WriteFile(dir / "short.txt", doubtful);
    test::RunResult result = RunProgram({kMorvex, "-i", "AU", dir / "short.txt"});
    EXPECT_EQ(result.status, 2);
    EXPECT_NE(result.err.find("short.txt\": kódování nejisté: "), std::string::npos) << result.err;
    EXPECT_NE(result.err.find(", jistota "), std::string::npos) << result.err;
    EXPECT_EQ(ReadFile(dir / "short.txt"), doubtful);
    EXPECT_FALSE(std::filesystem::exists(dir / "short.txt.bak"));

    result = RunProgram({kMorvex, dir / "short.txt", dir / "out.txt", "AU"});
    EXPECT_EQ(result.status, 2);
    EXPECT_NE(result.err.find("kódování nejisté: "), std::string::npos) << result.err;
    EXPECT_FALSE(std::filesystem::exists(dir / "out.txt"));
    result = RunProgram({kMorvex, "-", "-", "AU"}, doubtful);
    EXPECT_EQ(result.status, 2);
    EXPECT_EQ(result.out, "");

    result = RunProgram({kMorvex, "--detect", dir / "short.txt"});
    EXPECT_EQ(result.status, 2);
    EXPECT_NE(result.out.find(": kódování nejisté: "), std::string::npos) << result.out;
    EXPECT_EQ(RunProgram({kMorvex, "--detect", "--code", dir / "short.txt"}).out, "-\n");

    // Told that the file is in one of the two encodings that read it as Czech or Slovak,
    // and content with less certainty, it converts.
    result = RunProgram(
        {kMorvex, "--from=w,I", "--min-confidence=50", dir / "short.txt", dir / "out.txt", "AU"});
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_TRUE(ReadFile(dir / "out.txt") == "maž\n" || ReadFile(dir / "out.txt") == "maľ\n");
    result = RunProgram({kMorvex, "-i", "--min-confidence=0", "AU", dir / "short.txt"});
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_NE(ReadFile(dir / "short.txt"), doubtful);

    // A German letter in Windows 1250 is Windows 1250, not Latin II's Ř.
    const Bytes german =
        test::Oracle("iconv", "UTF-8", "CP1250", "Die Brücke über den Fluss wird größer gebaut.\n");
    WriteFile(dir / "de.txt", german);
    result = RunProgram({kMorvex, "-i", "AU", dir / "de.txt"});
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(ReadFile(dir / "de.txt"), "Die Brücke über den Fluss wird größer gebaut.\n");

    for (const auto& [option, problem] :
         {std::pair{"--from=X", "--from: \"X\" není kódování"},
          std::pair{"--min-confidence=101", "--min-confidence chce číslo od 0 do 100"}}) {
        result = RunProgram({kMorvex, option, "--detect", dir / "de.txt"});
        EXPECT_EQ(result.status, 2);
        EXPECT_NE(result.err.find(problem), std::string::npos) << result.err;
    }
}

// A database dump whose Czech INSERTs follow 4 KB of schema, and a UTF-8 text whose
// first letter comes after 40,000 bytes: the letters are judged where they are, from a
// file and from a pipe; the counts of the status text stay those of the first 3000
// bytes. A file that is ASCII to its end stays ASCII.
TEST_F(Cli, LettersAfterALongAsciiHeadAreFoundWhereTheyAre) {
    Bytes schema;
    while (schema.size() < 4300) {
        schema += "CREATE TABLE faktura (id INT, popis VARCHAR(80));\n";
    }
    const std::string insert = "INSERT INTO faktura VALUES (1, 'Příliš žluťoučký kůň');\n";
    const Bytes dump = schema + test::Oracle("iconv", "UTF-8", "CP1250", insert);
    WriteFile(dir / "dump.sql", dump);
    test::RunResult result = RunProgram({kMorvex, "--detect", dir / "dump.sql"});
    EXPECT_EQ(result.status, 0);
    EXPECT_NE(result.out.find(": WINDOWS 1250, jistota "), std::string::npos) << result.out;
    EXPECT_NE(result.out.find("win 1250-0 iso"), std::string::npos) << result.out;
    EXPECT_EQ(RunProgram({kMorvex, "-", "-", "AU"}, dump).out, schema + insert);
    result = RunProgram({kMorvex, "-i", "AU", dir / "dump.sql"});
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(ReadFile(dir / "dump.sql"), schema + insert);

    WriteFile(dir / "late.txt", Bytes(40000, 'x') + "\nŽluťoučký kůň\n");
    EXPECT_EQ(RunProgram({kMorvex, "--detect", "--code", dir / "late.txt"}).out, "U\n");
    // Letters that start just before the end of the first 32 KiB read and go on past it.
    Bytes letters;
    while (letters.size() < 5000) {
        letters += test::Oracle("iconv", "UTF-8", "CP1250", insert);
    }
    WriteFile(dir / "straddling.txt", Bytes(32000, 'x') + "\n" + letters);
    EXPECT_EQ(RunProgram({kMorvex, "--detect", "--code", dir / "straddling.txt"}).out, "W\n");
    WriteFile(dir / "ascii.txt", Bytes(40000, 'x') + "\n");
    EXPECT_EQ(RunProgram({kMorvex, "--detect", "--code", dir / "ascii.txt"}).out, "ASCII\n");
}

// One letter in a web page's title is too little to tell its encoding; the page's text,
// after a long style sheet, tells it. Detection reads on where it is in doubt.
TEST_F(Cli, ADoubtfulStartIsJudgedAgainOverMoreOfTheText) {
    Bytes style = "<style>\n";
    while (style.size() < 5000) {
        style += ".menu a:hover { color: #3a3a3a; background: #fefefe; margin: 0 auto; }\n";
    }
    const std::string page = "<html><head><title>Zprávy</title>" + style +
                             "</style></head><body><p>Příliš žluťoučký kůň úpěl ďábelské ódy. "
                             "Zítra bude pršet a vítr zeslábne.</p></body></html>\n";
    const Bytes windows = test::Oracle("iconv", "UTF-8", "CP1250", page);
    WriteFile(dir / "page.html", windows);
    test::RunResult result = RunProgram({kMorvex, "--detect", dir / "page.html"});
    EXPECT_EQ(result.status, 0) << result.out;
    EXPECT_NE(result.out.find(": WINDOWS 1250, jistota "), std::string::npos) << result.out;
    EXPECT_EQ(RunProgram({kMorvex, "-", "-", "AU"}, windows).out, page);
    result = RunProgram({kMorvex, "-i", "AU", dir / "page.html"});
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(ReadFile(dir / "page.html"), page);
}

// A UTF-8 text with a Windows 1250 paragraph put after it is named as both and never
// encoded twice: into UTF-8 its UTF-8 stays and the rest is converted; into an 8-bit
// encoding it is refused. A UTF-8 text with a few stray bytes is UTF-8.
TEST_F(Cli, Utf8PutTogetherWithAnEightBitTextIsNeverEncodedTwice) {
    const std::string utf8 = "Příliš žluťoučký kůň úpěl ďábelské ódy.\nVečer přišla bouřka.\n";
    const std::string windows = "Šťastný řidič přijel až v úterý, nesl čerstvé máslo.\n";
    const Bytes mixed = utf8 + test::Oracle("iconv", "UTF-8", "CP1250", windows);
    WriteFile(dir / "mixed.txt", mixed);
    test::RunResult result = RunProgram({kMorvex, "--detect", dir / "mixed.txt"});
    EXPECT_EQ(result.status, 0);
    EXPECT_NE(result.out.find(": smíšené: UTF-8 a WINDOWS 1250, jistota "), std::string::npos)
        << result.out;
    EXPECT_EQ(RunProgram({kMorvex, "--detect", "--code", dir / "mixed.txt"}).out, "U+W\n");

    result = RunProgram({kMorvex, "-i", "AW", dir / "mixed.txt"});
    EXPECT_EQ(result.status, 2);
    EXPECT_NE(result.err.find("smíšené: UTF-8 a WINDOWS 1250: převádí se jen do UTF-8"),
              std::string::npos)
        << result.err;
    EXPECT_EQ(ReadFile(dir / "mixed.txt"), mixed);

    EXPECT_EQ(RunProgram({kMorvex, "-", "-", "AU"}, mixed).out, utf8 + windows);
    result = RunProgram({kMorvex, "-i", "AU", dir / "mixed.txt"});
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_NE(result.err.find("UTF-8 ponecháno, zbytek převeden z WINDOWS 1250"), std::string::npos)
        << result.err;
    EXPECT_EQ(ReadFile(dir / "mixed.txt"), utf8 + windows);

    // Bytes that read as no text in any encoding: stray.
    // In a folder, detected before they are committed together: the line names the
    // mixed file, not the last one detected.
    std::filesystem::create_directory(dir / "folder");
    WriteFile(dir / "folder/a-windows.txt", test::Oracle("iconv", "UTF-8", "CP1250", windows));
    WriteFile(dir / "folder/b-mixed.txt", mixed);
    WriteFile(dir / "folder/c-windows.txt", test::Oracle("iconv", "UTF-8", "CP1250", windows));
    result = RunProgram({kMorvex, "-i", "--no-backup", "AU", dir / "folder"});
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(std::count(result.err.begin(), result.err.end(), '\n'), 2) << result.err;
    EXPECT_NE(result.err.find("b-mixed.txt\": smíšené: UTF-8 a WINDOWS 1250: UTF-8 ponecháno"),
              std::string::npos)
        << result.err;
    EXPECT_EQ(ReadFile(dir / "folder/b-mixed.txt"), utf8 + windows);

    const Bytes stray = utf8 + "Konec \x80\x81\x90\n";
    WriteFile(dir / "stray.txt", stray);
    result = RunProgram({kMorvex, "--detect", dir / "stray.txt"});
    EXPECT_EQ(result.status, 0);
    EXPECT_NE(result.out.find(": UNICODE UTF-8, 3 bajty nejsou UTF-8, jistota 100 %"),
              std::string::npos)
        << result.out;
    result = RunProgram({kMorvex, "-i", "AU", dir / "stray.txt"});
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(ReadFile(dir / "stray.txt"), stray);
}

TEST_F(Cli, BashCompletionCompletesOptionsAndCodes) {
    const std::string morvexFolder = std::filesystem::path(kMorvex).parent_path().string();
    auto complete = [&](const std::string& words, int current) {
        const std::string script = "PATH=\"$1:$PATH\"; source \"$2\"; COMP_WORDS=(" + words +
                                   "); COMP_CWORD=" + std::to_string(current) +
                                   "; _morvex; printf '%s' \"${COMPREPLY[*]}\"";
        return RunProgram({"bash", "-c", script, "bash", morvexFolder, MORVEX_COMPLETION_PATH}).out;
    };
    // The codes that begin so, in the order morvex lists them: the conversions, then
    // the sources detected, one per target.
    auto codes = [](std::string_view prefix) {
        std::string listed;
        const auto add = [&](const std::string& code) {
            if (code.starts_with(prefix)) {
                listed += (listed.empty() ? "" : " ") + code;
            }
        };
        for (const ConversionInfo& info : Conversions(PairSet::CommandLine)) {
            add(std::string(info.code));
        }
        for (const bool sources : {true, false}) {
            for (const EncodingInfo& target : kEncodings) {
                if (IsSource(target) == sources) {
                    add("A" + std::string(target.letter));
                }
            }
        }
        return listed;
    };
    EXPECT_EQ(complete("morvex -i wu", 2), "WUS WU");
    EXPECT_EQ(complete("morvex in out k8", 3), codes("K8"));
    EXPECT_EQ(codes("K8").substr(0, 15), "K8W K8US K8L K8");
    EXPECT_EQ(complete("morvex -i a", 2), codes("A"));
    EXPECT_EQ(codes("A").substr(0, 11), "AW AL AI AK");
    EXPECT_EQ(complete("morvex --in", 1), "--in-place");
    EXPECT_EQ(complete("morvex --su", 1), "--suffix=");
    EXPECT_EQ(complete("morvex --eo", 1), "--eol=lf --eol=crlf");
    EXPECT_EQ(complete("morvex --fo", 1), "--force");
    EXPECT_EQ(complete("morvex --fr", 1), "--from=");
    EXPECT_EQ(complete("morvex --mi", 1), "--min-confidence=");
    EXPECT_EQ(complete("morvex -ir wu", 2), "WUS WU");            // -i among other letters
    EXPECT_EQ(complete("morvex -i --suffix .o wu", 4), "WUS WU"); // the suffix is no code
    EXPECT_EQ(complete("morvex in", 1), "");       // a file name: bash's own completion
    EXPECT_EQ(complete("morvex -- -i wu", 3), ""); // after --, -i is a file name
}

const Bytes kWindowsText = "\x9Elu\x9Dou\xE8k\xFD k\xF9\xF2\n"; // žluťoučký kůň
const Bytes kUtf8Text = "žluťoučký kůň\n";

TEST_F(Cli, ANameThatExistsIsThatNameAndOnlyOneThatDoesNotIsAMask) {
    for (const char* name : {"a[1].txt", "a1.txt", "star*.txt", "starA.txt", "x1.txt",
                             "Faktury [2019]/f.txt", "\xE9\xE8.txt"}) {
        std::filesystem::create_directories(std::filesystem::path(dir / name).parent_path());
        WriteFile(dir / name, kWindowsText);
    }
    const auto run = [&](const std::vector<std::string>& words) {
        std::vector<std::string> command = {
            "sh", "-c", "cd \"$1\" && shift && exec \"$@\"", "sh", dir.Path().string(), kMorvex,
            "-i", "WU"};
        command.insert(command.end(), words.begin(), words.end());
        return RunProgram(command);
    };
    // Names with wildcards, a folder with brackets, a name that is no UTF-8.
    test::RunResult named = run({"a[1].txt", "star*.txt", "Faktury [2019]", "\xE9\xE8.txt"});
    EXPECT_EQ(named.status, 0) << named.err;
    for (const char* name : {"a[1].txt", "star*.txt", "Faktury [2019]/f.txt", "\xE9\xE8.txt"}) {
        EXPECT_EQ(ReadFile(dir / name), kUtf8Text) << name;
    }
    for (const char* name : {"a1.txt", "starA.txt"}) {
        EXPECT_EQ(ReadFile(dir / name), kWindowsText) << name;
    }
    // A mask matches in its folder; one that matches nothing, or a name that is not
    // there, is a failure; after "--" nothing is a mask.
    test::RunResult mask = run({"x?.txt"});
    EXPECT_EQ(mask.status, 0) << mask.err;
    EXPECT_EQ(ReadFile(dir / "x1.txt"), kUtf8Text);
    test::RunResult nothing = run({"q*.txt"});
    EXPECT_EQ(nothing.status, 1);
    EXPECT_NE(nothing.err.find("morvex: \"q*.txt\": žádný soubor neodpovídá masce"),
              std::string::npos)
        << nothing.err;
    // A mask in a folder that is not there: one failure, told once.
    test::RunResult nowhere = run({"none/*.txt"});
    EXPECT_EQ(nowhere.status, 1);
    EXPECT_EQ(nowhere.err.find("neodpovídá"), std::string::npos) << nowhere.err;
    EXPECT_NE(nowhere.err.find("selhalo 1\n"), std::string::npos) << nowhere.err;
    test::RunResult literal = run({"--", "a?.txt"});
    EXPECT_EQ(literal.status, 1);
    EXPECT_NE(literal.err.find("\"a?.txt\": " + std::string(std::strerror(ENOENT))),
              std::string::npos)
        << literal.err;
    EXPECT_EQ(ReadFile(dir / "a1.txt"), kWindowsText);
}

TEST_F(Cli, DetectingCodesPassThroughWhatNeedsNoConversion) {
    // Through a pipe: text in the target encoding already, and plain ASCII.
    for (const Bytes& text : {kUtf8Text, Bytes("hello\n")}) {
        const test::RunResult result = RunProgram({kMorvex, "-", "-", "AU"}, text);
        EXPECT_EQ(result.status, 0) << result.err;
        EXPECT_EQ(result.out, text);
    }
    EXPECT_EQ(RunProgram({kMorvex, "-", "-", "AW"}, kWindowsText).out, kWindowsText);
    // Into a file, and in place (left as it is, no backup).
    WriteFile(dir / "u.txt", kUtf8Text);
    WriteFile(dir / "ascii.txt", "plain\n");
    ASSERT_EQ(RunProgram({kMorvex, dir / "u.txt", dir / "out.txt", "au"}).status, 0);
    EXPECT_EQ(ReadFile(dir / "out.txt"), kUtf8Text);
    const test::RunResult inPlace =
        RunProgram({kMorvex, "-i", "AU", dir / "u.txt", dir / "ascii.txt"});
    EXPECT_EQ(inPlace.status, 0) << inPlace.err;
    EXPECT_NE(inPlace.err.find("převedeno 0, beze změny 2,"), std::string::npos) << inPlace.err;
    EXPECT_EQ(test::FolderListing(dir.Path()).size(), 3u);
    // High bytes and no encoding found: refused, nothing written, also where they
    // come only after the first 3000 bytes.
    WriteFile(dir / "odd.txt", "\x80\x81\n");
    WriteFile(dir / "late.txt", Bytes(5000, 'a') + "\x80\x81\n");
    for (const char* name : {"odd.txt", "late.txt"}) {
        SCOPED_TRACE(name);
        const Bytes before = ReadFile(dir / name);
        const test::RunResult file = RunProgram({kMorvex, dir / name, dir / "new.txt", "AU"});
        EXPECT_EQ(file.status, 2);
        EXPECT_NE(file.err.find("kódování nenalezeno"), std::string::npos) << file.err;
        EXPECT_FALSE(std::filesystem::exists(dir / "new.txt"));
        EXPECT_EQ(RunProgram({kMorvex, "-", dir / "new.txt", "AU"}, before).status, 2);
        EXPECT_FALSE(std::filesystem::exists(dir / "new.txt"));
        EXPECT_EQ(RunProgram({kMorvex, "-i", "AU", dir / name}).status, 2);
        EXPECT_EQ(ReadFile(dir / name), before);
    }
    EXPECT_EQ(test::FolderListing(dir.Path()).size(), 5u); // no backup, no temporary file
}

TEST_F(Cli, InPlaceStatusesAreTheSameInEveryForm) {
    struct Case {
        const char* name;
        Bytes content;
        const char* code;
        int status;
    };
    const Bytes table = OneRecordTable("\xE1\xE1", "12");
    const Case cases[] = {
        {"text.txt", kWindowsText, "WU", 0},
        {"picture.png", Bytes("\x89PNG\r\n\x1A\n\0\0\0\x0D", 12), "WU", 0}, // binary: passed over
        {"link.txt", "", "WU", 0},                                          // a symbolic link
        {"folder", "", "WU", 0},                                            // its subfolder
        {"old.bak", kWindowsText, "WU", 2},                                 // a backup
        {"data.dbf", table, "WU", 2},                                       // a table into UTF-8
        {"odd.txt", "\x80\x81\n", "AU", 2},                                 // no encoding found
        {"taken.txt", kWindowsText, "WU", 2},                               // backup name taken
        {"text.txt", kWindowsText, "XY", 2},                                // unknown code
        {"missing.txt", "", "WU", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::TempDir place;
        if (std::string(c.name) == "link.txt") {
            WriteFile(place / "target.txt", kWindowsText);
            std::filesystem::create_symlink("target.txt", place / c.name);
        } else if (std::string(c.name) == "folder") {
            std::filesystem::create_directories(place / "folder/sub");
            WriteFile(place / "folder/sub/s.txt", kWindowsText);
        } else if (std::string(c.name) != "missing.txt") {
            WriteFile(place / c.name, c.content);
        }
        if (std::string(c.name) == "taken.txt") {
            WriteFile(place / "taken.txt.bak", "older");
        }
        const auto before = test::FolderListing(place.Path());
        const test::RunResult result = RunProgram({kMorvex, "-i", c.code, place / c.name});
        EXPECT_EQ(result.status, c.status) << result.err;
        if (c.status != 0) {
            EXPECT_EQ(test::FolderListing(place.Path()), before);
            EXPECT_TRUE(result.err.starts_with("morvex: ")) << result.err;
        }
    }
}

TEST_F(Cli, BackupsAreNamedAsAskedOrNotKept) {
    WriteFile(dir / "index.html", kWindowsText);
    WriteFile(dir / "index.htm", kWindowsText);
    WriteFile(dir / "config.php", kWindowsText);
    ::chmod((dir / "config.php").c_str(), 0640);
    const test::RunResult suffix =
        RunProgram({kMorvex, "-i", "--suffix=.orig", "WU", dir / "index.html", dir / "index.htm"});
    EXPECT_EQ(suffix.status, 0) << suffix.err;
    EXPECT_EQ(ReadFile(dir / "index.html.orig"), kWindowsText);
    EXPECT_EQ(ReadFile(dir / "index.htm.orig"), kWindowsText);
    EXPECT_EQ(ReadFile(dir / "index.html"), kUtf8Text);
    // A second run over the folder leaves the backups of the first alone.
    const test::RunResult again =
        RunProgram({kMorvex, "-i", "-v", "--suffix", ".orig", "AU", dir.Path().string()});
    EXPECT_EQ(again.status, 0) << again.err;
    EXPECT_NE(again.err.find("index.html.orig\": záložní soubor, přeskočen"), std::string::npos)
        << again.err;
    EXPECT_EQ(ReadFile(dir / "index.html.orig"), kWindowsText);
    EXPECT_EQ(ReadFile(dir / "config.php"), kUtf8Text); // converted by the second run
    EXPECT_EQ(ReadFile(dir / "config.php.orig"), kWindowsText);
    // Without a backup: the file replaced whole, its mode kept, nothing beside it.
    std::filesystem::create_directory(dir / "web");
    WriteFile(dir / "web/config.php", kWindowsText);
    ::chmod((dir / "web/config.php").c_str(), 0640);
    ASSERT_EQ(RunProgram({kMorvex, "-i", "--no-backup", "WU", dir / "web/config.php"}).status, 0);
    EXPECT_EQ(test::FolderListing(dir / "web"),
              (std::map<std::string, Bytes>{{"config.php", kUtf8Text}}));
    EXPECT_EQ(std::filesystem::status(dir / "web/config.php").permissions(),
              std::filesystem::perms::owner_read | std::filesystem::perms::owner_write |
                  std::filesystem::perms::group_read);
    // A folder of them, in batches: no second name of an original stays.
    std::filesystem::create_directory(dir / "many");
    std::map<std::string, Bytes> converted;
    for (int i = 0; i < 300; ++i) {
        const std::string name = "t" + std::to_string(i) + ".txt";
        WriteFile(dir / ("many/" + name), kWindowsText);
        converted[name] = kUtf8Text;
    }
    ASSERT_EQ(RunProgram({kMorvex, "-i", "--no-backup", "WU", dir / "many"}).status, 0);
    EXPECT_EQ(test::FolderListing(dir / "many"), converted);
}

TEST_F(Cli, BackupsOfFilesOfOneNameNeverClash) {
    // Names that differ only after their last dot, as in web sites and DOS archives.
    const char* const names[] = {"dopis.txt", "dopis.htm", "dopis.TXT2", "FAKTURA.TXT",
                                 "FAKTURA.PRN"};
    for (const char* name : names) {
        WriteFile(dir / name, kWindowsText);
    }
    WriteFile(dir / "old.bak", kWindowsText); // a backup of the window's kind
    const test::RunResult first = RunProgram({kMorvex, "-i", "WU", dir.Path().string()});
    EXPECT_EQ(first.status, 0) << first.err;
    for (const char* name : names) {
        EXPECT_EQ(ReadFile(dir / name), kUtf8Text) << name;
        EXPECT_EQ(ReadFile(dir / (std::string(name) + ".bak")), kWindowsText) << name;
    }
    EXPECT_EQ(ReadFile(dir / "old.bak"), kWindowsText);
    // A later run, whatever its suffix, converts no backup of either form.
    for (const char* suffix : {"--suffix=.orig", "--no-backup"}) {
        SCOPED_TRACE(suffix);
        const test::RunResult again = RunProgram({kMorvex, "-i", suffix, "WL", dir / "*.bak"});
        EXPECT_EQ(again.status, 0) << again.err;
        for (const char* name : names) {
            EXPECT_EQ(ReadFile(dir / (std::string(name) + ".bak")), kWindowsText) << name;
        }
        EXPECT_EQ(ReadFile(dir / "old.bak"), kWindowsText);
    }
    WriteFile(dir / "older.txt.orig", kWindowsText); // the backup of a run with .orig
    const test::RunResult orig =
        RunProgram({kMorvex, "-i", "--suffix=.orig", "WU", dir / "older.txt.orig"});
    EXPECT_EQ(orig.status, 2) << orig.err;
    EXPECT_EQ(ReadFile(dir / "older.txt.orig"), kWindowsText);
}

TEST_F(Cli, RecursionEntersSubfoldersButNoLinkAndMatchesAtEveryLevel) {
    for (const char* name :
         {"web/a.htm", "web/b.txt", "web/sub/c.htm", "web/sub/deeper/d.htm", "elsewhere/e.htm"}) {
        std::filesystem::create_directories(std::filesystem::path(dir / name).parent_path());
        WriteFile(dir / name, kWindowsText);
    }
    WriteFile(dir / "web/sub/old.bak", kWindowsText);
    WriteFile(dir / "web/sub/picture.htm", Bytes("GIF89a\0\0", 8));
    std::filesystem::create_directory_symlink("../elsewhere", dir / "web/sub/link");
    const test::RunResult masked = RunProgram({kMorvex, "-i", "-r", "WU", dir / "web/*.htm"});
    EXPECT_EQ(masked.status, 0) << masked.err;
    for (const char* name : {"web/a.htm", "web/sub/c.htm", "web/sub/deeper/d.htm"}) {
        EXPECT_EQ(ReadFile(dir / name), kUtf8Text) << name;
    }
    for (const char* name : {"web/b.txt", "elsewhere/e.htm", "web/sub/old.bak"}) {
        EXPECT_EQ(ReadFile(dir / name), kWindowsText) << name;
    }
    EXPECT_EQ(ReadFile(dir / "web/sub/picture.htm"), Bytes("GIF89a\0\0", 8));
    const test::RunResult all = RunProgram({kMorvex, "-ir", "AU", dir / "web"});
    EXPECT_EQ(all.status, 0) << all.err;
    EXPECT_EQ(ReadFile(dir / "web/b.txt"), kUtf8Text);
    EXPECT_EQ(ReadFile(dir / "elsewhere/e.htm"), kWindowsText);
    EXPECT_NE(all.err.find("převedeno 1, beze změny 3, přeskočeno 6,"), std::string::npos)
        << all.err;
}

TEST_F(Cli, KeepDateQuietAndVerbose) {
    WriteFile(dir / "a.txt", kWindowsText);
    WriteFile(dir / "b.txt", kWindowsText);
    const struct timespec old[2] = {{1000000000, 0}, {1000000000, 123456789}};
    ASSERT_EQ(::utimensat(AT_FDCWD, (dir / "a.txt").c_str(), old, 0), 0);
    ASSERT_EQ(::utimensat(AT_FDCWD, (dir / "b.txt").c_str(), old, 0), 0);
    const test::RunResult quiet = RunProgram({kMorvex, "-i", "-q", "-k", "WU", dir / "a.txt"});
    EXPECT_EQ(quiet.status, 0);
    EXPECT_EQ(quiet.err, "");
    struct stat st {};
    ASSERT_EQ(::stat((dir / "a.txt").c_str(), &st), 0);
    EXPECT_EQ(st.st_mtim.tv_sec, 1000000000);
    EXPECT_EQ(st.st_mtim.tv_nsec, 123456789);
    const test::RunResult verbose = RunProgram({kMorvex, "-i", "--verbose", "WU", dir / "b.txt"});
    EXPECT_EQ(verbose.err, "morvex: \"" + (dir / "b.txt") +
                               "\": převeden\nmorvex: převedeno 1, beze změny 0, přeskočeno 0, "
                               "odmítnuto 0, selhalo 0\n");
    ASSERT_EQ(::stat((dir / "b.txt").c_str(), &st), 0);
    EXPECT_GT(st.st_mtim.tv_sec, 1000000000);
    // Quiet still tells what went wrong.
    const test::RunResult failed = RunProgram({kMorvex, "-i", "-q", "WU", dir / "none.txt"});
    EXPECT_EQ(failed.status, 1);
    EXPECT_NE(failed.err.find("none.txt"), std::string::npos);
}

TEST_F(Cli, GnuParallelConvertsAFolderAsTheReadmeShows) {
    // The README's local form, with many files to each morvex call.
    std::filesystem::create_directories(dir / "archive/2019");
    std::vector<std::string> names;
    for (int i = 0; i < 40; ++i) {
        names.push_back(dir / ("archive/" + std::string(i % 2 ? "2019/" : "") + "t" +
                               std::to_string(i) + ".txt"));
        WriteFile(names.back(), InEncoding(i % 3 ? Encoding::W : Encoding::L, MasterText()));
    }
    test::RunResult result = Shell("cd \"$1\" && find archive -type f ! -name '*.bak' -print0 |"
                                   " sort -z | parallel --will-cite -0 -X -j2 \"$0\" -i AU",
                                   {dir.Path().string()});
    ASSERT_EQ(result.status, 0) << result.err;
    for (std::size_t i = 0; i < names.size(); ++i) {
        EXPECT_EQ(ReadFile(names[i]), MasterText()) << names[i];
        EXPECT_EQ(ReadFile(names[i] + ".bak"),
                  InEncoding(i % 3 ? Encoding::W : Encoding::L, MasterText()));
    }
}

TEST_F(Cli, NoProgressBarWhenStandardErrorIsNoTerminal) {
    WriteFile(dir / "in", Bytes(200000, 'x'));
    test::RunResult result = RunProgram({kMorvex, dir / "in", dir / "out", "WL"});
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.err, "");
}

} // namespace
} // namespace morvex
