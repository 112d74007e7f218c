#include "Detection.h"

#include "tools/File.h"

#include <initializer_list>

namespace morvex {

namespace {

constexpr std::uint8_t kNoEncoding = 0xFF;

// Which counter a byte adds to, by its position in kDetectionOrder.
constexpr std::array<std::uint8_t, 256> MakeTypicalByteTable() {
    std::array<std::uint8_t, 256> table{};
    for (std::uint8_t& entry : table) {
        entry = kNoEncoding;
    }
    const std::initializer_list<std::uint8_t> sets[] = {
        {0x86, 0x88, 0x8C, 0x8F, 0x91, 0x96, 0x98, 0x9F, 0xA4, 0xA8, 0xAA}, // Kamenický
        {0x9C, 0xA7, 0xAC, 0xB7, 0xD6, 0xE2, 0xE7, 0xFC},                   // Latin II
        {0x8A, 0x8D, 0x8E, 0x9A, 0x9D, 0x9E, 0xBC},                         // Windows 1250
        {0xAB, 0xAE, 0xB9, 0xBB, 0xBE},                                     // ISO 8859-2
        {0xC6, 0xCA, 0xCE, 0xD0, 0xD1, 0xD3, 0xD4, 0xD7, 0xDA, 0xE3, 0xF0, 0xF5, 0xF7}, // KOI8-CS
        {0x99, 0xBA, 0xBD, 0xDB},                                                       // Mac
        {0xA0, 0xA9, 0xC3, 0xC4, 0xC5},                                                 // UTF-8
    };
    for (std::uint8_t index = 0; index < kDetectionOrder.size(); ++index) {
        for (std::uint8_t byte : sets[index]) {
            table[byte] = index;
        }
    }
    return table;
}

constexpr std::array<std::uint8_t, 256> kTypicalByte = MakeTypicalByteTable();

} // namespace

DetectionCounts CountTypicalBytes(std::span<const std::uint8_t> bytes) {
    DetectionCounts counts{};
    for (std::uint8_t byte : bytes) {
        if (std::uint8_t index = kTypicalByte[byte]; index != kNoEncoding) {
            ++counts[index];
        }
    }
    return counts;
}

std::string DetectionStatusText(const DetectionCounts& counts) {
    static constexpr std::string_view labels[] = {"Autodetekce: kameník-",
                                                  " latin 852-",
                                                  " win 1250-",
                                                  " iso 8859_2-",
                                                  " KOI8-",
                                                  " mac-",
                                                  " utf8-"};
    std::string text;
    for (std::size_t i = 0; i < counts.size(); ++i) {
        text += labels[i];
        text += std::to_string(counts[i]);
    }
    return text;
}

namespace {

// True when `bytes` is valid UTF-8 but for a sequence cut off at the very end.
bool IsValidUtf8Prefix(std::span<const std::uint8_t> bytes) {
    std::size_t i = 0;
    const std::size_t n = bytes.size();
    while (i < n) {
        std::uint8_t lead = bytes[i];
        std::size_t length;
        std::uint8_t low = 0x80; // the range of the byte after the lead
        std::uint8_t high = 0xBF;
        if (lead < 0x80) {
            ++i;
            continue;
        } else if (lead >= 0xC2 && lead <= 0xDF) {
            length = 2;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            length = 3;
            low = lead == 0xE0 ? 0xA0 : 0x80;  // no overlong forms
            high = lead == 0xED ? 0x9F : 0xBF; // no surrogates
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            length = 4;
            low = lead == 0xF0 ? 0x90 : 0x80;
            high = lead == 0xF4 ? 0x8F : 0xBF;
        } else {
            return false;
        }
        for (std::size_t k = 1; k < length; ++k) {
            if (i + k == n) {
                return true; // cut off by the end of what was read
            }
            std::uint8_t next = bytes[i + k];
            if (next < (k == 1 ? low : 0x80) || next > (k == 1 ? high : 0xBF)) {
                return false;
            }
        }
        i += length;
    }
    return true;
}

} // namespace

std::optional<Encoding> ChooseEncoding(const DetectionCounts& counts,
                                       std::span<const std::uint8_t> bytes) {
    bool allAscii = true;
    for (std::uint8_t byte : bytes) {
        allAscii = allAscii && byte < 0x80;
    }
    if (!allAscii && IsValidUtf8Prefix(bytes)) {
        return Encoding::U;
    }
    std::optional<Encoding> choice;
    int best = 0;
    for (std::size_t i = 0; i + 1 < kDetectionOrder.size(); ++i) { // all but UTF-8
        if (counts[i] > best) {
            best = counts[i];
            choice = kDetectionOrder[i];
        }
    }
    return choice;
}

Detection DetectFileEncoding(const std::string& fileName) {
    Detection detection;
    std::array<std::uint8_t, kDetectionBytes> buffer{};
    File file;
    try {
        file = File::OpenRead(fileName);
    } catch (const FileError&) {
        return detection;
    }
    // A failure after the file opened is an I/O error like any other and goes up.
    const std::size_t n = file.Read(buffer.data(), buffer.size());
    file.Close();
    std::span<const std::uint8_t> bytes(buffer.data(), n);
    detection.opened = true;
    detection.counts = CountTypicalBytes(bytes);
    detection.choice = ChooseEncoding(detection.counts, bytes);
    detection.status = DetectionStatusText(detection.counts);
    return detection;
}

std::string CannotOpenForDetectionMessage(std::string_view fileName) {
    return "Nemohu otevřít soubor \"" + std::string(fileName) +
           "\"!\rAuto detekce kódu neprovedena!";
}

} // namespace morvex
