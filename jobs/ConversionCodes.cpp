#include "ConversionCodes.h"

#include "KernelStages.h"

#include <array>

namespace morvex {

namespace {

using enum Encoding;

constexpr std::size_t kWindowConversions = 39;

// clang-format off
constexpr std::array<ConversionInfo, 49> kConversions = {{
    {1, "LK", L, K},    {2, "KL", K, L},      {3, "WK", W, K},    {4, "WL", W, L},
    {5, "KW", K, W},    {6, "LW", L, W},      {7, "LUS", L, US},  {8, "KUS", K, US},
    {9, "WUS", W, US},  {10, "WI", W, I},     {11, "IW", I, W},   {12, "KI", K, I},
    {13, "IK", I, K},   {14, "LI", L, I},     {15, "IL", I, L},   {16, "IUS", I, US},
    {17, "K8W", K8, W}, {18, "K8US", K8, US}, {19, "MW", M, W},   {20, "WM", W, M},
    {21, "MUS", M, US}, {22, "K8L", K8, L},   {23, "ML", M, L},   {24, "K8I", K8, I},
    {25, "MI", M, I},   {26, "K8K", K8, K},   {27, "MK", M, K},   {28, "LM", L, M},
    {29, "IM", I, M},   {30, "KM", K, M},     {31, "K8M", K8, M}, {32, "UW", U, W},
    {33, "UI", U, I},   {34, "KU", K, U},     {35, "WU", W, U},   {36, "LU", L, U},
    {37, "IU", I, U},   {38, "K8U", K8, U},   {39, "MU", M, U},
    // The command line's besides: KOI8-CS as a target, and UTF-8 into every 8-bit target.
    {40, "WK8", W, K8}, {41, "LK8", L, K8},   {42, "IK8", I, K8}, {43, "KK8", K, K8},
    {44, "MK8", M, K8}, {45, "UL", U, L},     {46, "UK", U, K},   {47, "UK8", U, K8},
    {48, "UM", U, M},   {49, "UUS", U, US},
}};
// clang-format on

constexpr bool CodesMatchEncodings() {
    for (std::size_t row = 0; row < kConversions.size(); ++row) {
        const ConversionInfo& info = kConversions[row];
        if (info.number != static_cast<int>(row) + 1 || info.source == info.target ||
            (info.number >= 34 && info.number <= 39) != (info.target == U)) {
            return false;
        }
    }
    return true;
}
static_assert(CodesMatchEncodings(), "numbers run 1 to 49 and 34 to 39 convert into UTF-8");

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

std::unique_ptr<Stage> MakeKernelStage(int number) {
    const ConversionInfo* info = FindConversion(number);
    if (info == nullptr) {
        return nullptr;
    }
    const EncodingInfo& source = Describe(info->source);
    const EncodingInfo& target = Describe(info->target);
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
