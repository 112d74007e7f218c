#pragma once

#include "Stage.h"
#include "Unconverted.h"
#include "kernels/Ascii.h"
#include "kernels/ByteMap.h"
#include "kernels/LineEnds.h"
#include "kernels/Utf8Codec.h"

#include <memory>
#include <optional>

// The span kernels as stages of the streaming frame.
namespace morvex {

// Between two 8-bit encodings, or from one into ASCII: the letters change in place.
class ByteMapStage : public Stage {
public:
    ByteMapStage(const LetterTable& source, const LetterTable& target) : map_(source, target) {}
    std::size_t MostOutput(std::size_t n) const override { return n; }
    bool InPlace() const override { return true; }
    std::size_t Process(const std::uint8_t* in, std::size_t n, std::uint8_t* out) override;

private:
    ByteMap map_;
};

// The encoder of `source`: a copy of the one built for its encoding when the program
// first asks (a folder run makes a stage for every file), else built now.
Utf8Encoder PreparedEncoder(const CodePage& source);

class EncodeUtf8Stage : public Stage {
public:
    explicit EncodeUtf8Stage(const CodePage& source) : encoder_(PreparedEncoder(source)) {}
    std::size_t MostOutput(std::size_t n) const override {
        return Utf8Encoder::kMostBytesPerByte * n + 1;
    }
    std::size_t Process(const std::uint8_t* in, std::size_t n, std::uint8_t* out) override {
        return encoder_.Encode(in, n, out);
    }

private:
    Utf8Encoder encoder_;
};

// Thrown by a strict DecodeUtf8Stage at the first byte it cannot decode: `where`
// tells what it is and where it stands.
struct NotConvertible {
    Unconverted where;
};

class DecodeUtf8Stage : public Stage {
public:
    explicit DecodeUtf8Stage(const CodePage& target) : decoder_(target) {}
    // Into a target that has only the letters (ASCII without accents).
    explicit DecodeUtf8Stage(const LetterTable& letters) : decoder_(letters) {}

    // Throws NotConvertible, rather than keep it, at the first byte that does not
    // decode into the target.
    void MakeStrict() { strict_ = true; }

    std::size_t MostOutput(std::size_t n) const override { return n + 3; }
    std::size_t Process(const std::uint8_t* in, std::size_t n, std::uint8_t* out) override;
    std::size_t Finish(std::uint8_t* out) override;

    // What was kept so far, or nothing when every byte decoded.
    std::optional<Unconverted> Kept() const;

private:
    // Follows lines and columns through in[0, n) up to the first byte kept.
    void Follow(const std::uint8_t* in, std::size_t n);

    Utf8Decoder decoder_;
    bool strict_ = false;
    std::uint64_t offset_ = 0;  // of the next span in the stream
    std::uint64_t lines_ = 0;   // line ends before it
    std::uint64_t columns_ = 0; // characters from the last line end to it
    bool found_ = false;        // the first byte kept has its line and column
};

// Into plain ASCII, from an 8-bit encoding or from UTF-8.
class AsciiStage : public Stage {
public:
    // With `oneForOne` each byte becomes one byte, so the stage converts in place.
    explicit AsciiStage(const CodePage& page, bool oneForOne = false)
        : converter_(page, oneForOne), inPlace_(oneForOne) {}
    AsciiStage() = default;
    bool InPlace() const override { return inPlace_; }
    std::size_t MostOutput(std::size_t n) const override { return ToAscii::MostOutput(n); }
    std::size_t Process(const std::uint8_t* in, std::size_t n, std::uint8_t* out) override {
        return converter_.Convert(in, n, out);
    }
    std::size_t Finish(std::uint8_t* out) override { return converter_.Finish(out); }

private:
    ToAscii converter_;
    bool inPlace_ = false;
};

// Thrown by a CopyStage that only copies plain ASCII when it meets a byte above 0x7F.
struct NotPlainAscii {};

// No conversion: the bytes stay as they are. With `asciiOnly` a byte above 0x7F
// throws NotPlainAscii: a text believed plain ASCII held more after all.
class CopyStage : public Stage {
public:
    explicit CopyStage(bool asciiOnly) : asciiOnly_(asciiOnly) {}
    std::size_t MostOutput(std::size_t n) const override { return n; }
    bool InPlace() const override { return true; }
    std::size_t Process(const std::uint8_t* in, std::size_t n, std::uint8_t* out) override;

private:
    bool asciiOnly_;
};

// A text of UTF-8 and of an 8-bit encoding put together, into UTF-8: a valid UTF-8
// sequence that such a text keeps (KeptAsUtf8) stays as it is, every other byte is
// read in the 8-bit encoding. A sequence
// cut off by a span's end waits for the next span; cut off by the stream's end, its
// bytes are read in the 8-bit encoding.
class MixedIntoUtf8Stage : public Stage {
public:
    explicit MixedIntoUtf8Stage(const CodePage& rest) : rest_(rest) {}
    std::size_t MostOutput(std::size_t n) const override { return 4 * (n + kMostHeld); }
    std::size_t Process(const std::uint8_t* in, std::size_t n, std::uint8_t* out) override;
    std::size_t Finish(std::uint8_t* out) override;

private:
    static constexpr std::size_t kMostHeld = 4; // a sequence of four bytes
    // Converts `bytes`; with `more`, a sequence cut off by their end is held back.
    std::size_t Convert(const std::uint8_t* bytes, std::size_t n, bool more, std::uint8_t* out);

    const CodePage& rest_;
    std::uint8_t held_[kMostHeld]{};
    std::size_t heldCount_ = 0;
};

class LinuxToWinStage : public Stage {
public:
    std::size_t MostOutput(std::size_t n) const override { return 2 * n; }
    std::size_t Process(const std::uint8_t* in, std::size_t n, std::uint8_t* out) override {
        const std::size_t written = LinuxToWin(in, n, out, before_);
        if (n > 0) {
            before_ = in[n - 1]; // a CR here makes an LF at the next span's start a CR LF
        }
        return written;
    }

private:
    std::uint8_t before_ = 0;
};

class WinToLinuxStage : public Stage {
public:
    std::size_t MostOutput(std::size_t n) const override { return n + 2; }
    std::size_t Process(const std::uint8_t* in, std::size_t n, std::uint8_t* out) override {
        return converter_.Convert(in, n, out);
    }
    std::size_t Finish(std::uint8_t* out) override { return converter_.Finish(out); }

private:
    WinToLinux converter_;
};

// Every line end into one kind (--eol): after the encoding's stages, whose line ends
// are the same bytes in every encoding here.
class LineEndStage : public Stage {
public:
    explicit LineEndStage(LineEnd to) : converter_(to), most_(to == LineEnd::CrLf ? 2 : 1) {}
    std::size_t MostOutput(std::size_t n) const override { return most_ * n; }
    std::size_t Process(const std::uint8_t* in, std::size_t n, std::uint8_t* out) override {
        return converter_.Convert(in, n, out);
    }
    std::size_t Finish(std::uint8_t* /*out*/) override {
        converter_.Finish();
        return 0;
    }
    // After the stream's end: some line end was changed.
    bool Changed() const { return converter_.Changed(); }

private:
    LineEndsTo converter_;
    std::size_t most_;
};

} // namespace morvex
