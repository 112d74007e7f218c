#pragma once

#include <cstddef>
#include <string_view>
#include <vector>

// Where a document names its own encoding, found the way its readers find it.
namespace morvex {

// The kinds of file that declare their encoding, by their name.
enum class DeclaringKind {
    None,
    // A web page (.html, .htm, .xhtml, .shtml, .php, .phtml): the meta element that the
    // HTML standard's prescan finds, a PHP header() or ini_set('default_charset') before
    // the first output, and an opening XML declaration.
    Page,
    // An XML file (.xml, .rss, .atom, .svg, .xsl, .xslt): its XML declaration.
    Xml,
    // A style sheet (.css): a leading @charset rule.
    Css,
};

// The kind of `fileName` by its extension (from the last dot after the last '/'), in
// any letter case.
DeclaringKind DeclaringKindOf(std::string_view fileName);

// Whether more of the document may follow the bytes scanned.
enum class Rest {
    MayFollow, // a declaration cut off by their end asks for more
    Withheld,  // more follows, but will not be given: a declaration cut off is cut
    None,      // the document ends there: what is unfinished declares nothing
};

// Where a label stands: bytes [from, to) of the document.
struct LabelRange {
    std::size_t from = 0;
    std::size_t to = 0;
};

struct DeclarationScan {
    enum class End {
        Complete, // `labels` holds every declaration, in their order
        NeedMore, // a construct that may declare the encoding runs past the bytes given
        Cut,      // such a construct runs past the bytes that will ever be given
    };
    End end = End::Complete;
    std::vector<LabelRange> labels;
};

// Finds the labels of the declarations of a document of `kind` that a reader takes
// for its encoding, in `document`. Only constructs that start before `limit` count;
// one that started before it is read to its end.
DeclarationScan ScanDeclarations(std::string_view document, DeclaringKind kind, std::size_t limit,
                                 Rest rest);

} // namespace morvex
