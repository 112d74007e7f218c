/*
 * Converts text between a one-byte code page and UTF-8, in both directions. The constructors build
 * the lookup tables once; Encode and Decode then let the vector step of the chosen path run as far
 * as it can, take a window it stops at with portable code, and finish the tail byte by byte. The
 * encoder keeps nothing between calls. The decoder carries a cut-off sequence and the running text
 * offset from span to span, so spans must come in text order, with Finish after the last.
 */
#include "Utf8Codec.h"

#include "ByteMask.h"
#include "ChainedRows.h"
#include "Characters.h"
#include "Utf8Sequence.h"

#include <algorithm>
#include <cstring>

namespace morvex {

using namespace bytemask;

Utf8Encoder::Utf8Encoder(const CodePage& source) {
    for (std::size_t b = 0; b < 256; ++b) {
        lengths_[b] = static_cast<std::uint8_t>(
            EncodeCharacter(CharacterOf(source, static_cast<std::uint8_t>(b)), forms_[b].data()));
    }
    for (std::size_t b = 0x80; b < 256; ++b) {
        vector_.firstBytes[b - 0x80] = forms_[b][0];
        // The AVX-512 step keeps a second output slot just where this entry is not 0, which works
        // because a real second byte is at least 0x80.
        vector_.secondBytes[b - 0x80] = lengths_[b] == 2 ? forms_[b][1] : 0;
        vector_.longForms[b - 0x80] = lengths_[b] == 3 ? 0xFF : 0;
    }
    // Two-byte forms with a lead from C2 to C5 packed into a byte; every other form
    // gets a value that none of those packs into.
    std::array<bool, 256> used{};
    std::array<std::uint8_t, 128> packed{};
    std::array<bool, 128> fast{};
    for (std::size_t b = 0x80; b < 256; ++b) {
        const std::uint8_t lead = forms_[b][0];
        if (lengths_[b] == 2 && lead >= 0xC2 && lead <= 0xC5) {
            // For C5 99 this gives 3 << 6 | 0x19 = 0xD9. Lead and second byte can both be read
            // back from it, so different forms never share a value.
            packed[b - 0x80] =
                static_cast<std::uint8_t>((lead - 0xC2) << 6 | (forms_[b][1] & 0x3F));
            fast[b - 0x80] = true;
            used[packed[b - 0x80]] = true;
        }
    }
    // The 128 upper bytes use at most 128 of the 256 values, so a free one is always found.
    vector_.marker =
        static_cast<std::uint8_t>(std::find(used.begin(), used.end(), false) - used.begin());
    for (std::size_t k = 0; k < packed.size(); ++k) {
        if (!fast[k]) {
            packed[k] = vector_.marker;
        }
    }
    ChainRows(packed.data(), vector_.packedRows);
}

std::uint8_t* Utf8Encoder::EncodeByte(std::uint8_t byte, std::uint8_t* out) const {
    // Four bytes are copied whatever the length, which avoids a branch; the next write covers the
    // surplus. The output therefore needs room for a few bytes beyond the text itself.
    std::memcpy(out, forms_[byte].data(), 4);
    return out + lengths_[byte];
}

std::uint8_t* Utf8Encoder::EncodeWindow(const std::uint8_t* window, std::uint8_t* out) const {
    std::size_t from = 0;
    for (std::uint64_t mask = High(window); mask != 0; mask &= mask - 1) {
        std::size_t k = LowestBit(mask);
        out = CopyShort(out, window + from, k - from);
        out = EncodeByte(window[k], out);
        from = k + 1;
    }
    return CopyShort(out, window + from, kWindow - from);
}

std::size_t Utf8Encoder::Encode(const std::uint8_t* in, std::size_t n, std::uint8_t* out) const {
    std::uint8_t* o = out;
    std::size_t i = 0;
    const auto step = StepsOf(path_).encodeUtf8;
    while (i + kWindow + kSlack <= n) {
        // The vector step goes as far as it can; a window it stops at takes the
        // portable code, and the step is tried again after it.
        if (step != nullptr) {
            // The step may return without moving; the portable window after it is what guarantees
            // progress.
            i = step(vector_, in, i, n, o);
            if (i + kWindow + kSlack > n) {
                break;
            }
        }
        o = EncodeWindow(in + i, o);
        i += kWindow;
    }
    for (; i < n; ++i) {
        o = EncodeByte(in[i], o);
    }
    return static_cast<std::size_t>(o - out);
}

Utf8Decoder::Utf8Decoder(const CodePage& target) {
    for (std::size_t b = 0x80; b < 256; ++b) {
        const std::uint32_t character = CharacterOf(target, static_cast<std::uint8_t>(b));
        if (character < 0x800) {
            // Takes characters from U+0080 up: U+0159 goes to 0x159 - 0x80 = 217. Entries left at
            // 0 mean that the target lacks the character.
            twoByte_[character - 0x80] = static_cast<std::uint8_t>(b);
        } else {
            threeByte_.emplace_back(static_cast<std::uint16_t>(character),
                                    static_cast<std::uint8_t>(b));
        }
    }
    // ThreeByteCharacter searches by halves and needs this order.
    std::sort(threeByte_.begin(), threeByte_.end());
    ChainTwoByteRows();
}

// Fills two-byte characters only, from letters whose UTF-8 form must be two bytes long. The
// three-byte list stays empty, so such characters are kept as lacking.
Utf8Decoder::Utf8Decoder(const LetterTable& letters) {
    for (std::size_t p = 0; p < kLetterCount; ++p) {
        const auto lead = static_cast<std::uint32_t>(static_cast<std::uint8_t>(LetterOrder[p][0]));
        const auto second =
            static_cast<std::uint32_t>(static_cast<std::uint8_t>(LetterOrder[p][1]));
        twoByte_[((lead & 0x1F) << 6 | (second & 0x3F)) - 0x80] = letters[p];
    }
    ChainTwoByteRows();
}

void Utf8Decoder::ChainTwoByteRows() {
    for (std::size_t lead = 0; lead < 4; ++lead) {
        ChainRows(twoByte_.data() + 64 * lead, twoByteRows_.data() + 64 * lead, 4);
    }
}

std::uint8_t Utf8Decoder::ThreeByteCharacter(std::uint32_t character) const {
    // Pairing the character with byte 0 finds its first entry, as the stored bytes are all 0x80 or
    // more.
    auto found = std::lower_bound(
        threeByte_.begin(), threeByte_.end(),
        std::pair<std::uint16_t, std::uint8_t>(static_cast<std::uint16_t>(character), 0));
    return found != threeByte_.end() && found->first == character ? found->second : 0;
}

// Returns the input bytes taken, or 0, with nothing written, when the sequence is cut off. It
// never writes more bytes than it takes. The offset is the place in the whole text, for the
// records of invalid and lacking characters.
std::size_t Utf8Decoder::DecodeAt(const std::uint8_t* p, std::size_t available, std::uint8_t*& out,
                                  std::uint64_t offset) {
    const std::uint8_t lead = p[0];
    // Most of a Czech or Slovak text: a letter of two bytes the target has.
    if (lead >= 0xC2 && lead <= 0xDF && available >= 2 && (p[1] & 0xC0) == 0x80) {
        if (const std::uint8_t byte = twoByte_[((lead & 0x1F) << 6 | (p[1] & 0x3F)) - 0x80]) {
            *out++ = byte;
            return 2;
        }
    }
    const Utf8Sequence sequence = ReadUtf8Sequence(p, available);
    if (sequence.kind == Utf8Sequence::Kind::CutOff) {
        return 0;
    }
    if (sequence.kind == Utf8Sequence::Kind::Invalid) {
        Keep(kept_.invalid, offset);
        *out++ = lead;
        // Only one byte is taken, so the bytes after it are judged afresh and a valid character
        // among them is not lost.
        return 1;
    }
    const std::size_t length = sequence.length;
    std::uint8_t byte = 0;
    if (length == 2) {
        byte = twoByte_[((lead & 0x1F) << 6 | (p[1] & 0x3F)) - 0x80];
    } else if (length == 3) {
        // E2 82 AC gives 0x2000 | 0x80 | 0x2C = 0x20AC. A four-byte sequence skips both lookups
        // and counts as lacking.
        byte = ThreeByteCharacter((lead & 0x0Fu) << 12 | (p[1] & 0x3Fu) << 6 | (p[2] & 0x3Fu));
    }
    if (byte != 0) {
        *out++ = byte;
        return length;
    }
    Keep(kept_.lacking, offset); // a character the target lacks: copied as it is
    std::memcpy(out, p, length);
    out += length;
    return length;
}

std::size_t Utf8Decoder::DecodeWindow(const std::uint8_t* window, std::uint8_t*& out,
                                      std::uint64_t offset) {
    std::size_t from = 0;
    // Every byte of 0x80 or more that no sequence before it took.
    for (std::uint64_t mask = InRange(window, 0x80, 0x80); mask != 0;) {
        const std::size_t k = LowestBit(mask);
        out = CopyShort(out, window + from, k - from);
        // Four bytes hold the longest sequence, so the loop counts on DecodeAt to move forward. A
        // sequence begun at the window's end may reach past it, and the returned place then does
        // too.
        from = k + DecodeAt(window + k, 4, out, offset + k);
        // Drops the bytes the sequence took. The test also avoids a shift by the full width of the
        // mask, which is undefined.
        mask = from < kWindow ? mask & (~std::uint64_t{0} << from) : 0;
    }
    if (from < kWindow) {
        out = CopyShort(out, window + from, kWindow - from);
        from = kWindow;
    }
    return from;
}

// The result can be longer than n: with E2 82 held and only AC coming in, a character the target
// lacks writes three bytes.
std::size_t Utf8Decoder::Decode(const std::uint8_t* in, std::size_t n, std::uint8_t* out) {
    std::uint8_t* o = out;
    std::size_t i = 0;
    if (heldCount_ > 0 && n > 0) {
        // The held bytes came just before in[0]: finish their sequence with what follows.
        std::array<std::uint8_t, 6> joined{};
        std::memcpy(joined.data(), held_.data(), heldCount_);
        // At least one byte is held, so three more complete any sequence.
        const std::size_t added = std::min<std::size_t>(n, 3);
        std::memcpy(joined.data() + heldCount_, in, added);
        const std::size_t have = heldCount_ + added;
        const std::uint64_t heldAt = offset_ - heldCount_;
        std::size_t at = 0;
        // Held bytes may turn out invalid and go out one at a time, hence a loop.
        while (at < heldCount_) {
            const std::size_t taken = DecodeAt(joined.data() + at, have - at, o, heldAt + at);
            if (taken == 0) { // still too short to tell: all of `in` joins the held bytes
                heldCount_ = have - at;
                std::memcpy(held_.data(), joined.data() + at, heldCount_);
                offset_ += n;
                return static_cast<std::size_t>(o - out);
            }
            at += taken;
        }
        // With E2 82 held and AC first in the span, three bytes are taken and decoding goes on at
        // 3 - 2 = 1.
        i = at - heldCount_;
        heldCount_ = 0;
    }
    const auto step = StepsOf(path_).decodeUtf8;
    const Utf8DecoderTables tables{.twoByte = twoByte_.data(), .twoByteRows = twoByteRows_.data()};
    while (i + kWindow + kSlack <= n) {
        if (step != nullptr) {
            i = step(tables, in, i, n, o);
            if (i + kWindow + kSlack > n) {
                break;
            }
        }
        i += DecodeWindow(in + i, o, offset_ + i);
    }
    while (i < n) {
        if (in[i] < 0x80) {
            *o++ = in[i++];
            continue;
        }
        const std::size_t taken = DecodeAt(in + i, n - i, o, offset_ + i);
        if (taken == 0) { // what follows comes with the next span, if any
            heldCount_ = n - i;
            std::memcpy(held_.data(), in + i, heldCount_);
            break;
        }
        i += taken;
    }
    // Held bytes are counted here already, which is why their own offsets are found by subtracting
    // heldCount_.
    offset_ += n;
    return static_cast<std::size_t>(o - out);
}

// Writes the held bytes unchanged, records each as invalid and leaves none held, so a second call
// writes nothing.
std::size_t Utf8Decoder::Finish(std::uint8_t* out) {
    // A sequence cut off by the end: its bytes are no character.
    for (std::size_t k = 0; k < heldCount_; ++k) {
        Keep(kept_.invalid, offset_ - heldCount_ + k);
    }
    std::memcpy(out, held_.data(), heldCount_);
    return std::exchange(heldCount_, 0);
}

} // namespace morvex
