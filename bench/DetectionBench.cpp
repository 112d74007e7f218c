// How often detection chooses an encoding that turns a sample into the right text, on
// samples cut from Czech and Slovak texts the language model was not built from, in
// all seven encodings, at 40, 200 and 3000 bytes; beside it the counts of typical
// bytes alone, the model alone, and enca told the right language and the wrong one.
//
//   detection_bench CZECH-TEXT... -- SLOVAK-TEXT...
// Prints a table per length: per encoding and language, the share of right choices.

#include "jobs/Detection.h"
#include "jobs/Plausibility.h"
#include "kernels/Characters.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

using namespace morvex;
namespace fs = std::filesystem;

namespace {

std::u32string DecodeUtf8(const std::string& bytes) {
    std::u32string text;
    for (std::size_t i = 0; i < bytes.size();) {
        const auto lead = static_cast<unsigned char>(bytes[i]);
        const std::size_t length = lead < 0x80 ? 1 : lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : 2;
        char32_t c = length == 1 ? lead : lead & (0x3Fu >> (length - 1));
        for (std::size_t k = 1; k < length; ++k) {
            c = c << 6 | (static_cast<unsigned char>(bytes[i + k]) & 0x3Fu);
        }
        text += c;
        i += length;
    }
    return text;
}

std::string EncodeUtf8(char32_t c) {
    std::uint8_t out[3];
    return {reinterpret_cast<char*>(out), EncodeCharacter(c, out)};
}

// The text in `encoding`, or nothing when it has a character the encoding lacks.
std::optional<std::string> Encode(const std::u32string& text, Encoding encoding) {
    std::string bytes;
    const CodePage* page = Describe(encoding).codePage;
    for (char32_t c : text) {
        if (encoding == Encoding::U) {
            bytes += EncodeUtf8(c);
            continue;
        }
        if (c < 0x80) {
            bytes += static_cast<char>(c);
            continue;
        }
        bool found = false;
        for (unsigned b = 0x80; b < 0x100 && !found; ++b) {
            if (CharacterOf(*page, static_cast<std::uint8_t>(b)) == c) {
                bytes += static_cast<char>(b);
                found = true;
            }
        }
        if (!found) {
            return std::nullopt;
        }
    }
    return bytes;
}

// The bytes as characters in `encoding`, for telling whether two readings agree.
std::u32string Read(const std::string& bytes, Encoding encoding) {
    if (encoding == Encoding::U) {
        return DecodeUtf8(bytes);
    }
    std::u32string text;
    for (char c : bytes) {
        text += static_cast<char32_t>(
            CharacterOf(*Describe(encoding).codePage, static_cast<std::uint8_t>(c)));
    }
    return text;
}

struct Sample {
    std::string bytes;
    Encoding truth;
    bool textGoesOn;
};

// Windows of `length` bytes over the text in each encoding, `step` characters apart,
// each holding a byte above 0x7F (a plain ASCII window has no encoding to find).
std::vector<Sample> Cut(const std::u32string& text, std::size_t length, std::size_t step) {
    std::vector<Sample> samples;
    for (const EncodingInfo& info : DetectedEncodings()) {
        for (std::size_t start = 0; start < text.size(); start += step) {
            std::u32string piece;
            std::size_t size = 0;
            std::size_t end = start;
            for (; end < text.size(); ++end) {
                const std::size_t more =
                    info.encoding == Encoding::U ? EncodeUtf8(text[end]).size() : 1;
                if (size + more > length) {
                    break;
                }
                size += more;
                piece += text[end];
            }
            if (size < length && end == text.size()) {
                break; // the text ends before the window is full
            }
            const std::optional<std::string> bytes = Encode(piece, info.encoding);
            if (!bytes || IsPlainAscii({reinterpret_cast<const std::uint8_t*>(bytes->data()),
                                        bytes->size()})) {
                continue;
            }
            samples.push_back({*bytes, info.encoding, end < text.size()});
        }
    }
    return samples;
}

std::span<const std::uint8_t> Bytes(const std::string& bytes) {
    return {reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()};
}

bool Right(const Sample& sample, std::optional<Encoding> choice) {
    return choice && Read(sample.bytes, *choice) == Read(sample.bytes, sample.truth);
}

std::optional<Encoding> FromEnca(const std::string& name) {
    static const std::map<std::string, Encoding> names = {
        {"ISO-8859-2", Encoding::I}, {"CP1250", Encoding::W},    {"IBM852", Encoding::L},
        {"KEYBCS2", Encoding::K},    {"macce", Encoding::M},     {"KOI-8_CS_2", Encoding::K8},
        {"UTF-8", Encoding::U},      {"KOI8-CS2", Encoding::K8},
    };
    const auto found = names.find(name.substr(0, name.find('/')));
    return found == names.end() ? std::nullopt : std::optional(found->second);
}

// enca's choice for each sample, told `language`: a run for each thousand of them (a
// shell's command is at most 128 KiB long).
std::vector<std::optional<Encoding>> Enca(const std::vector<Sample>& samples,
                                          const std::string& language) {
    const fs::path folder =
        fs::temp_directory_path() / ("detection-bench-" + std::to_string(getpid()));
    fs::create_directories(folder);
    std::vector<std::optional<Encoding>> choices(samples.size());
    constexpr std::size_t kBatch = 1000;
    for (std::size_t first = 0; first < samples.size(); first += kBatch) {
        // Two names at least: enca then starts each line with the file's name.
        std::string command = "enca -L " + language + " -e /dev/null";
        for (std::size_t i = first; i < std::min(samples.size(), first + kBatch); ++i) {
            const fs::path file = folder / std::to_string(i);
            std::ofstream(file, std::ios::binary) << samples[i].bytes;
            command += " " + file.string();
        }
        FILE* output = popen((command + " 2>/dev/null").c_str(), "r");
        if (output == nullptr) {
            continue;
        }
        char line[512];
        while (std::fgets(line, sizeof line, output) != nullptr) {
            const std::string text(line);
            const std::size_t colon = text.find(": ");
            if (colon == std::string::npos || text.compare(0, colon, "/dev/null") == 0) {
                continue;
            }
            const std::size_t index = std::stoul(fs::path(text.substr(0, colon)).filename());
            std::string name = text.substr(colon + 2);
            name.erase(name.find_last_not_of("\r\n") + 1);
            choices[index] = FromEnca(name);
        }
        pclose(output);
    }
    fs::remove_all(folder);
    return choices;
}

std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream all;
    all << in.rdbuf();
    return all.str();
}

} // namespace

