/*
 * Checks the rewriting of a document's declared charset to utf-8 on small pages whose result is
 * known byte for byte. A table of before and after texts goes through CharsetStage twice: fed
 * directly in spans of several sizes, and inside StreamFrame from file to file. Further tests move
 * a tag across the end of the searched head and stretch one beyond the bound. Two more take Python
 * libraries as the reference, html5lib for pages and webencodings for labels, and so need
 * /usr/bin/python3 with both installed. The last maps file names to the DeclaringKind that decides
 * which declarations count.
 */
#include "jobs/HtmlCharset.h"
#include "TestSupport.h"
#include "jobs/EncodingLabels.h"
#include "jobs/StreamFrame.h"
#include "tools/File.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <vector>

namespace morvex {
namespace {

using test::Bytes;

// One row of the table: `before` goes into the stage and `after` must come out exactly, so a row
// whose two texts are equal states that the stage must leave that text alone. `name` becomes part
// of the test's name, which allows only letters, digits and underscores and must differ from row
// to row.
struct PageCase {
    const char* name;
    Bytes before;
    Bytes after;
    // Rows that give no kind run as a page. The kind matters to the result: kMeta is rewritten in
    // a page but kept in an XML file.
    DeclaringKind kind = DeclaringKind::Page;
};

// GoogleTest finds this by argument-dependent lookup and prints the name for a parameter, not the
// bytes of its texts, which run to 100,000 and more in LongPage.
void PrintTo(const PageCase& c, std::ostream* out) {
    *out << c.name;
}

// The document through the stage alone, given in spans of `span` bytes.
Bytes DeclareUtf8(const Bytes& page, std::size_t span, DeclaringKind kind = DeclaringKind::Page) {
    // The stage carries what it has seen from one Process call to the next, so a document needs a
    // stage of its own.
    CharsetStage stage(kind);
    Bytes out;
    // One buffer serves all the calls, Finish included. MostOutput(span) must therefore also cover
    // bytes the stage held back from earlier spans, not just the span being given: with a span of
    // 1 a whole tag may come out at once.
    std::vector<std::uint8_t> buffer(stage.MostOutput(span));
    const auto* in = reinterpret_cast<const std::uint8_t*>(page.data());
    for (std::size_t at = 0; at < page.size(); at += span) {
        // The last span may be shorter: 10 bytes in spans of 7 go in as 7 and 3.
        const std::size_t n = std::min(span, page.size() - at);
        // Process fills the buffer while the arguments are evaluated, before append reads from it,
        // so taking the pointer first does no harm.
        out.append(reinterpret_cast<const char*>(buffer.data()),
                   stage.Process(in + at, n, buffer.data()));
    }
    // Finish comes once, after the last span, and hands over what the stage still holds, such as a
    // meta whose closing bracket never came. An empty page skips the loop and gets this call
    // alone.
    return out.append(reinterpret_cast<const char*>(buffer.data()), stage.Finish(buffer.data()));
}

// Carries no state; it ties the table to the two tests below, which both run for each row.
class HtmlCharsetCases : public testing::TestWithParam<PageCase> {};

TEST_P(HtmlCharsetCases, RewritesTheDeclarationsReadersTakeHoweverTheTextIsCut) {
    // A span of 1 cuts between any two bytes, so inside tag names, quotes and labels alike, and 7
    // cuts a tag at shifting places. The large spans give a short page in one call, while
    // LongPage, 100,027 bytes, is still cut at a block's end or one byte before it.
    for (std::size_t span :
         {std::size_t{1}, std::size_t{7}, kBlockSize - 1, kBlockSize, kChunkSize}) {
        EXPECT_EQ(DeclareUtf8(GetParam().before, span, GetParam().kind), GetParam().after)
            << "span " << span;
    }
}

// The same rows with the frame choosing the spans and making the calls, which shows that the stage
// also works under its real caller.
TEST_P(HtmlCharsetCases, RewritesTheDocumentInTheFrame) {
    test::TempDir dir;
    test::WriteFile(dir / "page", GetParam().before);
    File input = File::OpenRead(dir / "page");
    File output = File::CreateNew(dir / "out");
    CharsetStage stage(GetParam().kind);
    Stage* const stages[] = {&stage};
    StreamFrame().Run(input, output, stages);
    // The target is closed before it is read back, so the comparison sees the finished file.
    output.Close();
    EXPECT_EQ(test::ReadFile(dir / "out"), GetParam().after);
}

// Follows a declaration with body text that looks like one; its charset=x must come through
// untouched.
const Bytes kTail = "</head><body>charset=x></body></html>\n";
// The usual declaration and its rewritten form, 27 and 20 bytes: the output gets 7 bytes shorter,
// so offsets after the label differ between the two texts.
const Bytes kMeta = "<meta charset=windows-1250>";
const Bytes kUtf8Meta = "<meta charset=utf-8>";

// Many rows put a decoy (a comment, a script, an attribute value, an unknown label) before kMeta.
// The decoy must stay and the kMeta after it must change, which proves both that the decoy is
// passed over and that the search goes on behind it. Only the first meta that counts is rewritten,
// yet an XML declaration or a PHP header setting is rewritten beside it, as XmlDeclarationAndMeta
// and PhpIniSetAndMeta show. A new row needs a fresh name, as the lambda at the end builds the
// test's name from it.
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
        PageCase{"ContentBeforeHttpEquiv",
                 "<meta content='text/html;charset=ISO-8859-2' http-equiv=content-type>",
                 "<meta content='text/html;charset=utf-8' http-equiv=content-type>"},
        PageCase{"ContentWithoutPragmaDeclaresNothing",
                 "<meta content=\"text/html; charset=windows-1250\">" + kMeta,
                 "<meta content=\"text/html; charset=windows-1250\">" + kUtf8Meta},
        PageCase{"XhtmlKeepsItsSlash",
                 "<meta http-equiv=\"Content-Type\" content=\"text/html; charset=iso-8859-2\" />x",
                 "<meta http-equiv=\"Content-Type\" content=\"text/html; charset=utf-8\" />x"},
        PageCase{"Html5ShortForm", "<meta charset=\"windows-1250\">\n<title>T</title>",
                 "<meta charset=\"utf-8\">\n<title>T</title>"},
        PageCase{"MetaFollowedByASlash", "<meta/charset=windows-1250>", "<meta/charset=utf-8>"},
        PageCase{"UnquotedAndSpaced", "<meta charset = cp1250 >", "<meta charset = utf-8 >"},
        PageCase{"SpacesInsideTheQuotesStay", "<meta charset=\" latin2 \">",
                 "<meta charset=\" utf-8 \">"},
        PageCase{"SingleQuotes", "<meta charset='latin2'/>", "<meta charset='utf-8'/>"},
        PageCase{"LabelOfThisProgramsEncodings", "<meta charset=\"CP852\">",
                 "<meta charset=\"utf-8\">"},
        PageCase{"CommentBeforeTheMeta", "<!-- charset=windows-1250 -->\n" + kMeta,
                 "<!-- charset=windows-1250 -->\n" + kUtf8Meta},
        PageCase{"MetaInsideACommentIsNone", "<!--" + kMeta + "-->" + kMeta,
                 "<!--" + kMeta + "-->" + kUtf8Meta},
        PageCase{"ShortestComment", "<!-->" + kMeta, "<!-->" + kUtf8Meta},
        PageCase{"ScriptBeforeTheMeta", "<script>var charset = detectCharset();</script>\n" + kMeta,
                 "<script>var charset = detectCharset();</script>\n" + kUtf8Meta},
        PageCase{"MetaInAnAttributeIsNone", "<a title='" + kMeta + "'>" + kMeta,
                 "<a title='" + kMeta + "'>" + kUtf8Meta},
        PageCase{"UnknownLabelIsPassedOver", "<meta charset=\"{$enc}\">" + kMeta,
                 "<meta charset=\"{$enc}\">" + kUtf8Meta},
        PageCase{"FirstAttributeOfANameCounts", "<meta charset=windows-1250 charset=latin2>",
                 "<meta charset=utf-8 charset=latin2>"},
        PageCase{"PhpHeader",
                 "<?php header(\"Content-Type: text/html; charset=windows-1250\"); ?>\n<p>x",
                 "<?php header(\"Content-Type: text/html; charset=utf-8\"); ?>\n<p>x"},
        PageCase{"PhpIniSetAndMeta",
                 "<?php\nini_set('default_charset', 'windows-1250');\n?>\n<html>" + kMeta,
                 "<?php\nini_set('default_charset', 'utf-8');\n?>\n<html>" + kUtf8Meta},
        PageCase{"PhpCommentsAndStringsAreNoCalls",
                 "<?php\n// header('Content-Type: text/html; charset=latin2');\n"
                 "/* charset=x> */ $s = \"header('Content-Type: text/html; charset=l2')\";\n"
                 "$response->header('Content-Type: text/html; charset=l2');\n"
                 "Header ( 'content-type:text/html;charset=\"windows-1250\"' );\n?>",
                 "<?php\n// header('Content-Type: text/html; charset=latin2');\n"
                 "/* charset=x> */ $s = \"header('Content-Type: text/html; charset=l2')\";\n"
                 "$response->header('Content-Type: text/html; charset=l2');\n"
                 "Header ( 'content-type:text/html;charset=\"utf-8\"' );\n?>"},
        PageCase{"PhpAfterOutputIsNotAHeader",
                 "<html>\n<?php header('Content-Type: text/html; charset=windows-1250'); ?>",
                 "<html>\n<?php header('Content-Type: text/html; charset=windows-1250'); ?>"},
        PageCase{"PhpCodeHidesNoMeta", "<?php if ($a->b > 1) { echo 'x'; } ?>\n" + kMeta,
                 "<?php if ($a->b > 1) { echo 'x'; } ?>\n" + kUtf8Meta},
        PageCase{"OnlyTheFirstOfTwo", "<meta charset=latin2><meta charset=cp1250>",
                 "<meta charset=utf-8><meta charset=cp1250>"},
        PageCase{"UpperCase",
                 "<META HTTP-EQUIV=\"Content-Type\" CONTENT=\"text/html; CHARSET=WINDOWS-1250\">",
                 "<META HTTP-EQUIV=\"Content-Type\" CONTENT=\"text/html; CHARSET=utf-8\">"},
        PageCase{"BodyEndsTheSearch", "<BODY class=x><meta charset=l2>",
                 "<BODY class=x><meta charset=l2>"},
        PageCase{"BodyInACommentDoesNot", "<!-- <body> -->" + kMeta, "<!-- <body> -->" + kUtf8Meta},
        PageCase{"XmlDeclarationAndMeta",
                 "<?xml version=\"1.0\" encoding=\"windows-1250\"?>\n<html><head>"
                 "<meta http-equiv=\"Content-Type\" content=\"text/html; charset=windows-1250\" />",
                 "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<html><head>"
                 "<meta http-equiv=\"Content-Type\" content=\"text/html; charset=utf-8\" />"},
        PageCase{"XmlDeclarationWithoutItsEnd",
                 "<?xml version=\"1.0\" encoding=\"windows-1250\">\n" + kMeta,
                 "<?xml version=\"1.0\" encoding=\"windows-1250\">\n" + kUtf8Meta},
        PageCase{"XmlDeclarationOnlyAtTheStart", "<p/><?xml version='1.0' encoding=\"l2\"?>",
                 "<p/><?xml version='1.0' encoding=\"l2\"?>"},
        PageCase{"NoDeclaration", "<html><body>text</body></html>",
                 "<html><body>text</body></html>"},
        PageCase{"NoLabel", "<meta charset=\"\">", "<meta charset=\"\">"},
        PageCase{"UnfinishedMetaAtTheEnd", "<meta charset=windows-1250",
                 "<meta charset=windows-1250"},
        PageCase{"LongPage", kMeta + Bytes(100000, 'y'), kUtf8Meta + Bytes(100000, 'y')},
        PageCase{"DeclarationBeyondTheHead", Bytes(31440, ' ') + kMeta, Bytes(31440, ' ') + kMeta},
        PageCase{"CommentRunningPastTheHead", "<!--" + Bytes(40000, ' ') + "-->" + kMeta,
                 "<!--" + Bytes(40000, ' ') + "-->" + kMeta},
        PageCase{"XmlFile", "<?xml version='1.0' encoding='ISO-8859-2'?><rss/>",
                 "<?xml version='1.0' encoding='utf-8'?><rss/>", DeclaringKind::Xml},
        PageCase{"XmlFileKeepsItsMeta", "<?xml version='1.0'?><x>" + kMeta,
                 "<?xml version='1.0'?><x>" + kMeta, DeclaringKind::Xml},
        PageCase{"XmlDeclarationIsCaseSensitive", "<?XML version='1.0' encoding='l2'?>",
                 "<?XML version='1.0' encoding='l2'?>", DeclaringKind::Xml},
        PageCase{"StyleSheet", "@charset \"windows-1250\";\nbody { }",
                 "@charset \"utf-8\";\nbody { }", DeclaringKind::Css},
        PageCase{"StyleSheetRuleNotAtTheStart", " @charset \"windows-1250\";",
                 " @charset \"windows-1250\";", DeclaringKind::Css},
        PageCase{"StyleSheetRuleWithSingleQuotes", "@charset 'windows-1250';",
                 "@charset 'windows-1250';", DeclaringKind::Css}),
    [](const testing::TestParamInfo<PageCase>& p) { return std::string(p.param.name); });

