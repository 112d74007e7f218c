#include "Detection.h"

#include "Dbase.h"
#include "LetterSymbols.h"
#include "Plausibility.h"
#include "kernels/Utf8Sequence.h"
#include "tools/File.h"
#include "tools/FileFormats.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <sys/stat.h>
#include <vector>

namespace morvex {

namespace {

constexpr std::uint8_t kNoEncoding = 0xFF;

// Which counter a byte adds to, by its encoding's position in DetectedEncodings().
constexpr std::array<std::uint8_t, 256> MakeTypicalByteTable() {
    std::array<std::uint8_t, 256> table{};
    for (std::uint8_t& entry : table) {
        entry = kNoEncoding;
    }
    for (std::uint8_t index = 0; index < kDetectedCount; ++index) {
        for (char byte : DetectedEncodings()[index].detectionBytes) {
            table[static_cast<std::uint8_t>(byte)] = index;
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
    std::string text;
    for (std::size_t i = 0; i < counts.size(); ++i) {
        text += DetectedEncodings()[i].detectionLabel;
        text += std::to_string(counts[i]);
    }
    return text;
}

namespace {

// How the bytes hold together as UTF-8: the sequences of more than one byte that are
// valid, and the bytes that start or break none. A sequence cut off at the very end
// counts as valid when `cutOffAllowed`, as invalid otherwise.
struct Utf8Parts {
    std::size_t sequences = 0;
    std::size_t letters = 0; // of those, letters and punctuation of the languages read
    std::size_t invalid = 0;
};

Utf8Parts CountUtf8Parts(std::span<const std::uint8_t> bytes, bool cutOffAllowed) {
    Utf8Parts parts;
    for (std::size_t i = 0; i < bytes.size();) {
        const Utf8Sequence sequence = ReadUtf8Sequence(&bytes[i], bytes.size() - i);
        switch (sequence.kind) {
        case Utf8Sequence::Kind::Valid:
            if (sequence.length > 1) {
                ++parts.sequences;
                parts.letters +=
                    LetterSymbol(Utf8Character(&bytes[i], sequence.length)) != kForeignSymbol ? 1
                                                                                              : 0;
            }
            break;
        case Utf8Sequence::Kind::Invalid:
            ++parts.invalid;
            break;
        case Utf8Sequence::Kind::CutOff:
            (cutOffAllowed ? parts.sequences : parts.invalid) += 1;
            break;
        }
        i += sequence.kind == Utf8Sequence::Kind::CutOff && !cutOffAllowed ? 1 : sequence.length;
    }
    return parts;
}

// True when `bytes` is valid UTF-8, a sequence cut off at the very end allowed when
// `cutOffAllowed`.
bool IsValidUtf8(std::span<const std::uint8_t> bytes, bool cutOffAllowed) {
    return CountUtf8Parts(bytes, cutOffAllowed).invalid == 0;
}

// For each byte, which of the detected 8-bit encodings have it among their 40 letters:
// bit i for the encoding at position i of DetectedEncodings().
constexpr std::array<std::uint8_t, 256> MakeLetterTable() {
    std::array<std::uint8_t, 256> table{};
    for (std::size_t i = 0; i < kDetectedCount; ++i) {
        if (DetectedEncodings()[i].encoding == Encoding::U) {
            continue; // no letter table
        }
        for (std::uint8_t byte : *DetectedEncodings()[i].table) {
            table[byte] = static_cast<std::uint8_t>(table[byte] | 1u << i);
        }
    }
    return table;
}

constexpr std::array<std::uint8_t, 256> kLetterOf = MakeLetterTable();

} // namespace

std::optional<Encoding> CountedEncoding(const DetectionCounts& counts,
                                        std::span<const std::uint8_t> bytes, bool textGoesOn) {
    bool allAscii = true;
    for (std::uint8_t byte : bytes) {
        allAscii = allAscii && byte < 0x80;
    }
    if (!allAscii && IsValidUtf8(bytes, textGoesOn)) {
        return Encoding::U;
    }
    std::array<int, kDetectedCount> letters{};
    for (std::uint8_t byte : bytes) {
        for (std::uint8_t set = kLetterOf[byte]; set != 0; set &= set - 1) {
            ++letters[static_cast<std::size_t>(__builtin_ctz(set))];
        }
    }
    std::optional<std::size_t> choice; // by the typical bytes
    std::optional<std::size_t> mostLetters;
    for (std::size_t i = 0; i < counts.size(); ++i) {
        if (DetectedEncodings()[i].encoding == Encoding::U) {
            continue;
        }
        if (counts[i] > 0 && (!choice || counts[i] > counts[*choice])) {
            choice = i;
        }
        if (!mostLetters || letters[i] > letters[*mostLetters]) {
            mostLetters = i;
        }
    }
    if (!choice) {
        return std::nullopt;
    }
    // A text in which another encoding finds more of its letters is that encoding's:
    // the typical bytes alone miss Mac, and read much of Latin II as Kamenický.
    if (letters[*choice] < letters[*mostLetters]) {
        choice = mostLetters;
    }
    return DetectedEncodings()[*choice].encoding;
}

bool KeptAsUtf8(const std::uint8_t* sequence, std::size_t length) {
    return length > 2 ||
           (length == 2 && LetterSymbol(Utf8Character(sequence, length)) != kForeignSymbol);
}

namespace {

// The bytes with every UTF-8 sequence kept as such (KeptAsUtf8) put as a space: the
// rest, as an 8-bit encoding reads it.
std::vector<std::uint8_t> BytesNotUtf8(std::span<const std::uint8_t> bytes, bool cutOffAllowed) {
    std::vector<std::uint8_t> rest;
    rest.reserve(bytes.size());
    for (std::size_t i = 0; i < bytes.size();) {
        const Utf8Sequence sequence = ReadUtf8Sequence(&bytes[i], bytes.size() - i);
        const bool utf8 = sequence.kind == Utf8Sequence::Kind::Valid ||
                          (sequence.kind == Utf8Sequence::Kind::CutOff && cutOffAllowed);
        if (utf8 && KeptAsUtf8(&bytes[i], sequence.length)) {
            rest.push_back(' ');
            i += sequence.length;
        } else {
            rest.push_back(bytes[i]);
            ++i;
        }
    }
    return rest;
}

} // namespace

Judgement JudgeEncoding(const DetectionCounts& counts, std::span<const std::uint8_t> bytes,
                        bool textGoesOn, EncodingSet candidates) {
    if (IsPlainAscii(bytes)) {
        return {};
    }
    const bool utf8Allowed = (candidates & EncodingBit(Encoding::U)) != 0;
    const Utf8Parts parts = CountUtf8Parts(bytes, textGoesOn);
    if (parts.invalid == 0) {
        return utf8Allowed ? Judgement{Encoding::U, 100} : Judgement{};
    }
    // UTF-8 sequences in numbers that no 8-bit text makes by chance, beside bytes that
    // are no UTF-8: a few stray bytes in a UTF-8 text, or text of an 8-bit encoding put
    // together with UTF-8. Which, the 8-bit reading of those bytes tells.
    if (utf8Allowed && parts.letters >= kUtf8SequencesForSure &&
        2 * parts.letters > parts.sequences) {
        Judgement judgement{Encoding::U, 100};
        const std::vector<std::uint8_t> rest = BytesNotUtf8(bytes, textGoesOn);
        const Judgement restJudged = JudgeEncoding(CountTypicalBytes(rest), rest, false,
                                                   candidates & ~EncodingBit(Encoding::U));
        if (restJudged.choice) {
            judgement.mixedWith = restJudged.choice;
            judgement.confidence = restJudged.confidence;
        } else {
            // Bytes that read as nothing: stray ones in a UTF-8 text, which is in doubt
            // where they are many.
            judgement.invalidUtf8 = parts.invalid;
            if (2 * parts.invalid > parts.letters) {
                judgement.confidence =
                    static_cast<int>(100 * parts.letters / (parts.sequences + parts.invalid));
            }
        }
        return judgement;
    }
    // The readings compare by what the encoding changes: the pairs with a character of
    // a high byte.
    const Readings readings = ReadInEach(bytes, candidates);
    std::optional<std::size_t> best; // in detection's order
    for (std::size_t i = 0; i < kDetectedCount; ++i) {
        const std::optional<Reading>& reading =
            readings[static_cast<std::size_t>(DetectedEncodings()[i].encoding)];
        if (!reading) {
            continue;
        }
        const std::optional<Reading>& leader =
            best ? readings[static_cast<std::size_t>(DetectedEncodings()[*best].encoding)]
                 : std::nullopt;
        // Of two readings alike plausible, the one with more typical bytes.
        if (!leader || reading->highScore > leader->highScore ||
            (reading->highScore == leader->highScore && counts[i] > counts[*best])) {
            best = i;
        }
    }
    if (!best) {
        return {};
    }
    const Encoding encoding = DetectedEncodings()[*best].encoding;
    const int confidence = Confidence(bytes, readings, encoding);
    if (confidence == 0) {
        return {}; // less plausible than noise in every encoding
    }
    return {encoding, confidence};
}

std::optional<Encoding> ChooseEncoding(const DetectionCounts& counts,
                                       std::span<const std::uint8_t> bytes, bool textGoesOn) {
    return JudgeEncoding(counts, bytes, textGoesOn).choice;
}

bool HoldsBinary(std::span<const std::uint8_t> bytes) {
    // memchr, not std::find: glibc's looks at a vector of bytes a step.
    return !bytes.empty() && std::memchr(bytes.data(), 0, bytes.size()) != nullptr;
}

bool StartsBinary(std::span<const std::uint8_t> bytes) {
    return HoldsBinary(bytes) ||
           (MayBeBinaryFormat(bytes) && IsBinaryFormat(RecognisedType(bytes)));
}

namespace {

bool StartsBinaryNaming(const File& file, std::span<const std::uint8_t> start) {
    try {
        return StartsBinary(start);
    } catch (const FileTypeError& error) {
        throw FileError(file.Name(), error.what());
    }
}

} // namespace

bool LooksBinary(const File& file) {
    // Not cleared first: only the bytes read are looked at.
    const auto buffer = std::make_unique_for_overwrite<std::uint8_t[]>(kBinaryCheckBytes);
    return StartsBinaryNaming(file,
                              {buffer.get(), file.ReadAt(buffer.get(), kBinaryCheckBytes, 0)});
}

bool LooksBinaryAhead(File& input) {
    const auto buffer = std::make_unique_for_overwrite<std::uint8_t[]>(kBinaryCheckBytes);
    const std::size_t n = input.Read(buffer.get(), kBinaryCheckBytes);
    input.Unread(buffer.get(), n);
    return StartsBinaryNaming(input, {buffer.get(), n});
}

bool IsPlainAscii(std::span<const std::uint8_t> bytes) {
    std::uint8_t all = 0;
    for (const std::uint8_t byte : bytes) { // vectorized: no branch in the loop
        all |= byte;
    }
    return all < 0x80;
}

namespace {

// The offset of the first byte above 0x7F of the regular file open as `file`, from
// `from` on; none when there is none.
std::optional<std::int64_t> FirstHighByte(const File& file, std::int64_t from) {
    constexpr std::size_t kPiece = std::size_t{256} * 1024;
    const auto buffer = std::make_unique_for_overwrite<std::uint8_t[]>(kPiece);
    while (const std::size_t n = file.ReadAt(buffer.get(), kPiece, from)) {
        const std::uint8_t* const begin = buffer.get();
        if (!IsPlainAscii({begin, n})) {
            return from +
                   (std::find_if(begin, begin + n, [](std::uint8_t byte) { return byte >= 0x80; }) -
                    begin);
        }
        from += static_cast<std::int64_t>(n);
    }
    return std::nullopt;
}

} // namespace

bool HoldsOnlyAscii(const File& file) {
    return !FirstHighByte(file, 0);
}

bool HoldsOtherLineEnds(const File& file, LineEnd to) {
    // The kernel that would change them decides, piece by piece, and the first line
    // end it changes ends the search.
    constexpr std::size_t kPiece = std::size_t{64} * 1024;
    const auto buffer = std::make_unique_for_overwrite<std::uint8_t[]>(3 * kPiece);
    std::uint8_t* const converted = buffer.get() + kPiece;
    LineEndsTo converter(to);
    std::int64_t offset = 0;
    while (const std::size_t n = file.ReadAt(buffer.get(), kPiece, offset)) {
        converter.Convert(buffer.get(), n, converted);
        if (converter.Changed()) {
            return true;
        }
        offset += static_cast<std::int64_t>(n);
    }
    converter.Finish();
    return converter.Changed();
}

LineEnds FindLineEnds(std::span<const std::uint8_t> bytes) {
    bool lf = false;
    bool crlf = false;
    bool cr = false;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        if (bytes[i] == '\n') {
            lf = true;
        } else if (bytes[i] == '\r') {
            if (i + 1 == bytes.size() || bytes[i + 1] == '\n') {
                crlf = true;
                ++i;
            } else {
                cr = true;
            }
        }
    }
    const int kinds = int{lf} + int{crlf} + int{cr};
    if (kinds > 1) {
        return LineEnds::Mixed;
    }
    return lf ? LineEnds::Lf : crlf ? LineEnds::CrLf : cr ? LineEnds::Cr : LineEnds::None;
}

namespace {

void Take(Detection& detection, const Judgement& judgement) {
    detection.choice = judgement.choice;
    detection.confidence = judgement.confidence;
    detection.mixedWith = judgement.mixedWith;
    detection.invalidUtf8 = judgement.invalidUtf8;
}

// Detection over `start`, the first kDetectionBytes of a text and one byte more when
// it goes on.
Detection DetectIn(std::span<const std::uint8_t> start, EncodingSet candidates) {
    const std::size_t n = start.size();
    const std::span<const std::uint8_t> bytes = start.first(std::min(n, kDetectionBytes));
    Detection detection;
    detection.opened = true;
    detection.counts = CountTypicalBytes(bytes);
    detection.binary = HoldsBinary(start);
    detection.asciiStart = IsPlainAscii(bytes);
    if (!detection.binary) {
        detection.lineEnds = FindLineEnds(bytes);
        Take(detection, JudgeEncoding(detection.counts, bytes, n > kDetectionBytes, candidates));
    }
    detection.status = DetectionStatusText(detection.counts);
    return detection;
}

} // namespace

Detection DetectStart(File& file, EncodingSet candidates) {
    // One byte more tells whether the text goes on beyond the bytes examined.
    std::array<std::uint8_t, kDetectionBytes + 1> buffer{};
    const std::size_t n = file.Read(buffer.data(), buffer.size());
    file.Unread(buffer.data(), n);
    return DetectIn({buffer.data(), n}, candidates);
}

namespace {

// A stream's next bytes up to its first byte above 0x7F, read at most kStreamLookAhead
// ahead, and `size` bytes from there, all put back; the part from that byte on (empty
// when there is none within reach).
std::vector<std::uint8_t> TextPastAsciiHead(File& stream, std::size_t size) {
    std::vector<std::uint8_t> ahead;
    constexpr std::size_t kPiece = std::size_t{64} * 1024;
    std::size_t high = 0;
    bool found = false;
    while (found ? ahead.size() < high + size : ahead.size() < kStreamLookAhead) {
        const std::size_t start = ahead.size();
        ahead.resize(start + kPiece);
        const std::size_t n = stream.Read(ahead.data() + start, kPiece);
        ahead.resize(start + n);
        if (!found) {
            const auto first = std::find_if(ahead.begin() + static_cast<std::ptrdiff_t>(start),
                                            ahead.end(), [](std::uint8_t b) { return b >= 0x80; });
            found = first != ahead.end();
            high = static_cast<std::size_t>(first - ahead.begin());
        }
        if (n < kPiece) {
            break;
        }
    }
    stream.Unread(ahead.data(), ahead.size());
    if (!found) {
        return {};
    }
    return {ahead.begin() + static_cast<std::ptrdiff_t>(high),
            ahead.begin() + static_cast<std::ptrdiff_t>(std::min(ahead.size(), high + size))};
}

// `size` bytes of a regular file from `offset` on.
std::vector<std::uint8_t> ReadPart(const File& file, std::int64_t offset, std::size_t size) {
    std::vector<std::uint8_t> part(size);
    part.resize(file.ReadAt(part.data(), size, offset));
    return part;
}

// The text that detection judges, its first `size` bytes or fewer where it ends: from
// its start, or where its first kDetectionBytes are plain ASCII, from its first byte
// above 0x7F on (none when there is no such byte).
using TextWindow = std::function<std::vector<std::uint8_t>(std::size_t size)>;

// The choice judged from the first `limit` bytes of `text`, which holds one byte more
// when it goes on; the status text stays.
void JudgeWindow(Detection& detection, std::span<const std::uint8_t> text, std::size_t limit,
                 EncodingSet candidates) {
    const std::span<const std::uint8_t> bytes = text.first(std::min(text.size(), limit));
    Take(detection,
         JudgeEncoding(CountTypicalBytes(bytes), bytes, text.size() > limit, candidates));
}

// Past the start that DetectStart judged: the letters may come late (a database dump's
// schema, a long header), so a start of plain ASCII is judged again from the first byte
// above 0x7F on; and a judgement in doubt where the text goes on (a web page's title
// before its scripts) is made again over kDoubtBytes of it, with the more letters there.
void JudgeText(Detection& detection, const TextWindow& text, EncodingSet candidates) {
    if (detection.binary) {
        return;
    }
    if (detection.asciiStart) {
        const std::vector<std::uint8_t> first = text(kDetectionBytes + 1);
        if (first.empty()) {
            return; // plain ASCII to the end, or as far as a stream is read ahead
        }
        JudgeWindow(detection, first, kDetectionBytes, candidates);
        if (first.size() <= kDetectionBytes) {
            return;
        }
    }
    if (!detection.choice || detection.confidence < 100) {
        const std::vector<std::uint8_t> wider = text(kDoubtBytes + 1);
        if (wider.size() > kDetectionBytes) {
            JudgeWindow(detection, wider, kDoubtBytes, candidates);
        }
    }
}

} // namespace

Detection DetectText(File& file, EncodingSet candidates) {
    Detection detection = DetectStart(file, candidates);
    const bool regular = S_ISREG(file.Status().st_mode);
    std::optional<std::int64_t> from; // in a regular file
    JudgeText(
        detection,
        [&](std::size_t size) -> std::vector<std::uint8_t> {
            if (!regular) {
                if (detection.asciiStart) {
                    return TextPastAsciiHead(file, size);
                }
                std::vector<std::uint8_t> ahead(size);
                ahead.resize(file.Read(ahead.data(), size));
                file.Unread(ahead.data(), ahead.size());
                return ahead;
            }
            if (!from) {
                from = detection.asciiStart ? FirstHighByte(file, kDetectionBytes)
                                            : std::optional<std::int64_t>{0};
            }
            return from ? ReadPart(file, *from, size) : std::vector<std::uint8_t>{};
        },
        candidates);
    return detection;
}

Detection DetectText(const File& file, std::span<const std::uint8_t> start, bool wholeFile,
                     EncodingSet candidates) {
    Detection detection =
        DetectIn(start.first(std::min(start.size(), kDetectionBytes + 1)), candidates);
    std::optional<std::int64_t> from;
    if (!detection.asciiStart) {
        from = 0;
    } else if (const auto high = std::find_if(start.begin(), start.end(),
                                              [](std::uint8_t b) { return b >= 0x80; });
               high != start.end()) {
        from = high - start.begin();
    } else if (!wholeFile) {
        from = FirstHighByte(file, static_cast<std::int64_t>(start.size()));
    }
    JudgeText(
        detection,
        [&](std::size_t size) -> std::vector<std::uint8_t> {
            if (!from) {
                return {};
            }
            const auto at = static_cast<std::size_t>(*from);
            if (at < start.size() && (wholeFile || start.size() - at >= size)) {
                const std::span<const std::uint8_t> part =
                    start.subspan(at, std::min(start.size() - at, size));
                return {part.begin(), part.end()};
            }
            return ReadPart(file, *from, size);
        },
        candidates);
    return detection;
}

Detection DetectDbaseTable(const File& file, EncodingSet candidates) {
    const std::vector<std::uint8_t> text = DbaseText(file, kDetectionBytes + 1);
    Detection detection = DetectIn(text, candidates);
    // Where the text tells nothing, the language driver byte may: plain ASCII reads the
    // same in all, and the byte names the encoding that the letters should be in.
    if (!detection.choice && !detection.binary) {
        if (const std::optional<Encoding> named = DbaseDriverEncoding(file);
            named && (candidates & EncodingBit(*named)) != 0) {
            detection.choice = named;
            detection.confidence = detection.asciiStart ? 100 : Confidence(text, *named);
        }
    }
    return detection;
}

Detection DetectFileEncoding(const std::string& fileName) {
    File file;
    try {
        file = File::OpenRead(fileName);
    } catch (const FileError&) {
        return {}; // could not be opened: `opened` is false
    }
    // A failure after the file opened is an I/O error like any other and goes up.
    Detection detection = DetectStart(file);
    if (!detection.binary && LooksBinary(file)) {
        detection.binary = true;
        detection.choice.reset();
    }
    file.Close();
    return detection;
}

std::string CannotOpenForDetectionMessage(std::string_view fileName) {
    return "Nemohu otevřít soubor \"" + std::string(fileName) +
           "\"!\rAuto detekce kódu neprovedena!";
}

} // namespace morvex
