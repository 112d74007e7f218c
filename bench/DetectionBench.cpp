// How well detection turns samples into the right text, and how much its certainty
// means: samples cut from texts the language models were not built from, in Czech and
// Slovak and in the other languages written in the same encodings, in every encoding
// that can write them, at 40, 200 and 500 bytes; byte soup (high bytes at random among
// ASCII) that no encoding reads as text; and UTF-8 put together with 8-bit text.
// Beside it uchardet, and enca told the language where it knows it.
//
//   detection_bench [--features FILE] LANGUAGE=TEXT...
//
// Prints, per language and length, the share of samples that `A` codes turn into the
// right text, refuse, or turn into wrong text, with uchardet's and enca's right
// answers; then the calibration table: per band of certainty, how many answers fell in
// it and how many of them were right. --features writes what the choice rests on, a
// sample a line, for tuning.

#include "jobs/Detection.h"
#include "jobs/Plausibility.h"
#include "kernels/Characters.h"
#include "kernels/Utf8Sequence.h"

#include <array>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <random>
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
        for (std::size_t k = 1; k < length && i + k < bytes.size(); ++k) {
            c = c << 6 | (static_cast<unsigned char>(bytes[i + k]) & 0x3Fu);
        }
        text += c;
        i += length;
    }
    return text;
}

std::string EncodeUtf8(char32_t c) {
    std::uint8_t out[4];
    return {reinterpret_cast<char*>(out), EncodeCharacter(c, out)};
}

// The text in `encoding`, or nothing when it has a character the encoding lacks. The
// 8-bit encodings write Romanian's s and t with a cedilla, as they were written.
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
        static const std::map<char32_t, char32_t> cedilla = {
            {U'ș', U'ş'}, {U'ț', U'ţ'}, {U'Ș', U'Ş'}, {U'Ț', U'Ţ'}};
        if (const auto found = cedilla.find(c); found != cedilla.end()) {
            c = found->second;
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
    std::string language;
    std::size_t length;
    std::string bytes;
    std::optional<Encoding> truth; // none: no encoding reads it as text
    bool textGoesOn;
    // UTF-8 put together with text in `truth`: the whole text it holds.
    std::optional<std::u32string> mixedText{};
};

// Windows of `length` bytes over the text in each encoding that can write them,
// `step` characters apart, each holding a byte above 0x7F (a plain ASCII window has no
// encoding to find).
void Cut(const std::string& language, const std::u32string& text, std::size_t length,
         std::size_t step, std::vector<Sample>& samples) {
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
            samples.push_back({language, length, *bytes, info.encoding, end < text.size()});
        }
    }
}

// ASCII words with high bytes among them at random, a share of 5 to 40 %, and runs of
// one high byte: no encoding reads them as text.
void Soup(std::size_t length, std::size_t count, std::vector<Sample>& samples) {
    std::mt19937 random(static_cast<unsigned>(length));
    const std::string ascii = "abcdefghijklmnopqrstuvwxyz      ,.";
    for (std::size_t n = 0; n < count; ++n) {
        std::string bytes;
        if (n % 8 == 7) {
            bytes.assign(length, static_cast<char>(0x80 + random() % 128));
        } else {
            const auto share = static_cast<unsigned>(5 + n % 36);
            while (bytes.size() < length) {
                bytes += random() % 100 < share ? static_cast<char>(0x80 + random() % 128)
                                                : ascii[random() % ascii.size()];
            }
        }
        if (IsPlainAscii({reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()})) {
            continue;
        }
        samples.push_back({"soup", length, bytes, std::nullopt, false});
    }
}

// Half a window of UTF-8 and half of an 8-bit encoding, put together, of each length:
// its UTF-8 must stay and the rest be read in the 8-bit encoding.
void Mix(const std::u32string& text, std::size_t length, std::size_t step,
         std::vector<Sample>& samples) {
    for (const Encoding encoding : {Encoding::W, Encoding::I, Encoding::L, Encoding::M}) {
        for (std::size_t start = 0; start + 2 * length < text.size(); start += step) {
            const std::u32string first = text.substr(start, length / 2);
            const std::u32string second = text.substr(start + length, length / 2);
            const std::optional<std::string> head = Encode(first, Encoding::U);
            const std::optional<std::string> tail = Encode(second, encoding);
            if (!head || !tail || head->size() == first.size() || tail->empty() ||
                IsPlainAscii({reinterpret_cast<const std::uint8_t*>(tail->data()), tail->size()})) {
                continue; // one half holds no letter beyond ASCII
            }
            samples.push_back({"mixed", length, *head + *tail, encoding, true, first + second});
        }
    }
}

std::span<const std::uint8_t> Bytes(const std::string& bytes) {
    return {reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()};
}

// Right: a sample with an encoding read into its text; soup refused.
bool Right(const Sample& sample, std::optional<Encoding> choice) {
    if (sample.mixedText) {
        return false; // read in one encoding, one of its halves is wrong
    }
    if (!sample.truth) {
        return !choice;
    }
    return choice && Read(sample.bytes, *choice) == Read(sample.bytes, *sample.truth);
}