// A label is rewritten whole or not at all, wherever the end of the head cuts it.
TEST(HtmlCharset, ATagCutByTheEndOfTheHeadIsRewrittenWhole) {
    // 74 bytes long, with the label close to its end, so a cut nearly anywhere in the tag
    // separates its start from the label.
    const Bytes tag =
        "<meta http-equiv=\"Content-Type\" content=\"text/html; charset=windows-1250\">";
    // Slides the tag a byte at a time over the end of the head. At the first start it ends two
    // bytes before that point, then the end falls at successive places inside it, and at the last
    // three starts it lies wholly outside.
    for (std::size_t start = kDeclarationHead - tag.size() - 2; start <= kDeclarationHead + 2;
         ++start) {
        const Bytes page = Bytes(start, ' ') + tag + "<p>text";
        Bytes rewritten = page;
        // Only the tag contains this text, as the padding is spaces; 12 is the length of the old
        // label.
        rewritten.replace(rewritten.find("windows-1250"), 12, "utf-8");
        // The place of the opening bracket alone decides. A tag starting on the head's last byte
        // is still rewritten, although its other 73 bytes lie beyond; one starting a byte later
        // stays.
        const Bytes expected = start < kDeclarationHead ? rewritten : page;
        // Small spans make the tag's start and end arrive in different calls more often; the
        // result must not depend on it.
        for (std::size_t span : {std::size_t{1000}, kChunkSize}) {
            EXPECT_EQ(DeclareUtf8(page, span), expected) << "tag at " << start;
        }
    }
}

