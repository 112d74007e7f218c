#include "PaneText.h"

#include "kernels/Characters.h"

#include <array>
#include <unordered_map>

namespace morvex {

namespace {

// The characters of the bytes 0x80 to 0xFF: Windows 1250, its five unassigned bytes
// as the C1 controls of the same numbers, as conversions into UTF-8 read them.
constexpr std::array<char16_t, 128> MakeUpperHalf() {
    std::array<char16_t, 128> half{};
    for (std::size_t i = 0; i < half.size(); ++i) {
        half[i] =
            static_cast<char16_t>(CharacterOf(kCodePageW, static_cast<std::uint8_t>(0x80 + i)));
    }
    return half;
}
constexpr std::array<char16_t, 128> kUpperHalf = MakeUpperHalf();

const std::unordered_map<char16_t, char>& ByteOfCharacter() {
    static const std::unordered_map<char16_t, char> map = [] {
        std::unordered_map<char16_t, char> m;
        for (std::size_t i = 0; i < kUpperHalf.size(); ++i) {
            m.emplace(kUpperHalf[i], static_cast<char>(0x80 + i));
        }
        return m;
    }();
    return map;
}

} // namespace

QString DecodePaneBytes(std::string_view bytes) {
    QString text;
    text.reserve(static_cast<qsizetype>(bytes.size()));
    for (char c : bytes) {
        auto b = static_cast<unsigned char>(c);
        text += QChar(b < 0x80 ? char16_t(b) : kUpperHalf[b - 0x80]);
    }
    return text;
}

std::string EncodePaneText(const QString& text) {
    std::string bytes;
    bytes.reserve(static_cast<std::size_t>(text.size()));
    const auto& byteOf = ByteOfCharacter();
    for (QChar c : text) {
        char16_t u = c.unicode();
        if (u < 0x80) {
            bytes += static_cast<char>(u);
        } else if (auto found = byteOf.find(u); found != byteOf.end()) {
            bytes += found->second;
        } else {
            bytes += '?';
        }
    }
    return bytes;
}

QString PaneText(std::string_view bytes) {
    QString text;
    text.reserve(static_cast<qsizetype>(bytes.size()));
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        const auto b = static_cast<unsigned char>(bytes[i]);
        if (b == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n') {
            text += '\n';
            ++i;
        } else if (b == '\r') {
            text += QChar(kLoneCarriageReturn);
        } else if (b == '\n') {
            text += QChar(kLoneLineFeed);
        } else {
            text += QChar(b < 0x80 ? char16_t(b) : kUpperHalf[b - 0x80]);
        }
    }
    return text;
}

std::string PaneFileBytes(const QStringList& lines) {
    std::string bytes;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        if (i > 0) {
            bytes += "\r\n";
        }
        QString line = lines[i];
        std::string encoded = EncodePaneText(
            line.replace(QChar(kLoneCarriageReturn), '\r').replace(QChar(kLoneLineFeed), '\n'));
        bytes += encoded;
    }
    return bytes;
}

} // namespace morvex
