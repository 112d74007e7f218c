#include "PaneText.h"

#include <array>
#include <unordered_map>

namespace morvex {

namespace {

// The characters of the bytes 0x80 to 0xFF, 16 a row; the five unassigned bytes
// of Windows 1250 stand for themselves.
// clang-format off
constexpr std::array<char16_t, 128> kUpperHalf = {
    0x20AC, 0x0081, 0x201A, 0x0083, 0x201E, 0x2026, 0x2020, 0x2021, 0x0088, 0x2030, 0x0160, 0x2039, 0x015A, 0x0164, 0x017D, 0x0179, // 8x
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, 0x0098, 0x2122, 0x0161, 0x203A, 0x015B, 0x0165, 0x017E, 0x017A, // 9x
    0x00A0, 0x02C7, 0x02D8, 0x0141, 0x00A4, 0x0104, 0x00A6, 0x00A7, 0x00A8, 0x00A9, 0x015E, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x017B, // Ax
    0x00B0, 0x00B1, 0x02DB, 0x0142, 0x00B4, 0x00B5, 0x00B6, 0x00B7, 0x00B8, 0x0105, 0x015F, 0x00BB, 0x013D, 0x02DD, 0x013E, 0x017C, // Bx
    0x0154, 0x00C1, 0x00C2, 0x0102, 0x00C4, 0x0139, 0x0106, 0x00C7, 0x010C, 0x00C9, 0x0118, 0x00CB, 0x011A, 0x00CD, 0x00CE, 0x010E, // Cx
    0x0110, 0x0143, 0x0147, 0x00D3, 0x00D4, 0x0150, 0x00D6, 0x00D7, 0x0158, 0x016E, 0x00DA, 0x0170, 0x00DC, 0x00DD, 0x0162, 0x00DF, // Dx
    0x0155, 0x00E1, 0x00E2, 0x0103, 0x00E4, 0x013A, 0x0107, 0x00E7, 0x010D, 0x00E9, 0x0119, 0x00EB, 0x011B, 0x00ED, 0x00EE, 0x010F, // Ex
    0x0111, 0x0144, 0x0148, 0x00F3, 0x00F4, 0x0151, 0x00F6, 0x00F7, 0x0159, 0x016F, 0x00FA, 0x0171, 0x00FC, 0x00FD, 0x0163, 0x02D9, // Fx
};
// clang-format on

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