// A declaration that begins in the head must be followed to its end, but only up to a bound. Past
// it the stage throws rather than pass the page on with its old label.
TEST(HtmlCharset, ADeclarationThatOutgrowsTheBoundIsRefusedWithNothingWritten) {
    // The tag opens at byte 30,000, within the head, but the long title pushes its label past byte
    // 70,000.
    const Bytes page = Bytes(30000, ' ') + "<meta http-equiv=\"Content-Type\" title=\"" +
                       Bytes(40000, 'x') + "\" content=\"text/html; charset=windows-1250\">";
    EXPECT_THROW(DeclareUtf8(page, kChunkSize), DeclarationCut);
    // A long tag of another kind ends no declaration: the page passes unchanged.
    const Bytes other = Bytes(30000, ' ') + "<p title=\"" + Bytes(40000, 'x') + "\">" + kMeta;
    // The kMeta behind the long tag starts at byte 70,012, beyond the head, so it keeps its old
    // label too.
    EXPECT_EQ(DeclareUtf8(other, kChunkSize), other);
}

// What html5lib's prescan (Debian's python3-html5lib) finds in a page, or "-".
std::vector<Bytes> Html5libEncodings(const std::vector<Bytes>& pages) {
    // The pages are handed over as files, so their bytes reach the parser without passing through
    // a command line or a text decoding.
    test::TempDir dir;
    // With -c, Python puts "-c" itself in sys.argv[0], so the file names begin at index 1. The
    // script prints one line per file, in the order given.
    std::vector<std::string> argv = {
        "/usr/bin/python3", "-c",
        "import sys\n"
        "from html5lib._inputstream import EncodingParser\n"
        "for name in sys.argv[1:]:\n"
        "    e = EncodingParser(open(name, 'rb').read()).getEncoding()\n"
        "    print(e.name if e else '-')\n"};
    for (std::size_t k = 0; k < pages.size(); ++k) {
        test::WriteFile(dir / std::to_string(k), pages[k]);
        // Files are added in the order of `pages`, so line k of the output belongs to pages[k].
        argv.push_back(dir / std::to_string(k));
    }
    const test::RunResult result = test::RunProgram(argv);
    // A failed run is recorded but does not stop the function, which then returns fewer names than
    // pages; the caller has to check the count before it indexes.
    EXPECT_EQ(result.status, 0) << result.err;
    std::vector<Bytes> names;
    std::istringstream lines(result.out);
    for (std::string line; std::getline(lines, line);) {
        names.push_back(line);
    }
    return names;
}

