#include "jobs/HtmlCharset.h"
#include "TestSupport.h"
#include "tools/File.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace morvex {
namespace {

using test::Bytes;
namespace fs = std::filesystem;

struct PageCase {
    const char* name;
    Bytes before;
    Bytes after;
};

void PrintTo(const PageCase& c, std::ostream* out) {
    *out << c.name;
}

class HtmlCharsetCases : public testing::TestWithParam<PageCase> {};

TEST_P(HtmlCharsetCases, RewritesTheFirstDeclaration) {
    test::TempDir dir;
    test::WriteFile(dir / "page.html", GetParam().before);
    RewriteHtmlCharset(dir / "page.html");
    EXPECT_EQ(test::ReadFile(dir / "page.html"), GetParam().after);
    // Nothing is left behind beside the page.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.Path()), fs::directory_iterator()), 1);
}

const Bytes kTail = "</head><body>charset=x></body></html>\n";

INSTANTIATE_TEST_SUITE_P(
    HtmlCharset, HtmlCharsetCases,
    testing::Values(
        PageCase{
            "ContentAttribute",
            "<head><meta http-equiv=\"Content-Type\" content=\"text/html; charset=windows-1250\">" +
                kTail,
            "<head><meta http-equiv=\"Content-Type\" content=\"text/html; charset=utf-8\" />" +
                kTail},
        PageCase{"AlreadyClosedWithSlash", "<meta content=\"text/html; charset=iso-8859-2\" />x",
                 "<meta content=\"text/html; charset=utf-8\" />x"},
        PageCase{"CharsetAttribute", "<meta charset=\"windows-1250\">\n<title>T</title>",
                 "<meta charset=utf-8\" />\n<title>T</title>"},
        PageCase{"OnlyTheFirstOfTwo", "<meta charset=a><meta charset=b>",
                 "<meta charset=utf-8\" /><meta charset=b>"},
        PageCase{"CharsetAtTheVeryStart", "charset=x>rest", "charset=utf-8\" />rest"},
        PageCase{"CapitalBodyDoesNotEndTheArea", "<BODY><meta charset=x>",
                 "<BODY><meta charset=utf-8\" />"},
        PageCase{"NoDeclaration", "<html><body>text</body></html>",
                 "<html><body>text</body></html>"},
        PageCase{"OnlyAfterBody", "<body><meta charset=x>", "<body><meta charset=x>"},
        PageCase{"CapitalCharset", "<meta CHARSET=x>", "<meta CHARSET=x>"},
        PageCase{"NoClosingBracket", "<meta charset=x <body>>", "<meta charset=x <body>>"},
        PageCase{"Empty", "", ""},
        PageCase{"LongPage", "<meta charset=x>" + Bytes(100000, 'y'),
                 "<meta charset=utf-8\" />" + Bytes(100000, 'y')},
        PageCase{"DeclarationBeyondTheFirstBlock", Bytes(31440, ' ') + "<meta charset=x>",
                 Bytes(31440, ' ') + "<meta charset=x>"}),
    [](const testing::TestParamInfo<PageCase>& p) { return std::string(p.param.name); });

TEST(HtmlCharset, OnlyHtmlAndPhpInTheseLetters) {
    test::TempDir dir;
    const Bytes page = "<meta charset=x>";
    for (const char* name : {"a.htm", "a.HTML", "a.PHP", "a.php3", "html", "a.html.bak"}) {
        test::WriteFile(dir / name, page);
        EXPECT_FALSE(RewriteHtmlCharset(dir / name)) << name;
        EXPECT_EQ(test::ReadFile(dir / name), page) << name;
    }
    test::WriteFile(dir / "a.php", page);
    EXPECT_TRUE(RewriteHtmlCharset(dir / "a.php"));
    EXPECT_EQ(test::ReadFile(dir / "a.php"), "<meta charset=utf-8\" />");
}

TEST(HtmlCharset, KeepsThePagePermissions) {
    test::TempDir dir;
    test::WriteFile(dir / "index.php", "<?php /* charset=x> */ ?>");
    fs::permissions(dir / "index.php", fs::perms::owner_read | fs::perms::owner_write |
                                           fs::perms::owner_exec | fs::perms::group_read);
    ASSERT_TRUE(RewriteHtmlCharset(dir / "index.php"));
    EXPECT_EQ(fs::status(dir / "index.php").permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::owner_exec |
                  fs::perms::group_read);
}

TEST(HtmlCharset, MissingPageIsAFileErrorThatCreatesNothing) {
    test::TempDir dir;
    EXPECT_THROW(RewriteHtmlCharset(dir / "missing.html"), FileError);
    EXPECT_TRUE(fs::is_empty(dir.Path()));
}

} // namespace
} // namespace morvex
