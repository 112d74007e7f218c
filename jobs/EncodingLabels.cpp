/*
 * Decides whether a name given to an encoding is a known one, without saying which encoding it
 * means. The known labels form one table, sorted while the program is compiled, so nothing is set
 * up at run time and no state changes afterwards. A query is trimmed of ASCII whitespace, copied
 * into lower case and looked up by binary search, which works only because the table has the same
 * letter case and the same byte order as the query.
 */
#include "EncodingLabels.h"

#include <algorithm>
#include <array>
#include <string>

namespace morvex {

namespace {

// Sorted, lower case. The Encoding Standard's labels of every encoding, then the
// names of Latin II, Kamenický, KOI8-CS and Mac Central European that iconv and old
// pages use.
constexpr auto kLabels = [] {
    // std::to_array takes the length from the list, so a label is added without touching a count,
    // and at any place, because the sort follows. It must be written in lower case: only the query
    // is lowered, so an entry with a capital could never be found.
    auto labels = std::to_array<std::string_view>(
        {// UTF-8
         "unicode-1-1-utf-8", "unicode11utf8", "unicode20utf8", "utf-8", "utf8", "x-unicode20utf8",
         // IBM866
         "866", "cp866", "csibm866", "ibm866",
         // ISO-8859-2 to ISO-8859-16
         "csisolatin2", "iso-8859-2", "iso-ir-101", "iso8859-2", "iso88592", "iso_8859-2",
         "iso_8859-2:1987", "l2", "latin2", "csisolatin3", "iso-8859-3", "iso-ir-109", "iso8859-3",
         "iso88593", "iso_8859-3", "iso_8859-3:1988", "l3", "latin3", "csisolatin4", "iso-8859-4",
         "iso-ir-110", "iso8859-4", "iso88594", "iso_8859-4", "iso_8859-4:1988", "l4", "latin4",
         "csisolatincyrillic", "cyrillic", "iso-8859-5", "iso-ir-144", "iso8859-5", "iso88595",
         "iso_8859-5", "iso_8859-5:1988", "arabic", "asmo-708", "csiso88596e", "csiso88596i",
         "csisolatinarabic", "ecma-114", "iso-8859-6", "iso-8859-6-e", "iso-8859-6-i", "iso-ir-127",
         "iso8859-6", "iso88596", "iso_8859-6", "iso_8859-6:1987", "csisolatingreek", "ecma-118",
         "elot_928", "greek", "greek8", "iso-8859-7", "iso-ir-126", "iso8859-7", "iso88597",
         "iso_8859-7", "iso_8859-7:1987", "sun_eu_greek", "csiso88598e", "csisolatinhebrew",
         "hebrew", "iso-8859-8", "iso-8859-8-e", "iso-ir-138", "iso8859-8", "iso88598",
         "iso_8859-8", "iso_8859-8:1988", "visual", "csiso88598i", "iso-8859-8-i", "logical",
         "csisolatin6", "iso-8859-10", "iso-ir-157", "iso8859-10", "iso885910", "l6", "latin6",
         "iso-8859-13", "iso8859-13", "iso885913", "iso-8859-14", "iso8859-14", "iso885914",
         "csisolatin9", "iso-8859-15", "iso8859-15", "iso885915", "iso_8859-15", "l9",
         "iso-8859-16",
         // KOI8
         "cskoi8r", "koi", "koi8", "koi8-r", "koi8_r", "koi8-ru", "koi8-u",
         // Macintosh
         "csmacintosh", "mac", "macintosh", "x-mac-roman", "x-mac-cyrillic", "x-mac-ukrainian",
         // windows-874 to windows-1258
         "dos-874", "iso-8859-11", "iso8859-11", "iso885911", "tis-620", "windows-874", "cp1250",
         "windows-1250", "x-cp1250", "cp1251", "windows-1251", "x-cp1251", "ansi_x3.4-1968",
         "ascii", "cp1252", "cp819", "csisolatin1", "ibm819", "iso-8859-1", "iso-ir-100",
         "iso8859-1", "iso88591", "iso_8859-1", "iso_8859-1:1987", "l1", "latin1", "us-ascii",
         "windows-1252", "x-cp1252", "cp1253", "windows-1253", "x-cp1253", "cp1254", "csisolatin5",
         "iso-8859-9", "iso-ir-148", "iso8859-9", "iso88599", "iso_8859-9", "iso_8859-9:1989", "l5",
         "latin5", "windows-1254", "x-cp1254", "cp1255", "windows-1255", "x-cp1255", "cp1256",
         "windows-1256", "x-cp1256", "cp1257", "windows-1257", "x-cp1257", "cp1258", "windows-1258",
         "x-cp1258",
         // Chinese, Japanese, Korean
         "chinese", "csgb2312", "csiso58gb231280", "gb2312", "gb_2312", "gb_2312-80", "gbk",
         "iso-ir-58", "x-gbk", "gb18030", "big5", "big5-hkscs", "cn-big5", "csbig5", "x-x-big5",
         "cseucpkdfmtjapanese", "euc-jp", "x-euc-jp", "csiso2022jp", "iso-2022-jp", "csshiftjis",
         "ms932", "ms_kanji", "shift-jis", "shift_jis", "sjis", "windows-31j", "x-sjis", "cseuckr",
         "csksc56011987", "euc-kr", "iso-ir-149", "korean", "ks_c_5601-1987", "ks_c_5601-1989",
         "ksc5601", "ksc_5601", "windows-949",
         // replacement
         "csiso2022kr", "hz-gb-2312", "iso-2022-cn", "iso-2022-cn-ext", "iso-2022-kr",
         "replacement",
         // UTF-16
         "unicodefffe", "utf-16be", "csunicode", "iso-10646-ucs-2", "ucs-2", "unicode",
         "unicodefeff", "utf-16", "utf-16le",
         // x-user-defined
         "x-user-defined",
         // This program's encodings under the names browsers do not know
         "852", "cp852", "csibm852", "ibm852", "cp895", "kamenicky", "kam", "keybcs2", "koi8-cs",
         "koi8cs", "maccentraleurope", "macce", "x-mac-ce", "x-mac-centraleurroman",
         "mac-centraleurope", "cp10029", "cspcp852"});
    // The groups above are not in order among themselves, and binary_search needs them to be.
    // Comparison is by byte value: "866" comes before "arabic", and "iso-8859-2" before
    // "iso_8859-2", as '-' is 0x2D and '_' is 0x5F.
    std::sort(labels.begin(), labels.end());
    return labels;
}();

// Five characters and no more: unlike std::isspace, this leaves out the vertical tab, does not
// depend on the locale and takes a negative char without harm.
bool IsAsciiWhitespace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\f' || c == '\r';
}

} // namespace

bool NamesAnEncoding(std::string_view label) {
    // The empty test comes first, since front() and back() of an empty view are undefined. A label
    // of whitespace alone ends up empty, which matches no entry and gives false.
    while (!label.empty() && IsAsciiWhitespace(label.front())) {
        label.remove_prefix(1);
    }
    while (!label.empty() && IsAsciiWhitespace(label.back())) {
        label.remove_suffix(1);
    }
    // The view gives no write access to its characters, so lowering needs a copy.
    std::string lower(label);
    // Only A to Z change, whatever the locale: 'K' (75) becomes 'k' (107), so "KOI8-R" is looked
    // up as "koi8-r". Bytes above 0x7F stay as they are and can match nothing, the labels being
    // ASCII.
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; });
    // The whole label must match: " Latin2\n" is found as "latin2", but "utf 8" is not, as inner
    // spaces are kept.
    return std::binary_search(kLabels.begin(), kLabels.end(), lower);
}

} // namespace morvex