int main(int argc, char** argv) {
    std::map<std::string, std::u32string> texts; // by language
    std::string language = "czech";
    for (int i = 1; i < argc; ++i) {
        if (std::string(argv[i]) == "--") {
            language = "slovak";
            continue;
        }
        texts[language] += DecodeUtf8(ReadFile(argv[i])) + U"\n";
    }
    struct Length {
        std::size_t bytes, step;
    };
    for (const Length length : {Length{40, 5}, Length{200, 11}, Length{3000, 61}}) {
        std::printf("%zu bytes: right choices, %% (samples)\n", length.bytes);
        std::printf("  %-6s %-7s %7s %7s %7s %7s %7s\n", "", "", "counts", "model", "chosen",
                    "enca", "enca*");
        std::map<std::string, std::array<double, 6>> totals;
        for (const auto& [name, text] : texts) {
            const std::string wrong = name == "czech" ? "slovak" : "czech";
            const std::vector<Sample> all = Cut(text, length.bytes, length.step);
            const std::vector<std::optional<Encoding>> enca = Enca(all, name);
            const std::vector<std::optional<Encoding>> encaWrong = Enca(all, wrong);
            for (const EncodingInfo& info : DetectedEncodings()) {
                std::array<double, 6> right{};
                for (std::size_t i = 0; i < all.size(); ++i) {
                    const Sample& sample = all[i];
                    if (sample.truth != info.encoding) {
                        continue;
                    }
                    const auto bytes =
                        Bytes(sample.bytes).first(std::min(sample.bytes.size(), kDetectionBytes));
                    const DetectionCounts counts = CountTypicalBytes(bytes);
                    const std::optional<Encoding> counted =
                        CountedEncoding(counts, bytes, sample.textGoesOn);
                    const bool utf8 = counted == Encoding::U;
                    right[0] += Right(sample, counted);
                    right[1] += Right(sample, utf8 ? Encoding::U : MostPlausible(bytes).encoding);
                    right[2] += Right(sample, ChooseEncoding(counts, bytes, sample.textGoesOn));
                    right[3] += Right(sample, enca[i]);
                    right[4] += Right(sample, encaWrong[i]);
                    right[5] += 1;
                }
                std::printf("  %-6s %-7s %7.1f %7.1f %7.1f %7.1f %7.1f  (%g)\n",
                            name.substr(0, 6).c_str(), std::string(info.letter).c_str(),
                            100 * right[0] / right[5], 100 * right[1] / right[5],
                            100 * right[2] / right[5], 100 * right[3] / right[5],
                            100 * right[4] / right[5], right[5]);
                for (std::size_t k = 0; k < 6; ++k) {
                    totals[name][k] += right[k];
                    totals["all"][k] += right[k];
                }
            }
        }
        for (const auto& [name, right] : totals) {
            std::printf("  %-14s %7.1f %7.1f %7.1f %7.1f %7.1f  (%g)\n", name.c_str(),
                        100 * right[0] / right[5], 100 * right[1] / right[5],
                        100 * right[2] / right[5], 100 * right[3] / right[5],
                        100 * right[4] / right[5], right[5]);
        }
        std::printf("\n");
    }
}
