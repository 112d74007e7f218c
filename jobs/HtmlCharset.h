#pragma once

#include "Declarations.h"
#include "Stage.h"
#include "StreamFrame.h"

#include <string>
#include <string_view>

// Declaring UTF-8 in documents that are converted into it.
namespace morvex {

inline constexpr std::string_view kUtf8Label = "utf-8";
// The head of a document that is searched for its declarations, and how far it grows
// to hold the end of a declaration that starts in it.
inline constexpr std::size_t kDeclarationHead = kBlockSize;
inline constexpr std::size_t kDeclarationHeadBound = 65536;

inline constexpr std::string_view kDeclarationCutMessage =
    "deklarace kódování nepřepsána (nekončí v prvních 64 KiB), soubor nepřeveden";

// Thrown by a CharsetStage whose declaration runs past kDeclarationHeadBound: it
// cannot be rewritten whole. Nothing has been written by then.
struct DeclarationCut {};

// The last stage of a conversion into UTF-8 of a document that declares its encoding
// (Declarations.h): in its head, the first kDeclarationHead bytes of the converted
// text grown to the end of a declaration that starts there, the label of each
// declaration its readers take becomes "utf-8". Only the label changes: quotes,
// spacing, "/>" or ">" and all around stay; comments, scripts and prose are never
// touched. A document without a declaration passes unchanged. Holds the head back
// until it is whole.
class CharsetStage : public Stage {
public:
    explicit CharsetStage(DeclaringKind kind = DeclaringKind::Page) : kind_(kind) {}

    std::size_t MostOutput(std::size_t n) const override;
    std::size_t Process(const std::uint8_t* in, std::size_t n, std::uint8_t* out) override;
    std::size_t Finish(std::uint8_t* out) override;

private:
    // Writes the head, its declarations rewritten; returns the bytes written.
    std::size_t WriteHead(const DeclarationScan& scan, std::uint8_t* out);

    DeclaringKind kind_;
    std::string head_;
    std::size_t headSize_ = kDeclarationHead; // held before the head is scanned
    bool headWritten_ = false;
};

} // namespace morvex
