// The morvex program run as a user would run it, its conversions held to iconv,
// recode and cstocs as independent oracles.

#include "TestSupport.h"
#include "jobs/ConversionCodes.h"
#include "kernels/LetterTables.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace morvex {

// Names a conversion by its code in test output.
void PrintTo(const ConversionInfo& info, std::ostream* out) {
    *out << info.code;
}

namespace {

using test::Bytes;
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

// The text in an encoding, as an outside tool writes it.
Bytes InEncoding(Encoding encoding, const Bytes& utf8) {
    switch (encoding) {
    case Encoding::W:
        return test::Oracle("iconv", "UTF-8", "CP1250", utf8);
    case Encoding::L:
        return test::Oracle("iconv", "UTF-8", "CP852", utf8);
    case Encoding::I:
        return test::Oracle("iconv", "UTF-8", "ISO-8859-2", utf8);
    case Encoding::M:
        return test::Oracle("iconv", "UTF-8", "MAC-CENTRALEUROPE", utf8);
    case Encoding::K:
        return test::Oracle("recode", "UTF-8", "KEYBCS2", utf8);
    case Encoding::K8:
        return test::Oracle("cstocs", "utf8", "koi8", utf8);
    case Encoding::US:
        return test::Oracle("iconv", "UTF-8", "ASCII//TRANSLIT", utf8);
    case Encoding::U:
        return utf8;
    }
    return {};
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
                         testing::ValuesIn(Conversions().begin(), Conversions().end()),
                         [](const testing::TestParamInfo<ConversionInfo>& p) {
                             return std::string(p.param.code);
                         });

class Cli : public testing::Test {
protected:
    test::TempDir dir;
};

TEST_F(Cli, UnknownCodeListsTheCodesAndTouchesNothing) {
    WriteFile(dir / "in", "\xE1");
    WriteFile(dir / "out", "keep");
    for (const char* code : {"XX", "K8-US", "UL", "WW", ""}) {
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
        EXPECT_EQ(result.err, " Cilovy soubor nesmi mit stejne jmeno jako zdrojovy!\n");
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
    EXPECT_EQ(ReadFile(dir / "unix.txt_"), "a\r\nb\r\r\nc");

    WriteFile(dir / "dos.txt", "a\r\nb\rc\r\n");
    ASSERT_EQ(RunProgram({kMorvex, "--win-linux", dir / "dos.txt", dir / "out.txt"}).status, 0);
    EXPECT_EQ(ReadFile(dir / "out.txt"), "a\nbc\n");
}

TEST_F(Cli, LineEndsRefuseTheSourceAsTarget) {
    WriteFile(dir / "a.txt", "a\r\n");
    std::filesystem::create_hard_link(dir / "a.txt", dir / "b.txt");
    for (const std::string& target : {dir / "a.txt", dir / "b.txt"}) {
        for (const char* command : {"--linux-win", "--win-linux"}) {
            test::RunResult result = RunProgram({kMorvex, command, dir / "a.txt", target});
            EXPECT_EQ(result.status, 2);
            EXPECT_EQ(result.err, "Zdrojový a cílový soubor nemohou mít stejné jméno!\n");
            EXPECT_EQ(ReadFile(dir / "a.txt"), "a\r\n");
        }
    }
}

TEST_F(Cli, InformationGoesToStandardOutput) {
    test::RunResult list = RunProgram({kMorvex, "--list"});
    EXPECT_EQ(list.status, 0);
    EXPECT_EQ(std::count(list.out.begin(), list.out.end(), '\n'), 39);
    EXPECT_NE(list.out.find("18  K8US   KOI8CS"), std::string::npos) << list.out;

    test::RunResult help = RunProgram({kMorvex, "--help"});
    EXPECT_EQ(help.status, 0);
    EXPECT_NE(help.out.find("Použití"), std::string::npos);

    test::RunResult version = RunProgram({kMorvex, "--version"});
    EXPECT_EQ(version.status, 0);
    EXPECT_EQ(version.out, "morvex 5.2\n");

    test::RunResult wrong = RunProgram({kMorvex, "only-one"});
    EXPECT_EQ(wrong.status, 2);
    EXPECT_TRUE(wrong.out.empty());
    EXPECT_NE(wrong.err.find("Použití"), std::string::npos);
}

TEST_F(Cli, DetectNamesTheEncodingOfEachFile) {
    WriteFile(dir / "w.txt", "\x9Elu\x9Dou\xE8k\xFD k\xF9\xF2");
    WriteFile(dir / "ascii.txt", "plain");
    test::RunResult found = RunProgram({kMorvex, "--detect", dir / "w.txt"});
    EXPECT_EQ(found.status, 0);
    EXPECT_EQ(found.out, dir / "w.txt" +
                             ": WINDOWS 1250; Autodetekce: kameník-0 latin 852-0 win 1250-2 iso "
                             "8859_2-0 KOI8-0 mac-0 utf8-0\n");
    test::RunResult partly =
        RunProgram({kMorvex, "--detect", dir / "w.txt", dir / "ascii.txt", dir / "none"});
    EXPECT_EQ(partly.status, 1);
    EXPECT_NE(partly.out.find("ascii.txt: kódování nenalezeno; Autodetekce: kameník-0"),
              std::string::npos);
    EXPECT_NE(partly.out.find("none: Nemohu otevřít soubor"), std::string::npos);
}

TEST_F(Cli, NoProgressBarWhenStandardErrorIsNoTerminal) {
    WriteFile(dir / "in", Bytes(200000, 'x'));
    test::RunResult result = RunProgram({kMorvex, dir / "in", dir / "out", "WL"});
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.err, "");
}

} // namespace
} // namespace morvex
