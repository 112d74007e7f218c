/*
 * Feeds a text to a stage span by span and collects what each call writes, reusing one buffer for
 * all the calls; `span` must not be zero, or the loop would never advance.
 */
#pragma once

#include "TestSupport.h"
#include "jobs/Stage.h"

#include <algorithm>
#include <vector>

namespace morvex::test {

// The text run through `stage` in spans of `span` bytes, then its end.
inline Bytes ThroughStage(Stage& stage, const Bytes& in, std::size_t span) {
    Bytes out;
    // The buffer must hold the larger of a span's output and the end's.
    std::vector<std::uint8_t> buffer(std::max(stage.MostOutput(span), stage.MostOutput(0)));
    for (std::size_t at = 0; at < in.size(); at += span) {
        const std::size_t n = std::min(span, in.size() - at);
        const std::size_t written =
            stage.Process(reinterpret_cast<const std::uint8_t*>(in.data()) + at, n, buffer.data());
        out.append(reinterpret_cast<const char*>(buffer.data()), written);
    }
    const std::size_t written = stage.Finish(buffer.data());
    return out.append(reinterpret_cast<const char*>(buffer.data()), written);
}

} // namespace morvex::test
