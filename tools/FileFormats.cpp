#include "FileFormats.h"

#include <algorithm>
#include <array>
#include <dlfcn.h>
#include <magic.h>
#include <memory>

namespace morvex {
namespace {

// libmagic is opened at the first file it is asked about, not linked: it and the
// compression libraries it needs cost every start of morvex some 0.7 ms, and most
// runs (a pipe, one file into another) never ask.
struct Library {
    decltype(&magic_open) open = nullptr;
    decltype(&magic_load) load = nullptr;
    decltype(&magic_buffer) buffer = nullptr;
    decltype(&magic_error) error = nullptr;
    decltype(&magic_close) close = nullptr;
};

template <typename Function> void Bind(void* handle, const char* name, Function& function) {
    function = reinterpret_cast<Function>(::dlsym(handle, name));
    if (!function) {
        throw FileTypeError(std::string("libmagic: chybí funkce ") + name);
    }
}

const Library& Magic() {
    static const Library library = [] {
        // Never closed: the cookies of every thread use it until the program ends.
        void* handle = ::dlopen("libmagic.so.1", RTLD_NOW | RTLD_LOCAL);
        if (!handle) {
            const char* reason = ::dlerror();
            throw FileTypeError(std::string("libmagic nelze načíst: ") +
                                (reason ? reason : "neznámá chyba"));
        }
        Library bound;
        Bind(handle, "magic_open", bound.open);
        Bind(handle, "magic_load", bound.load);
        Bind(handle, "magic_buffer", bound.buffer);
        Bind(handle, "magic_error", bound.error);
        Bind(handle, "magic_close", bound.close);
        return bound;
    }();
    return library;
}

struct CloseMagic {
    void operator()(magic_t cookie) const noexcept { Magic().close(cookie); }
};
using Cookie = std::unique_ptr<std::remove_pointer_t<magic_t>, CloseMagic>;

// The signatures alone: the checks of text, its encoding, JSON, CSV and tokens cost
// most of libmagic's time on a text and can only name a text. Compressed files are
// named, never opened.
constexpr int kFlags = MAGIC_MIME_TYPE | MAGIC_NO_CHECK_TEXT | MAGIC_NO_CHECK_ENCODING |
                       MAGIC_NO_CHECK_JSON | MAGIC_NO_CHECK_CSV | MAGIC_NO_CHECK_TOKENS;

magic_t ThreadCookie() {
    // A cookie is not to be shared between threads: each thread has its own.
    thread_local const Cookie cookie = [] {
        const Library& magic = Magic();
        Cookie opened(magic.open(kFlags));
        if (!opened) {
            throw FileTypeError("libmagic nelze otevřít");
        }
        if (magic.load(opened.get(), nullptr) != 0) {
            const char* reason = magic.error(opened.get());
            throw FileTypeError(std::string("databázi typů souborů libmagic nelze načíst: ") +
                                (reason ? reason : "neznámá chyba"));
        }
        return opened;
    }();
    return cookie.get();
}

// The application/ types of formats written as text, which libmagic names by their
// signature ("[Section]" of an INI file, "%!PS", a SubRip cue...).
constexpr std::array<std::string_view, 27> kTextApplications = {
    "octet-stream",
    "javascript",
    "postscript",
    "x-subrip",
    "x-wine-extension-ini",
    "x-setupscript",
    "x-sylk",
    "x-dif",
    "x-mswinurl",
    "x-kdelnk",
    "x-abook-addressbook",
    "x-mif",
    "vnd.mif",
    "vnd.cups-ppd",
    "vnd.hp-HPGL",
    "vnd.gentoo.ebuild",
    "vnd.gentoo.eclass",
    "vnd.gentoo.manifest",
    "x-putty-private-key",
    "pgp-keys",
    "pgp-signature",
    "pgp-encrypted",
    "mac-binhex",
    "mac-binhex40",
    "x-elc",
    "x-freemind",
    "x-freeplane",
};

// Pictures and models written as text.
constexpr std::array<std::string_view, 10> kTextPictures = {
    "image/svg+xml", "image/x-xpixmap", "image/x-eps",    "image/x-mvg",   "image/x-xfig",
    "image/vnd.dxf", "model/vrml",      "model/x3d+vrml", "model/x3d+xml", "model/vnd.collada+xml",
};

bool Contains(std::span<const std::string_view> list, std::string_view name) {
    return std::find(list.begin(), list.end(), name) != list.end();
}

// The signatures of the MIME Sniffing standard's tables that hold no binary data
// byte, which a text could start with. (The others hold one, as PNG's 0x1A does.)
constexpr std::array<std::string_view, 12> kPrintableSignatures = {
    "GIF87a", "GIF89a", "BM",   "RIFF", "\xFF\xD8\xFF", "FORM",
    "ID3",    "OTTO",   "ttcf", "wOFF", "wOF2",         "%PDF-",
};

} // namespace

bool MayBeBinaryFormat(std::span<const std::uint8_t> bytes) {
    // A DOS text ends in byte 26, its end mark: that alone is no sign of a binary format.
    const std::span<const std::uint8_t> body =
        !bytes.empty() && bytes.back() == 0x1A ? bytes.first(bytes.size() - 1) : bytes;
    // A binary data byte is a control byte but tab, LF, FF, CR and ESC. Written as
    // selects, the loop becomes vector compares (GCC vectorizes no chain of `&` over
    // comparisons): every small file of a folder run comes through here.
    std::uint8_t found = 0;
    for (const std::uint8_t byte : body) {
        std::uint8_t binary = byte < 0x20 ? 1 : 0;
        binary = byte == '\t' ? 0 : binary;
        binary = byte == '\n' ? 0 : binary;
        binary = byte == '\f' ? 0 : binary;
        binary = byte == '\r' ? 0 : binary;
        binary = byte == 0x1B ? 0 : binary;
        found |= binary;
    }
    if (found != 0) {
        return true;
    }
    const std::string_view start(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    return std::any_of(kPrintableSignatures.begin(), kPrintableSignatures.end(),
                       [&](std::string_view signature) { return start.starts_with(signature); });
}

std::string RecognisedType(std::span<const std::uint8_t> bytes) {
    const magic_t cookie = ThreadCookie();
    const char* type = Magic().buffer(cookie, bytes.data(), bytes.size());
    if (!type) {
        const char* reason = Magic().error(cookie);
        throw FileTypeError(std::string("libmagic: ") + (reason ? reason : "neznámá chyba"));
    }
    return type;
}

bool IsBinaryFormat(std::string_view mimeType) {
    const std::size_t slash = mimeType.find('/');
    if (slash == std::string_view::npos) {
        return false;
    }
    const std::string_view top = mimeType.substr(0, slash);
    const std::string_view sub = mimeType.substr(slash + 1);
    if (top == "image" || top == "model") {
        return !Contains(kTextPictures, mimeType);
    }
    if (top == "audio" || top == "video" || top == "font" || top == "x-epoc") {
        return true;
    }
    if (top == "application") {
        // Every XML and JSON dialect (rdf+xml, vnd.google-earth.kml+xml...) is text.
        return sub.find("xml") == std::string_view::npos &&
               sub.find("json") == std::string_view::npos && !Contains(kTextApplications, sub);
    }
    // text/, message/ (mail), chemical/ and the rest are texts.
    return false;
}

} // namespace morvex