// html5lib reads the encoding where the pages declare it: after the rewrite it reads
// UTF-8 wherever it read another encoding before, and a page it finds no declaration
// in is left as it was.
TEST(HtmlCharset, Html5libReadsUtf8WhereItReadTheOldEncoding) {
    const std::vector<Bytes> pages = {
        "<!DOCTYPE html><html><head><!-- <meta charset=latin2> --><meta charset=windows-1250>",
        "<html><head><script>var charset = x;</script><meta charset=\"iso-8859-2\"></head>",
        "<meta name=x content=\"charset=koi8-r\"><meta charset=l2>",
        "<meta http-equiv=\"content-type\" content=\"text/html; charset='windows-1250'\">",
        "<meta content=\"text/html; charset=windows-1250\" http-equiv=\"Content-Type\">",
        "<meta http-equiv=content-type content=\"text/html;charset = \"latin2\"\">",
        "<meta charset=bogus><meta charset=latin2>",
        "<a href='<meta charset=l2>'><meta charset=windows-1250>",
        "<?xml version=\"1.0\"?><!DOCTYPE html><meta  charset=windows-1250>",
        "</p x='<meta charset=l2>'><meta charset=cp1250>",
        "<meta charset=\"windows-1250\"\"><p>",
        "<!doctype html><title>charset=latin2</title>",
        "<meta http-equiv=refresh content=\"0; charset=latin2\">",
    };
    std::vector<Bytes> rewritten;
    for (const Bytes& page : pages) {
        rewritten.push_back(DeclareUtf8(page, kChunkSize));
    }
    const std::vector<Bytes> before = Html5libEncodings(pages);
    const std::vector<Bytes> after = Html5libEncodings(rewritten);
    // Stops here if Python failed or printed too little, since the loop below indexes both lists
    // by page.
    ASSERT_EQ(before.size(), pages.size());
    ASSERT_EQ(after.size(), pages.size());
    for (std::size_t k = 0; k < pages.size(); ++k) {
        // No expected result is written down: html5lib's reading of the original page picks the
        // check. Where it found nothing, the page must be unchanged byte for byte, which is
        // stricter than asking it again.
        if (before[k] == "-") {
            EXPECT_EQ(rewritten[k], pages[k]) << pages[k];
        } else {
            EXPECT_EQ(after[k], "utf-8") << pages[k] << " became " << rewritten[k];
        }
    }
}

