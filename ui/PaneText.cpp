/*
 * Turns a pane's bytes into UTF-16 text and its lines back into bytes. LineEndOf finds the
 * prevailing line end, which a PaneFormat can then carry to the two conversions. PaneText decodes,
 * and a byte it cannot show as a character becomes a mark; AppendEncoded recognises marks on the
 * way back and writes one byte for each. PaneFileBytes and CountUnencodable both go through
 * ForEachCharacter and AppendEncoded, so the count and the '?' written follow one rule. The only
 * shared state is the table in BytesOf, filled at first use and only read afterwards.
 */
#include "PaneText.h"

#include "kernels/Characters.h"
#include "kernels/Utf8Sequence.h"

#include <array>
#include <unordered_map>

namespace morvex {

namespace {

using ByteOfCharacter = std::unordered_map<char16_t, unsigned char>;

// The byte of every character an 8-bit encoding has above 0x7F, the C1 controls that
// stand for its undefined bytes 0x80 to 0x9F included (as conversions into UTF-8 and
// the clipboard of other programs write them).
const ByteOfCharacter& BytesOf(Encoding encoding) {
    // Built once, on the first call, and indexed by the value of Encoding. An encoding without a
    // code page keeps an empty map, so a lookup there finds nothing.
    static const std::array<ByteOfCharacter, kEncodings.size()> maps = [] {
        std::array<ByteOfCharacter, kEncodings.size()> all;
        for (const EncodingInfo& info : kEncodings) {
            if (info.codePage == nullptr) {
                continue;
            }
            ByteOfCharacter& map = all[static_cast<std::size_t>(info.encoding)];
            for (unsigned byte = 0x80; byte <= 0xFF; ++byte) {
                // emplace keeps the entry already there: if two bytes had the same character, the
                // lower byte would be the one written.
                map.emplace(static_cast<char16_t>(
                                CharacterOf(*info.codePage, static_cast<std::uint8_t>(byte))),
                            static_cast<unsigned char>(byte));
            }
        }
        return all;
    }();
    return maps[static_cast<std::size_t>(encoding)];
}

// QString holds UTF-16, so a character from U+10000 up takes two units: U+1F600 becomes D83D DE00.
void AppendCharacter(QString& text, char32_t character) {
    if (character < 0x10000) {
        text += QChar(static_cast<char16_t>(character));
    } else {
        text += QChar(QChar::highSurrogate(character));
        text += QChar(QChar::lowSurrogate(character));
    }
}

// Appends the bytes of `character` in `encoding`; false, and nothing appended, when
// the encoding lacks it.
bool AppendEncoded(std::string& bytes, char32_t character, Encoding encoding) {
    if (character < 0x80) {
        bytes += static_cast<char>(character);
        return true;
    }
    // Marks come before the encoding is looked at, since they stand for raw bytes in all of them:
    // U+F780 is written as the single byte 0x80, even in UTF-8.
    if (character <= 0xFFFF && IsMark(static_cast<char16_t>(character))) {
        bytes += static_cast<char>(ByteOfMark(static_cast<char16_t>(character)));
        return true;
    }
    if (encoding == Encoding::U) {
        if (character >= 0xD800 && character <= 0xDFFF) {
            return false; // half of a pair, which UTF-8 cannot write
        }
        std::array<std::uint8_t, 4> out{};
        std::size_t length = 0;
        if (character < 0x10000) {
            length = EncodeCharacter(character, out.data());
        } else {
            // The four-byte form, six bits in each byte after the first: U+1F600 gives F0 9F 98
            // 80.
            out = {static_cast<std::uint8_t>(0xF0 | character >> 18),
                   static_cast<std::uint8_t>(0x80 | (character >> 12 & 0x3F)),
                   static_cast<std::uint8_t>(0x80 | (character >> 6 & 0x3F)),
                   static_cast<std::uint8_t>(0x80 | (character & 0x3F))};
            length = 4;
        }
        bytes.append(reinterpret_cast<const char*>(out.data()), length);
        return true;
    }
    const ByteOfCharacter& byteOf = BytesOf(encoding);
    // The cast drops the high bits, so U+100E1 is looked up as U+00E1 and may be found; the range
    // test keeps it from being written as that other character.
    if (auto found = byteOf.find(static_cast<char16_t>(character));
        character <= 0xFFFF && found != byteOf.end()) {
        bytes += static_cast<char>(found->second);
        return true;
    }
    return false;
}

// Calls `each` with every character of `text`, a surrogate pair as one.
template <typename Each> void ForEachCharacter(QStringView text, Each each) {
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            each(QChar::surrogateToUcs4(c, text[i + 1]));
            ++i;
        } else {
            each(static_cast<char32_t>(c.unicode()));
        }
    }
}

} // namespace

