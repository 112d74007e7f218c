#include "jobs/HtmlCharset.h"
#include "TestSupport.h"
#include "jobs/StreamFrame.h"
#include "tools/File.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace morvex {
namespace {

using test::Bytes;

struct PageCase {
    const char* name;
    Bytes before;
    Bytes after;
};

void PrintTo(const PageCase& c, std::ostream* out) {
    *out << c.name;
}

// The page through the stage alone, given in spans of `span` bytes.
Bytes DeclareUtf8(const Bytes& page, std::size_t span) {
    CharsetStage stage;
    Bytes out;
    std::vector<std::uint8_t> buffer(stage.MostOutput(span));
    const auto* in = reinterpret_cast<const std::uint8_t*>(page.data());
    for (std::size_t at = 0; at < page.size(); at += span) {
        const std::size_t n = std::min(span, page.size() - at);
        out.append(reinterpret_cast<const char*>(buffer.data()),
                   stage.Process(in + at, n, buffer.data()));
    }
    return out.append(reinterpret_cast<const char*>(buffer.data()), stage.Finish(buffer.data()));
}

class HtmlCharsetCases : public testing::TestWithParam<PageCase> {};

TEST_P(HtmlCharsetCases, RewritesTheFirstDeclarationHoweverThePageIsCut) {
    for (std::size_t span :
         {std::size_t{1}, std::size_t{7}, kBlockSize - 1, kBlockSize, kChunkSize}) {
        EXPECT_EQ(DeclareUtf8(GetParam().before, span), GetParam().after) << "span " << span;
    }
}

TEST_P(HtmlCharsetCases, RewritesThePageInTheFrame) {
    test::TempDir dir;
    test::WriteFile(dir / "page.html", GetParam().before);
    File input = File::OpenRead(dir / "page.html");
    File output = File::CreateNew(dir / "out.html");
    CharsetStage stage;
    Stage* const stages[] = {&stage};
    StreamFrame().Run(input, output, stages);
    output.Close();
    EXPECT_EQ(test::ReadFile(dir / "out.html"), GetParam().after);
}

const Bytes kTail = "</head><body>charset=x></body></html>\n";

INSTANTIATE_TEST_SUITE_P(
    HtmlCharset, HtmlCharsetCases,
    testing::Values(
        PageCase{"Html4HttpEquiv",
                 "<html><head><meta http-equiv=\"Content-Type\" "
                 "content=\"text/html; charset=windows-1250\">" +
                     kTail,
                 "<html><head><meta http-equiv=\"Content-Type\" "
                 "content=\"text/html; charset=utf-8\">" +
                     kTail},
        PageCase{"XhtmlKeepsItsSlash", "<meta content=\"text/html; charset=iso-8859-2\" />x",
                 "<meta content=\"text/html; charset=utf-8\" />x"},
        PageCase{"Html5ShortForm", "<meta charset=\"windows-1250\">\n<title>T</title>",
                 "<meta charset=\"utf-8\">\n<title>T</title>"},
        PageCase{"UnquotedAndSpaced", "<meta charset = cp1250 >", "<meta charset = utf-8 >"},
        PageCase{"SingleQuotes", "<meta charset='latin2'/>", "<meta charset='utf-8'/>"},
        PageCase{"PhpHeader",
                 "<?php header(\"Content-Type: text/html; charset=windows-1250\"); ?>\n<p>x",
                 "<?php header(\"Content-Type: text/html; charset=utf-8\"); ?>\n<p>x"},
        PageCase{"CommentWithoutADeclarationIsLeft",
                 "<!-- the charset is set below -->\n<meta charset=\"windows-1250\">",
                 "<!-- the charset is set below -->\n<meta charset=\"utf-8\">"},
        PageCase{"ProseAfterTheDeclarationIsLeft", "<meta charset=x><p>charset=y and more",
                 "<meta charset=utf-8><p>charset=y and more"},
        PageCase{"OnlyTheFirstOfTwo", "<meta charset=a><meta charset=b>",
                 "<meta charset=utf-8><meta charset=b>"},
        PageCase{"NoBodyKeepsItsText", "<meta charset=x>text after the charset=",
                 "<meta charset=utf-8>text after the charset="},
        PageCase{"UpperCase",
                 "<META HTTP-EQUIV=\"Content-Type\" CONTENT=\"text/html; CHARSET=WINDOWS-1250\">",
                 "<META HTTP-EQUIV=\"Content-Type\" CONTENT=\"text/html; CHARSET=utf-8\">"},
        PageCase{"CapitalBodyEndsTheArea", "<BODY><meta charset=x>", "<BODY><meta charset=x>"},
        PageCase{"XmlDeclarationAndMeta",
                 "<?xml version=\"1.0\" encoding=\"windows-1250\"?>\n<html><head>"
                 "<meta http-equiv=\"Content-Type\" content=\"text/html; charset=windows-1250\" />",
                 "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<html><head>"
                 "<meta http-equiv=\"Content-Type\" content=\"text/html; charset=utf-8\" />"},
        PageCase{"XmlDeclarationAlone", "<?xml version='1.0' encoding='ISO-8859-2'?><a/>",
                 "<?xml version='1.0' encoding='utf-8'?><a/>"},
        PageCase{"XmlDeclarationOnlyAtTheStart", "<p/><?xml encoding=\"x\"?>",
                 "<p/><?xml encoding=\"x\"?>"},
        PageCase{"NoDeclaration", "<html><body>text</body></html>",
                 "<html><body>text</body></html>"},
        PageCase{"OnlyAfterBody", "<body><meta charset=x>", "<body><meta charset=x>"},
        PageCase{"NoLabel", "<meta charset=\"\">", "<meta charset=\"\">"},
        PageCase{"LongPage", "<meta charset=x>" + Bytes(100000, 'y'),
                 "<meta charset=utf-8>" + Bytes(100000, 'y')},
        PageCase{"DeclarationBeyondTheFirstBlock", Bytes(31440, ' ') + "<meta charset=x>",
                 Bytes(31440, ' ') + "<meta charset=x>"}),
    [](const testing::TestParamInfo<PageCase>& p) { return std::string(p.param.name); });

TEST(HtmlCharset, WebPagesInAnyLetterCase) {
    for (const char* name : {"a.html", "a.php", "dir.x/a.php", "a.htm", "a.HTM", "a.HTML", "a.PHP",
                             "a.xhtml", "a.shtml", "a.phtml"}) {
        EXPECT_TRUE(IsHtmlOrPhpName(name)) << name;
    }
    for (const char* name : {"a.php3", "html", "a.html.bak", "x.php/a", "a.txt", "a.xml"}) {
        EXPECT_FALSE(IsHtmlOrPhpName(name)) << name;
    }
}

} // namespace
} // namespace morvex
