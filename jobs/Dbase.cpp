#include "Dbase.h"

#include "ConversionCodes.h"

#include <algorithm>

namespace morvex {

namespace {

constexpr std::size_t kHeaderLengthOffset = 8;
constexpr std::size_t kIndexFlagOffset = 28;
constexpr std::size_t kLanguageDriverOffset = 29;

void CopyHeader(const DbaseOptions& options, File& input, File& output,
                std::span<std::uint8_t> buffer) {
    std::size_t n = input.Read(buffer.data(), kHeaderLengthOffset + 2);
    const std::uint64_t headerLength =
        n == kHeaderLengthOffset + 2
            ? buffer[kHeaderLengthOffset] | buffer[kHeaderLengthOffset + 1] << 8
            : n;
    if (headerLength < n) { // a header shorter than the bytes read: the rest are records
        input.Unread(buffer.data() + headerLength, n - headerLength);
        n = static_cast<std::size_t>(headerLength);
    }
    for (std::uint64_t copied = 0;;) {
        // The first piece: what was read so far, and the rest of the header up to a
        // buffer's worth; headers longer than the buffer are copied piece by piece.
        const std::size_t want =
            static_cast<std::size_t>(std::min<std::uint64_t>(buffer.size(), headerLength - copied));
        if (n < want) {
            n += input.Read(buffer.data() + n, want - n);
        }
        if (copied == 0) {
            if (options.languageDriver && n > kLanguageDriverOffset) {
                buffer[kLanguageDriverOffset] = *options.languageDriver;
            }
            if (options.clearIndexFlag && n > kIndexFlagOffset) {
                buffer[kIndexFlagOffset] = 0;
            }
        }
        output.Write(buffer.data(), n);
        copied += n;
        if (n < want || copied >= headerLength) {
            break;
        }
        n = 0;
    }
}

} // namespace

StreamFrame::HeadStep DbaseHeaderStep(const DbaseOptions& options) {
    return [options](File& input, File& output, std::span<std::uint8_t> buffer) {
        CopyHeader(options, input, output, buffer);
    };
}

bool IsDbaseName(std::string_view name) {
    std::size_t dot = name.rfind('.');
    if (dot == std::string_view::npos) {
        return false;
    }
    std::string_view extension = name.substr(dot);
    constexpr std::string_view dbf = ".DBF";
    return std::equal(extension.begin(), extension.end(), dbf.begin(), dbf.end(),
                      [](char a, char b) { return (a >= 'a' && a <= 'z' ? a - 32 : a) == b; });
}

bool BreaksDbaseTable(std::string_view target, int number) {
    return IsDbaseName(target) && ConvertsIntoUtf8(number);
}

} // namespace morvex
