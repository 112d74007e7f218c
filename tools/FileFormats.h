#pragma once

#include <cstdint>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>

// What kind of file some bytes are, as libmagic knows it from the system's database
// of file signatures (Debian's libmagic-mgc).
namespace morvex {

// libmagic could not be opened or could not load its database, or failed on a buffer.
class FileTypeError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The MIME type libmagic gives to `bytes`, the start of a file ("application/pdf",
// "image/png"); "application/octet-stream" for bytes it recognises as nothing. Only
// the signatures are tried: not libmagic's guesses at text, JSON or CSV, which say
// nothing about a binary format. Each thread loads the database once, at its first
// call. Throws FileTypeError.
std::string RecognisedType(std::span<const std::uint8_t> bytes);

// True unless the MIME Sniffing standard (WHATWG) calls `bytes`, the start of a file,
// text: they hold one of its binary data bytes (a control character other than TAB,
// LF, FF, CR and ESC; a byte 26 that ends them is a DOS end mark), or they begin with
// a signature of its tables of pictures, sounds, videos, fonts, archives and PDF that
// is written in printable bytes ("GIF89a", "%PDF-"). libmagic walks its whole
// database for a text, some 250 µs: only bytes for which this is true are worth
// asking it about.
bool MayBeBinaryFormat(std::span<const std::uint8_t> bytes);

// True for a MIME type of a format whose bytes are no text to rewrite: PDF, images
// (not SVG, XPM or the other pictures written as text), audio, video, fonts,
// archives and compressed files, programs and libraries, office documents,
// databases. False for text/*, for unrecognised bytes (application/octet-stream)
// and for the formats written as text (JSON, XML, JavaScript, PostScript, subtitles,
// INI files, PGP armour...).
bool IsBinaryFormat(std::string_view mimeType);

} // namespace morvex