// Right for detection's judgement: a mixed text read as mixed keeps its UTF-8 and reads
// the rest in the 8-bit encoding.
bool RightJudged(const Sample& sample, const Judgement& judgement) {
    if (!judgement.mixedWith) {
        return Right(sample, judgement.choice);
    }
    if (!sample.truth) {
        return false;
    }
    std::u32string text;
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(sample.bytes.data());
    for (std::size_t i = 0; i < sample.bytes.size();) {
        const Utf8Sequence sequence = ReadUtf8Sequence(bytes + i, sample.bytes.size() - i);
        if (sequence.kind == Utf8Sequence::Kind::Valid &&
            (sequence.length == 1 || KeptAsUtf8(bytes + i, sequence.length))) {
            text += DecodeUtf8(sample.bytes.substr(i, sequence.length));
            i += sequence.length;
        } else {
            text += static_cast<char32_t>(
                CharacterOf(*Describe(*judgement.mixedWith).codePage, bytes[i]));
            ++i;
        }
    }
    return text == (sample.mixedText ? *sample.mixedText : Read(sample.bytes, *sample.truth));
}

// What an outside tool answers for each sample: one run per thousand of them (a
// shell's command is at most 128 KiB long), each line "NAME: ENCODING".
std::vector<std::optional<Encoding>> AskTool(const std::vector<Sample>& samples,
                                             const std::string& command,
                                             const std::map<std::string, Encoding>& names,
                                             const std::string& language = "") {
    const fs::path folder =
        fs::temp_directory_path() / ("detection-bench-" + std::to_string(getpid()));
    fs::create_directories(folder);
    std::vector<std::optional<Encoding>> choices(samples.size());
    std::vector<std::size_t> asked;
    for (std::size_t i = 0; i < samples.size(); ++i) {
        if (language.empty() || samples[i].language == language) {
            asked.push_back(i);
        }
    }
    constexpr std::size_t kBatch = 1000;
    for (std::size_t first = 0; first < asked.size(); first += kBatch) {
        // Two names at least: the tools then start each line with the file's name.
        std::string line = command + " /dev/null";
        for (std::size_t k = first; k < std::min(asked.size(), first + kBatch); ++k) {
            const fs::path file = folder / std::to_string(asked[k]);
            std::ofstream(file, std::ios::binary) << samples[asked[k]].bytes;
            line += ' ';
            line += file.string();
        }
        FILE* output = popen((line + " 2>/dev/null").c_str(), "r");
        if (output == nullptr) {
            continue;
        }
        char text[512];
        while (std::fgets(text, sizeof text, output) != nullptr) {
            const std::string answer(text);
            const std::size_t colon = answer.find(": ");
            if (colon == std::string::npos || answer.compare(0, colon, "/dev/null") == 0) {
                continue;
            }
            const std::size_t index = std::stoul(fs::path(answer.substr(0, colon)).filename());
            std::string name = answer.substr(colon + 2);
            name.erase(name.find_last_not_of("\r\n") + 1);
            name = name.substr(0, name.find('/'));
            if (const auto found = names.find(name); found != names.end()) {
                choices[index] = found->second;
            }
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

// What the choice rests on, for tuning: the sample, then for each 8-bit encoding
// whether it reads the sample right and its reading's scores.
void WriteFeatures(std::ofstream& out, const Sample& sample) {
    const auto bytes = Bytes(sample.bytes);
    const Judgement judgement = JudgeEncoding(CountTypicalBytes(bytes), bytes, sample.textGoesOn);
    out << sample.language << ' ' << sample.length << ' '
        << (sample.truth ? Describe(*sample.truth).letter : "-") << ' '
        << (judgement.choice ? Describe(*judgement.choice).letter : "-") << ' '
        << judgement.confidence << ' '
        << (CountedEncoding(CountTypicalBytes(bytes), bytes) == Encoding::U);
    for (const EncodingInfo& info : DetectedEncodings()) {
        if (!IsEightBit(info)) {
            continue;
        }
        const Reading reading = ReadIn(bytes, info.encoding);
        out << ' ' << Right(sample, info.encoding) << ' ' << reading.againstNoise << ' '
            << reading.highScore << ' ' << reading.highPairs << ' ' << reading.language;
    }
    out << '\n';
}

} // namespace

int main(int argc, char** argv) {
    std::map<std::string, std::u32string> texts; // by language
    std::string features;
    for (int i = 1; i < argc; ++i) {
        const std::string argument = argv[i];
        if (argument == "--features" && i + 1 < argc) {
            features = argv[++i];
            continue;
        }
        const std::size_t equals = argument.find('=');
        texts[argument.substr(0, equals)] +=
            DecodeUtf8(ReadFile(argument.substr(equals + 1))) + U"\n";
    }
    std::vector<Sample> samples;
    for (const auto& [language, text] : texts) {
        Cut(language, text, 40, 5, samples);
        Cut(language, text, 200, 11, samples);
        Cut(language, text, 500, 23, samples);
        if (language == "czech" || language == "slovak") {
            Mix(text, 200, 97, samples);
            Mix(text, 500, 211, samples);
        }
    }
    for (const std::size_t length : {40, 200, 500}) {
        Soup(length, 400, samples);
    }
    const std::map<std::string, Encoding> uchardetNames = {
        {"WINDOWS-1250", Encoding::W},      {"ISO-8859-2", Encoding::I}, {"IBM852", Encoding::L},
        {"MAC-CENTRALEUROPE", Encoding::M}, {"UTF-8", Encoding::U},      {"ASCII", Encoding::U}};
    const std::vector<std::optional<Encoding>> uchardet =
        AskTool(samples, "uchardet", uchardetNames);
    const std::map<std::string, Encoding> encaNames = {
        {"ISO-8859-2", Encoding::I}, {"CP1250", Encoding::W},   {"IBM852", Encoding::L},
        {"KEYBCS2", Encoding::K},    {"macce", Encoding::M},    {"KOI-8_CS_2", Encoding::K8},
        {"UTF-8", Encoding::U},      {"KOI8-CS2", Encoding::K8}};
    std::vector<std::optional<Encoding>> enca(samples.size());
    for (const std::string language :
         {"czech", "slovak", "polish", "hungarian", "slovene", "croatian"}) {
        const auto answers = AskTool(samples, "enca -L " + language + " -e", encaNames, language);
        for (std::size_t i = 0; i < samples.size(); ++i) {
            if (samples[i].language == language) {
                enca[i] = answers[i];
            }
        }
    }

    std::ofstream featureFile;
    if (!features.empty()) {
        featureFile.open(features);
    }
    struct Tally {
        double chosen = 0, right = 0, refused = 0, wrong = 0, uchardet = 0, enca = 0, all = 0;
    };
    std::map<std::pair<std::string, std::size_t>, Tally> tallies;
    // Bands of certainty: answers given, right ones.
    const int bands[] = {0, 50, 70, 90, 95, 99, 100};
    std::array<std::array<double, 2>, std::size(bands)> calibration{};
    for (std::size_t i = 0; i < samples.size(); ++i) {
        const Sample& sample = samples[i];
        const auto bytes =
            Bytes(sample.bytes).first(std::min(sample.bytes.size(), kDetectionBytes));
        const Judgement judgement =
            JudgeEncoding(CountTypicalBytes(bytes), bytes, sample.textGoesOn);
        const bool answered = judgement.choice && judgement.confidence >= kDefaultMinConfidence;
        Tally& tally = tallies[{sample.language, sample.length}];
        const bool right = RightJudged(sample, judgement);
        tally.chosen += right;
        tally.right += answered && right;
        tally.refused += !answered;
        tally.wrong += answered && !right;
        tally.uchardet += Right(sample, uchardet[i]);
        tally.enca += Right(sample, enca[i]);
        tally.all += 1;
        if (judgement.choice) {
            std::size_t band = std::size(bands) - 1;
            while (judgement.confidence < bands[band]) {
                --band;
            }
            calibration[band][0] += 1;
            calibration[band][1] += right;
        }
        if (featureFile.is_open()) {
            WriteFeatures(featureFile, sample);
        }
    }
    std::printf(
        "%% of samples: the choice right (what --detect and the window choose); what A codes\n"
        "do (certainty %d %% or more): right text, refused, wrong text; uchardet and enca\n"
        "right (soup: refused)\n",
        kDefaultMinConfidence);
    std::printf("  %-10s %6s %7s | %7s %7s %7s | %9s %7s %8s\n", "", "bytes", "chosen", "right",
                "refused", "wrong", "uchardet", "enca", "samples");
    for (const auto& [key, tally] : tallies) {
        const bool knownToEnca = key.first != "german" && key.first != "romanian" &&
                                 key.first != "soup" && key.first != "mixed";
        char encaRight[16] = "-";
        if (knownToEnca) {
            std::snprintf(encaRight, sizeof encaRight, "%.1f", 100 * tally.enca / tally.all);
        }
        std::printf("  %-10s %6zu %7.1f | %7.1f %7.1f %7.1f | %9.1f %7s %8g\n", key.first.c_str(),
                    key.second, 100 * tally.chosen / tally.all, 100 * tally.right / tally.all,
                    100 * tally.refused / tally.all, 100 * tally.wrong / tally.all,
                    100 * tally.uchardet / tally.all, encaRight, tally.all);
    }
    std::printf("\nCalibration: answers by their certainty, and how many were right\n");
    std::printf("  %-10s %8s %8s\n", "jistota", "answers", "right");
    for (std::size_t band = 0; band < std::size(bands); ++band) {
        const std::string name =
            band + 1 < std::size(bands)
                ? std::to_string(bands[band]) + "-" + std::to_string(bands[band + 1] - 1)
                : std::to_string(bands[band]);
        std::printf("  %-10s %8g %7.1f%%\n", name.c_str(), calibration[band][0],
                    calibration[band][0] > 0 ? 100 * calibration[band][1] / calibration[band][0]
                                             : 0.0);
    }
}
