#include "ConversionCodes.h"

#include "KernelStages.h"

#include <algorithm>
#include <array>
#include <iterator>
#include <utility>

namespace morvex {

namespace {

using enum Encoding;

// The window's conversions, numbered 1 to 39 in this order.
// clang-format off
constexpr std::pair<Encoding, Encoding> kWindowPairs[] = {
    {L, K},  {K, L},   {W, K},  {W, L},  {K, W},   {L, W},  {L, US}, {K, US}, {W, US}, {W, I},
    {I, W},  {K, I},   {I, K},  {L, I},  {I, L},   {I, US}, {K8, W}, {K8, US}, {M, W}, {W, M},
    {M, US}, {K8, L},  {M, L},  {K8, I}, {M, I},   {K8, K}, {M, K},  {L, M},  {I, M},  {K, M},
    {K8, M}, {U, W},   {U, I},  {K, U},  {W, U},   {L, U},  {I, U},  {K8, U}, {M, U},
};
// clang-format on

constexpr std::size_t kWindowConversions = std::size(kWindowPairs);

// Every source into every other target: the source letter followed by the target's.
constexpr std::size_t kCommandLineConversions = [] {
    std::size_t sources = 0;
    for (const EncodingInfo& info : kEncodings) {
        sources += IsSource(info) ? 1 : 0;
    }
    return sources * (kEncodings.size() - 1);
}();

// A code's letters: the longest letters in the registry are two, so a code has four.
struct Code {
    std::array<char, 5> letters{};
    constexpr Code() = default;
    constexpr Code(std::string_view source, std::string_view target) {
        std::size_t at = 0;
        for (char c : source) {
            letters[at++] = c;
        }
        for (char c : target) {
            letters[at++] = c;
        }
    }
};

constexpr std::array<Code, kCommandLineConversions>
MakeCodes(const std::array<std::pair<Encoding, Encoding>, kCommandLineConversions>& pairs) {
    std::array<Code, kCommandLineConversions> codes{};
    for (std::size_t i = 0; i < pairs.size(); ++i) {
        codes[i] = Code(Describe(pairs[i].first).letter, Describe(pairs[i].second).letter);
    }
    return codes;
}

// The window's pairs first, then the command line's besides, in the order the
// registry grew: each encoding's pairs with those before it (it as the target, then as
// the source), so that a new encoding, added last, leaves every number as it was.
constexpr std::array<std::pair<Encoding, Encoding>, kCommandLineConversions> MakePairs() {
    std::array<std::pair<Encoding, Encoding>, kCommandLineConversions> pairs{};
    std::size_t count = 0;
    for (const auto& pair : kWindowPairs) {
        pairs[count++] = pair;
    }
    const auto add = [&](const EncodingInfo& source, const EncodingInfo& target) {
        const std::pair<Encoding, Encoding> pair{source.encoding, target.encoding};
        if (IsSource(source) && std::find(std::begin(kWindowPairs), std::end(kWindowPairs), pair) ==
                                    std::end(kWindowPairs)) {
            pairs[count++] = pair;
        }
    };
    for (std::size_t newest = 0; newest < kEncodings.size(); ++newest) {
        for (std::size_t older = 0; older < newest; ++older) {
            add(kEncodings[older], kEncodings[newest]);
            add(kEncodings[newest], kEncodings[older]);
        }
    }
    return pairs;
}

constexpr auto kPairs = MakePairs();
constexpr auto kCodes = MakeCodes(kPairs);

constexpr std::array<ConversionInfo, kCommandLineConversions> MakeConversions() {
    std::array<ConversionInfo, kCommandLineConversions> conversions{};
    for (std::size_t i = 0; i < kPairs.size(); ++i) {
        conversions[i] = {static_cast<int>(i) + 1, std::string_view(kCodes[i].letters.data()),
                          kPairs[i].first, kPairs[i].second};
    }
    return conversions;
}

constexpr auto kConversions = MakeConversions();

constexpr bool CodesMatchEncodings() {
    for (const ConversionInfo& info : kConversions) {
        const bool window = info.number <= static_cast<int>(kWindowConversions);
        if (info.source == info.target ||
            (window && (info.number >= 34 && info.number <= 39) != (info.target == U))) {
            return false;
        }
    }
    return kWindowConversions == 39;
}
static_assert(CodesMatchEncodings(), "the window has 39 and 34 to 39 convert into UTF-8");

} // namespace

std::span<const ConversionInfo> Conversions(PairSet pairs) {
    return std::span(kConversions)
        .first(pairs == PairSet::Window ? kWindowConversions : kConversions.size());
}

int FindConversionNumber(std::string_view code, PairSet pairs) {
    for (const ConversionInfo& info : Conversions(pairs)) {
        if (info.code == code) {
            return info.number;
        }
    }
    return 0;
}

int FindConversionNumber(Encoding source, Encoding target, PairSet pairs) {
    for (const ConversionInfo& info : Conversions(pairs)) {
        if (info.source == source && info.target == target) {
            return info.number;
        }
    }
    return 0;
}

const ConversionInfo* FindConversion(int number) {
    if (number < 1 || number > static_cast<int>(kConversions.size())) {
        return nullptr;
    }
    return &kConversions[static_cast<std::size_t>(number - 1)];
}

std::unique_ptr<Stage> MakeKernelStage(int number, bool table) {
    const ConversionInfo* info = FindConversion(number);
    if (info == nullptr) {
        return nullptr;
    }
    const EncodingInfo& source = Describe(info->source);
    const EncodingInfo& target = Describe(info->target);
    // Into ASCII every character beyond it gets its ASCII text, not the letters alone;
    // in a table, one byte for each, so that its records keep their width.
    if (info->target == US && info->source != U) {
        return std::make_unique<AsciiStage>(*source.codePage, table);
    }
    if (info->target == US && !table) {
        return std::make_unique<AsciiStage>();
    }
    if (info->source == U && target.codePage == nullptr) {
        return std::make_unique<DecodeUtf8Stage>(*target.table);
    }
    if (info->source == U) {
        return std::make_unique<DecodeUtf8Stage>(*target.codePage);
    }
    if (info->target == U) {
        return std::make_unique<EncodeUtf8Stage>(*source.codePage);
    }
    return std::make_unique<ByteMapStage>(*source.table, *target.table);
}

bool ConvertsIntoUtf8(int number) {
    const ConversionInfo* info = FindConversion(number);
    return info != nullptr && info->target == U;
}

} // namespace morvex
