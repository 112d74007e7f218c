/*
 * Holds back the start of a converted document until its declarations can be scanned, writes it
 * out with each label replaced, and from then on copies bytes straight through. Process gathers
 * and scans the head across calls; Finish does the same for a document that ends before its head
 * is full. Both release it through WriteHead, which happens once.
 */
#include "HtmlCharset.h"

#include <algorithm>
#include <cstring>

namespace morvex {

namespace {

// At most four declarations (XML, PHP header() and ini_set(), meta), each of a label
// of at least one byte.
constexpr std::size_t kMostGrowth = 4 * (kUtf8Label.size() - 1);

} // namespace

std::size_t CharsetStage::MostOutput(std::size_t n) const {
    // One call may release the whole held head along with its own n bytes.
    return n + kDeclarationHeadBound + kMostGrowth;
}

std::size_t CharsetStage::Process(const std::uint8_t* in, std::size_t n, std::uint8_t* out) {
    if (headWritten_) {
        std::memcpy(out, in, n);
        return n;
    }
    std::size_t taken = 0;
    std::size_t written = 0;
    while (!headWritten_) {
        const std::size_t part = std::min(n - taken, headSize_ - head_.size());
        head_.append(reinterpret_cast<const char*>(in + taken), part);
        taken += part;
        // Still short means the span is used up, so returning 0 loses nothing.
        if (head_.size() < headSize_) {
            return 0;
        }
        const bool bound = headSize_ == kDeclarationHeadBound;
        const DeclarationScan scan = ScanDeclarations(head_, kind_, kDeclarationHead,
                                                      bound ? Rest::Withheld : Rest::MayFollow);
        if (scan.end == DeclarationScan::End::NeedMore) {
            // The bytes held stay; the loop tops them up from this span, then scans again from the
            // start.
            headSize_ = kDeclarationHeadBound;
            continue;
        }
        if (scan.end == DeclarationScan::End::Cut) {
            throw DeclarationCut{};
        }
        written = WriteHead(scan, out);
    }
    std::memcpy(out + written, in + taken, n - taken);
    return written + n - taken;
}

std::size_t CharsetStage::Finish(std::uint8_t* out) {
    if (headWritten_) {
        return 0;
    }
    return WriteHead(ScanDeclarations(head_, kind_, kDeclarationHead, Rest::None), out);
}

std::size_t CharsetStage::WriteHead(const DeclarationScan& scan, std::uint8_t* out) {
    headWritten_ = true;
    std::uint8_t* o = out;
    std::size_t from = 0;
    for (const LabelRange& label : scan.labels) {
        // Needs labels ordered by start: after one at [10, 22), another starting at 15 is dropped.
        if (label.from < from) {
            continue; // within a label already rewritten
        }
        o = std::copy(head_.begin() + static_cast<std::ptrdiff_t>(from),
                      head_.begin() + static_cast<std::ptrdiff_t>(label.from), o);
        o = std::copy(kUtf8Label.begin(), kUtf8Label.end(), o);
        from = label.to;
    }
    o = std::copy(head_.begin() + static_cast<std::ptrdiff_t>(from), head_.end(), o);
    // Assigning an empty string, unlike clear(), can give the buffer back.
    head_ = std::string();
    return static_cast<std::size_t>(o - out);
}

} // namespace morvex