// Every label of the Encoding Standard, as python3-webencodings knows them, names an
// encoding; words that are no label do not.
TEST(EncodingLabels, HoldEveryLabelBrowsersKnow) {
    // Takes the list from the installed library at run time, one label per line, so the test
    // follows that library and holds no copy of the labels.
    const test::RunResult labels =
        test::RunProgram({"/usr/bin/python3", "-c",
                          "import webencodings.labels as l\nprint('\\n'.join(sorted(l.LABELS)))"});
    ASSERT_EQ(labels.status, 0) << labels.err;
    std::istringstream lines(labels.out);
    int count = 0;
    for (std::string label; std::getline(lines, label); ++count) {
        EXPECT_TRUE(NamesAnEncoding(label)) << label;
    }
    // An empty or cut list would pass the loop with little or nothing checked; the count rules
    // that out.
    EXPECT_GT(count, 200);
    // Letter case and surrounding blanks do not matter, and the program's own names count as well.
    for (const char* label : {"Windows-1250", " latin2\t", "CP852", "x-mac-ce", "KOI8-CS"}) {
        EXPECT_TRUE(NamesAnEncoding(label)) << label;
    }
    // The match must cover the whole word: "utf-8s-1250" only begins with a label, and "windows"
    // is only the beginning of one.
    for (const char* label : {"", "x", "{$enc}", "utf-8s-1250", "windows"}) {
        EXPECT_FALSE(NamesAnEncoding(label)) << label;
    }
}

// Only the last extension of the last path component counts, and it must match whole: "a.html.bak"
// and "x.php/a" are None although a known extension stands earlier, "a.php3" is not taken for php,
// and "html" without a dot is a bare name.
TEST(HtmlCharset, KindsByNameInAnyLetterCase) {
    const std::vector<std::pair<const char*, DeclaringKind>> names = {
        {"a.html", DeclaringKind::Page},      {"a.PHP", DeclaringKind::Page},
        {"dir.x/a.php", DeclaringKind::Page}, {"a.HTM", DeclaringKind::Page},
        {"a.xhtml", DeclaringKind::Page},     {"a.shtml", DeclaringKind::Page},
        {"a.phtml", DeclaringKind::Page},     {"rss.XML", DeclaringKind::Xml},
        {"a.rss", DeclaringKind::Xml},        {"a.atom", DeclaringKind::Xml},
        {"logo.svg", DeclaringKind::Xml},     {"a.xsl", DeclaringKind::Xml},
        {"a.XSLT", DeclaringKind::Xml},       {"styl.css", DeclaringKind::Css},
        {"a.php3", DeclaringKind::None},      {"html", DeclaringKind::None},
        {"a.html.bak", DeclaringKind::None},  {"x.php/a", DeclaringKind::None},
        {"a.txt", DeclaringKind::None}};
    for (const auto& [name, kind] : names) {
        EXPECT_EQ(DeclaringKindOf(name), kind) << name;
    }
}

} // namespace
} // namespace morvex
