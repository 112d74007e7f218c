// Fuzzes the search for declarations of an encoding, a parser of untrusted pages: every
// label it finds lies inside the document, in order and apart; the charset stage gives
// the same output (or the same refusal) however the document is cut, changes nothing
// but those labels, and rewrites each to "utf-8".

#include "jobs/Declarations.h"
#include "jobs/HtmlCharset.h"

#include <algorithm>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

using namespace morvex;

namespace {

void Check(bool condition) {
    if (!condition) {
        std::abort();
    }
}

// The document through the stage in spans of `span` bytes; nothing for a refusal.
std::optional<std::string> Rewritten(DeclaringKind kind, std::string_view document,
                                     std::size_t span) {
    CharsetStage stage(kind);
    std::string out;
    std::vector<std::uint8_t> buffer(stage.MostOutput(span));
    const auto* in = reinterpret_cast<const std::uint8_t*>(document.data());
    try {
        for (std::size_t at = 0; at < document.size(); at += span) {
            const std::size_t n = std::min(span, document.size() - at);
            const std::size_t written = stage.Process(in + at, n, buffer.data());
            Check(written <= buffer.size());
            out.append(reinterpret_cast<const char*>(buffer.data()), written);
        }
        const std::size_t written = stage.Finish(buffer.data());
        Check(written <= stage.MostOutput(0));
        out.append(reinterpret_cast<const char*>(buffer.data()), written);
    } catch (const DeclarationCut&) {
        return std::nullopt;
    }
    return out;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 2) {
        return 0;
    }
    const auto kind = static_cast<DeclaringKind>(1 + data[0] % 3);
    const std::size_t span = 1 + data[1] % 251;
    // A small head, so that short inputs reach its end and the bound.
    const std::size_t limit = 1 + data[1] % 64;
    const std::string_view document(reinterpret_cast<const char*>(data + 2), size - 2);

    for (const Rest rest : {Rest::MayFollow, Rest::Withheld, Rest::None}) {
        const DeclarationScan scan = ScanDeclarations(document, kind, limit, rest);
        std::size_t after = 0;
        for (const LabelRange& label : scan.labels) {
            Check(label.from >= after && label.from < label.to && label.to <= document.size());
            after = label.to;
        }
        Check(scan.end == DeclarationScan::End::Complete || scan.labels.empty());
        Check(rest != Rest::None || scan.end == DeclarationScan::End::Complete);
    }

    const std::optional<std::string> whole = Rewritten(kind, document, document.size() + 1);
    Check(Rewritten(kind, document, span) == whole);
    if (whole && document.size() <= kDeclarationHead) {
        // A document within the head: what the scan of all of it finds is rewritten,
        // and nothing else changes.
        const DeclarationScan scan = ScanDeclarations(document, kind, kDeclarationHead, Rest::None);
        std::string expected;
        std::size_t from = 0;
        for (const LabelRange& label : scan.labels) {
            expected.append(document.substr(from, label.from - from)).append(kUtf8Label);
            from = label.to;
        }
        expected.append(document.substr(from));
        Check(*whole == expected);
    }
    return 0;
}
