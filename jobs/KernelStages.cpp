#include "KernelStages.h"

#include "kernels/Encodings.h"
#include "kernels/Utf8Sequence.h"

#include "Detection.h"

#include <algorithm>
#include <cstring>
#include <utility>
#include <vector>

namespace morvex {

Utf8Encoder PreparedEncoder(const CodePage& source) {
    static const std::vector<std::pair<const CodePage*, Utf8Encoder>> prepared = [] {
        std::vector<std::pair<const CodePage*, Utf8Encoder>> all;
        for (const EncodingInfo& info : kEncodings) {
            if (info.codePage != nullptr) {
                all.emplace_back(info.codePage, Utf8Encoder(*info.codePage));
            }
        }
        return all;
    }();
    for (const auto& [page, encoder] : prepared) {
        if (page == &source) {
            return encoder;
        }
    }
    return Utf8Encoder(source);
}

std::size_t ByteMapStage::Process(const std::uint8_t* in, std::size_t n, std::uint8_t* out) {
    if (out != in) {
        std::memmove(out, in, n);
    }
    map_.Apply(out, n);
    return n;
}

namespace {

// The characters of in[from, to): every byte but a UTF-8 continuation byte.
std::uint64_t Characters(const std::uint8_t* in, std::size_t from, std::size_t to) {
    std::uint64_t characters = 0;
    for (std::size_t k = from; k < to; ++k) {
        characters += (in[k] & 0xC0) != 0x80;
    }
    return characters;
}

// The line ends in in[0, n). Counted 255 bytes at a time into one byte, which the
// compiler keeps in vector lanes of bytes: a count of 64-bit lanes takes several
// times as long, and this runs over every span until the first byte kept.
std::uint64_t CountLineEnds(const std::uint8_t* in, std::size_t n) {
    std::uint64_t total = 0;
    for (std::size_t at = 0; at < n; at += 255) {
        const std::size_t end = std::min(n, at + 255);
        std::uint8_t count = 0;
        for (std::size_t k = at; k < end; ++k) {
            count = static_cast<std::uint8_t>(count + (in[k] == '\n'));
        }
        total += count;
    }
    return total;
}

} // namespace

void DecodeUtf8Stage::Follow(const std::uint8_t* in, std::size_t n) {
    const std::optional<std::uint64_t> first = decoder_.Kept().first;
    if (first && *first < offset_) {
        // The start of a sequence the last span ended with: its lead byte is the last
        // character counted, and no line end follows it.
        columns_ -= 1;
        found_ = true;
        return;
    }
    const std::size_t end = first ? static_cast<std::size_t>(*first - offset_) : n;
    const auto* last = static_cast<const std::uint8_t*>(::memrchr(in, '\n', end));
    lines_ += CountLineEnds(in, end);
    if (last != nullptr) {
        columns_ = Characters(in, static_cast<std::size_t>(last - in) + 1, end);
    } else {
        columns_ += Characters(in, 0, end);
    }
    found_ = first.has_value();
}

std::size_t DecodeUtf8Stage::Process(const std::uint8_t* in, std::size_t n, std::uint8_t* out) {
    const std::size_t written = decoder_.Decode(in, n, out);
    if (!found_) {
        Follow(in, n);
        if (found_ && strict_) {
            throw NotConvertible{*Kept()};
        }
    }
    offset_ += n;
    return written;
}

std::size_t DecodeUtf8Stage::Finish(std::uint8_t* out) {
    const std::size_t written = decoder_.Finish(out);
    if (!found_) {
        Follow(out, 0);
        if (found_ && strict_) {
            throw NotConvertible{*Kept()};
        }
    }
    return written;
}

std::optional<Unconverted> DecodeUtf8Stage::Kept() const {
    const KeptBytes& kept = decoder_.Kept();
    if (!kept.first) {
        return std::nullopt;
    }
    return Unconverted{kept.lacking, kept.invalid, kept.firstInvalid, lines_ + 1, columns_ + 1};
}

std::size_t CopyStage::Process(const std::uint8_t* in, std::size_t n, std::uint8_t* out) {
    if (asciiOnly_ && !IsPlainAscii({in, n})) {
        throw NotPlainAscii{};
    }
    if (out != in) {
        std::memmove(out, in, n);
    }
    return n;
}

std::size_t MixedIntoUtf8Stage::Convert(const std::uint8_t* bytes, std::size_t n, bool more,
                                        std::uint8_t* out) {
    std::size_t written = 0;
    for (std::size_t i = 0; i < n;) {
        const Utf8Sequence sequence = ReadUtf8Sequence(bytes + i, n - i);
        if (sequence.kind == Utf8Sequence::Kind::Valid &&
            (sequence.length == 1 || KeptAsUtf8(bytes + i, sequence.length))) {
            std::memcpy(out + written, bytes + i, sequence.length);
            written += sequence.length;
            i += sequence.length;
        } else if (sequence.kind == Utf8Sequence::Kind::CutOff && more) {
            heldCount_ = n - i;
            std::memcpy(held_, bytes + i, heldCount_);
            break;
        } else {
            written += EncodeCharacter(CharacterOf(rest_, bytes[i]), out + written);
            ++i;
        }
    }
    return written;
}

std::size_t MixedIntoUtf8Stage::Process(const std::uint8_t* in, std::size_t n, std::uint8_t* out) {
    std::size_t written = 0;
    std::size_t from = 0;
    // The start of a sequence held back takes the span's bytes one by one until it is
    // whole or broken.
    while (heldCount_ > 0 && from < n) {
        held_[heldCount_++] = in[from++];
        const Utf8Sequence sequence = ReadUtf8Sequence(held_, heldCount_);
        if (sequence.kind == Utf8Sequence::Kind::CutOff) {
            continue;
        }
        const std::size_t held = std::exchange(heldCount_, 0);
        if (sequence.kind == Utf8Sequence::Kind::Valid && KeptAsUtf8(held_, held)) {
            std::memcpy(out + written, held_, held);
            written += held;
        } else {
            // Broken by the byte just taken, or two bytes no mixed text keeps: the lead
            // is read in the 8-bit encoding, and the bytes after it are read again (the
            // last may start a sequence).
            std::uint8_t again[kMostHeld];
            std::memcpy(again, held_ + 1, held - 1);
            written += EncodeCharacter(CharacterOf(rest_, held_[0]), out + written);
            written += Convert(again, held - 1, true, out + written);
        }
    }
    return written + Convert(in + from, n - from, true, out + written);
}

std::size_t MixedIntoUtf8Stage::Finish(std::uint8_t* out) {
    const std::size_t held = heldCount_;
    heldCount_ = 0;
    return Convert(held_, held, false, out);
}

} // namespace morvex
