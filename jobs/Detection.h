#pragma once

#include "Plausibility.h"
#include "kernels/Encodings.h"
#include "kernels/LineEnds.h"
#include "tools/File.h"

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

// Telling the encoding of a text from its first 3000 bytes: the counts of the bytes
// typical of each encoding, which the status text shows, and the reading in which the
// bytes are the most plausible text of the languages written in these encodings, with
// how sure that is.
namespace morvex {

inline constexpr std::size_t kDetectionBytes = 3000;

// One count per encoding of DetectedEncodings(), in that order.
using DetectionCounts = std::array<int, kDetectedCount>;

DetectionCounts CountTypicalBytes(std::span<const std::uint8_t> bytes);

// "Autodetekce: kameník-0 latin 852-0 win 1250-6 iso 8859_2-0 KOI8-0 mac-0 utf8-0"
std::string DetectionStatusText(const DetectionCounts& counts);

// UTF-8 when the bytes hold a byte of 0x80 or more and are valid UTF-8, a sequence
// cut off at their end allowed only when the text goes on beyond them. Otherwise the
// first of the highest of the six single-byte counts, mended by the letters: when
// fewer of the bytes are letters of that encoding than of another of the six, the
// encoding with the most letters (the earlier on a tie). Nothing when the six counts
// are all 0.
std::optional<Encoding> CountedEncoding(const DetectionCounts& counts,
                                        std::span<const std::uint8_t> bytes,
                                        bool textGoesOn = false);

// What detection makes of a text: the encoding it is read in, if any, and how sure
// that is, in percent: of the answers given with a certainty of N or more, at least N %
// are right (bench/detection).
struct Judgement {
    std::optional<Encoding> choice;
    int confidence = 0;
    // UTF-8 put together with text of this 8-bit encoding: the bytes that are no UTF-8
    // read in it, with `confidence`.
    std::optional<Encoding> mixedWith{};
    // UTF-8 with this many bytes that are no UTF-8, read as no text of any encoding.
    std::size_t invalidUtf8 = 0;
};

// How many valid UTF-8 sequences of letters or punctuation of the languages read make
// a text UTF-8 even beside bytes that are no UTF-8, where they are most of its
// sequences of more than one byte: an 8-bit text makes sequences by chance, but seldom
// of letters (Windows 1250's "ÚŠ" is Arabic).
inline constexpr std::size_t kUtf8SequencesForSure = 3;

// True for a valid UTF-8 sequence of `length` bytes that a text put together from
// UTF-8 and 8-bit text keeps as UTF-8: one of three or four bytes, which 8-bit text
// seldom makes by chance, or of two that is a letter or punctuation of the languages
// read. Two bytes of an 8-bit text often make another (Mac's "řá" is U+0787).
bool KeptAsUtf8(const std::uint8_t* sequence, std::size_t length);

// The certainty below which the `A` codes refuse to convert.
inline constexpr int kDefaultMinConfidence = 90;

// UTF-8 with certainty 100 when the bytes hold a byte above 0x7F and are valid UTF-8;
// otherwise the 8-bit encoding in which they read as the most plausible text of
// Czech, Slovak or one of the other languages written in these encodings, unless in
// none of them they read as plausible text. Only `candidates` are chosen among.
Judgement JudgeEncoding(const DetectionCounts& counts, std::span<const std::uint8_t> bytes,
                        bool textGoesOn = false, EncodingSet candidates = kAnyEncoding);

// JudgeEncoding's choice.
std::optional<Encoding> ChooseEncoding(const DetectionCounts& counts,
                                       std::span<const std::uint8_t> bytes,
                                       bool textGoesOn = false);

// A text in any of these encodings never holds a NUL byte: one among the first
// kBinaryCheckBytes of a file makes it binary (a program, an image, an archive), and
// it is not converted.
inline constexpr std::size_t kBinaryCheckBytes = std::size_t{32} * 1024;
bool HoldsBinary(std::span<const std::uint8_t> bytes);
inline constexpr std::string_view kBinaryFileMessage = "binární soubor, nepřeveden";
// True when the start of a file holds a NUL byte, or when libmagic recognises it as
// a binary format: a PDF, an image, a compressed file may hold none. Throws
// FileTypeError when libmagic fails.
bool StartsBinary(std::span<const std::uint8_t> bytes);
// StartsBinary for the first kBinaryCheckBytes of the regular file open as `file`.
// Reads at an offset: what the file reads next stays. Throws FileError.
bool LooksBinary(const File& file);
// StartsBinary for the next kBinaryCheckBytes that `input` reads, which it reads
// again: a stream (standard input) too. Throws FileError.
bool LooksBinaryAhead(File& input);

// True when no byte is above 0x7F: plain ASCII, the same text in every encoding here.
bool IsPlainAscii(std::span<const std::uint8_t> bytes);
// True when the whole regular file open as `file` is plain ASCII. Reads at offsets:
// what the file reads next stays. Throws FileError.
bool HoldsOnlyAscii(const File& file);

// True when the regular file open as `file` holds a line end that is not `to` (a CR
// on its own counts as one line end): --eol would change it. Reads at offsets: what
// the file reads next stays. Throws FileError.
bool HoldsOtherLineEnds(const File& file, LineEnd to);

// The kinds of line end a text holds.
enum class LineEnds { None, Lf, CrLf, Cr, Mixed };
// A CR LF cut by the end of `bytes` counts as CR LF.
LineEnds FindLineEnds(std::span<const std::uint8_t> bytes);

struct Detection {
    bool opened = false;     // false: the file could not be read, nothing else is set
    bool binary = false;     // a NUL byte at the start: no encoding is chosen
    bool asciiStart = false; // no byte above 0x7F among the bytes examined
    DetectionCounts counts{};
    std::optional<Encoding> choice;
    int confidence = 0;                  // with a choice: how sure it is, in percent (Confidence)
    std::optional<Encoding> mixedWith{}; // UTF-8 beside text of this encoding (Judgement)
    std::size_t invalidUtf8 = 0;         // UTF-8 with this many bytes that are no UTF-8
    LineEnds lineEnds = LineEnds::None;  // among the bytes examined
    std::string status;
};

// Examines the start of an open file or stream and puts the bytes back, so that a
// conversion reads them after all; only `candidates` are chosen among. A NUL byte
// among them makes it binary. Throws FileError when the read fails.
Detection DetectStart(File& file, EncodingSet candidates = kAnyEncoding);

// DetectStart, and where the first kDetectionBytes are plain ASCII, the choice judged
// from the first byte above 0x7F on: the first kDetectionBytes from there, read on
// through a regular file, and up to kStreamLookAhead ahead in a stream (all put back).
// Where that choice is in doubt (no choice, or a certainty below 100) and the text goes
// on, the choice judged over its first kDoubtBytes from the same place. The status text
// stays that of the first kDetectionBytes. Throws FileError.
inline constexpr std::size_t kStreamLookAhead = std::size_t{1} << 20;
inline constexpr std::size_t kDoubtBytes = std::size_t{64} << 10;
Detection DetectText(File& file, EncodingSet candidates = kAnyEncoding);
// The same for a regular file whose first bytes, `start`, were read already: all of it
// when `wholeFile`, else at least kDetectionBytes + 1. The file is read only where the
// text's first byte above 0x7F lies beyond them.
Detection DetectText(const File& file, std::span<const std::uint8_t> start, bool wholeFile,
                     EncodingSet candidates = kAnyEncoding);

// Examines the start of a file (its first kBinaryCheckBytes for a NUL byte). A file
// that cannot be opened (or is no regular file) gives `opened` false; a read that
// fails after it opened throws FileError.
Detection DetectFileEncoding(const std::string& fileName);

// Detection for the dBASE table open as `file`: over the text of its character
// fields, not its header and numbers; where that finds nothing, the encoding its
// language driver byte names, if one of ours (DbaseDriverEncoding). Throws FileError.
Detection DetectDbaseTable(const File& file, EncodingSet candidates = kAnyEncoding);

// The warnings the window shows when detection cannot open the file or finds nothing.
std::string CannotOpenForDetectionMessage(std::string_view fileName);
inline constexpr std::string_view kNoEncodingFoundMessage =
    "Autodetekcí nebyla nalezena správná kódová stránka (CP jako Code Page)!\r"
    "Vypněte autodetekci a vyberte správnou CP ručně!";

} // namespace morvex