PaneLineEnd LineEndOf(std::string_view bytes) {
    std::size_t crLf = 0;
    std::size_t lf = 0;
    std::size_t cr = 0;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        // The pair is tested first and its LF skipped, so that a CR LF is not counted again as a
        // CR and an LF.
        if (bytes[i] == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n') {
            ++crLf;
            ++i;
        } else if (bytes[i] == '\n') {
            ++lf;
        } else if (bytes[i] == '\r') {
            ++cr;
        }
    }
    if (crLf >= lf && crLf >= cr) {
        return PaneLineEnd::CrLf;
    }
    // Reached only when CR LF is outnumbered by one of the others; between equal counts of LF and
    // CR, LF wins.
    return lf >= cr ? PaneLineEnd::Lf : PaneLineEnd::Cr;
}

QString PaneText(std::string_view bytes, const PaneFormat& format) {
    QString text;
    // Enough for the whole text: no byte gives more than one UTF-16 unit, and a four-byte sequence
    // gives two.
    text.reserve(static_cast<qsizetype>(bytes.size()));
    const CodePage* page = Describe(format.encoding).codePage;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        const auto byte = static_cast<unsigned char>(bytes[i]);
        if (byte == '\r' || byte == '\n') {
            // Only the format's own line end becomes a newline. With Lf, the bytes CR LF give the
            // mark U+F70D and then a newline; with CrLf, a lone LF gives U+F70A.
            if (byte == '\r' && format.lineEnd == PaneLineEnd::CrLf && i + 1 < bytes.size() &&
                bytes[i + 1] == '\n') {
                text += '\n';
                ++i;
            } else if ((byte == '\r' && format.lineEnd == PaneLineEnd::Cr) ||
                       (byte == '\n' && format.lineEnd == PaneLineEnd::Lf)) {
                text += '\n';
            } else {
                text += QChar(MarkOf(byte));
            }
        } else if (byte < 0x80) {
            text += QChar(byte);
        } else if (format.encoding == Encoding::U) {
            const auto* const at = reinterpret_cast<const std::uint8_t*>(bytes.data() + i);
            const Utf8Sequence sequence = ReadUtf8Sequence(at, bytes.size() - i);
            const std::size_t length =
                sequence.kind == Utf8Sequence::Kind::Valid ? sequence.length : 0;
            const char32_t character = length > 0 ? Utf8Character(at, length) : 0;
            // A real U+F780 in the file (EF 9E 80) would be written back as the one byte 80, so it
            // is shown as three marks instead. An invalid sequence gives up just its first byte,
            // and reading resumes at the next.
            if (length == 0 || (character <= 0xFFFF && IsMark(static_cast<char16_t>(character)))) {
                // Not UTF-8, or a character that reads as a mark: each byte a mark of its
                // own, so that it is written back as it was.
                for (std::size_t k = 0; k < std::max<std::size_t>(length, 1); ++k) {
                    text += QChar(MarkOf(static_cast<unsigned char>(bytes[i + k])));
                }
                i += std::max<std::size_t>(length, 1) - 1;
            } else {
                AppendCharacter(text, character);
                i += length - 1;
            }
        } else if (page != nullptr && (*page)[byte - 0x80] != 0) {
            text += QChar(static_cast<char16_t>((*page)[byte - 0x80]));
        } else {
            text += QChar(MarkOf(byte));
        }
    }
    return text;
}

std::string PaneFileBytes(const QStringList& lines, const PaneFormat& format) {
    // In the order of PaneLineEnd, whose value is the index.
    static constexpr std::string_view kLineEnds[] = {"\r\n", "\n", "\r"};
    const std::string_view lineEnd = kLineEnds[static_cast<int>(format.lineEnd)];
    std::string bytes;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        // Line ends go between lines only: three lines get two, and an empty last line leaves the
        // bytes ending in a line end.
        if (i > 0) {
            bytes += lineEnd;
        }
        ForEachCharacter(lines[i], [&](char32_t character) {
            if (character == QChar::LineSeparator || character == QChar::ParagraphSeparator) {
                bytes += lineEnd; // Shift+Enter breaks the line as Enter does
            } else if (!AppendEncoded(bytes, character, format.encoding)) {
                bytes += '?';
            }
        });
    }
    return bytes;
}

qsizetype CountUnencodable(QStringView text, Encoding encoding) {
    qsizetype count = 0;
    std::string scratch;
    ForEachCharacter(text, [&](char32_t character) {
        scratch.clear();
        // The two separators are not counted, because PaneFileBytes writes them as line ends. A
        // surrogate pair counts once.
        if (character != QChar::LineSeparator && character != QChar::ParagraphSeparator &&
            !AppendEncoded(scratch, character, encoding)) {
            ++count;
        }
    });
    return count;
}

} // namespace morvex
