#include "HtmlCharset.h"

#include "kernels/Conversion.h"
#include "tools/File.h"

#include "tools/Replacement.h"

#include <string_view>
#include <vector>

namespace morvex {

bool IsHtmlOrPhpName(std::string_view fileName) {
    std::size_t dot = fileName.rfind('.');
    std::size_t slash = fileName.rfind('/');
    if (dot == std::string_view::npos || (slash != std::string_view::npos && dot < slash)) {
        return false;
    }
    std::string_view extension = fileName.substr(dot);
    return extension == ".html" || extension == ".php";
}

bool RewriteHtmlCharset(const std::string& fileName) {
    if (!IsHtmlOrPhpName(fileName)) {
        return false;
    }
    File page = File::OpenRead(fileName);
    std::vector<std::uint8_t> buffer(kBlockSize);
    const std::size_t n = page.Read(buffer.data(), buffer.size());
    std::string_view block(reinterpret_cast<const char*>(buffer.data()), n);
    std::string_view area = block.substr(0, block.find("<body"));
    std::size_t charset = area.find("charset");
    if (charset == std::string_view::npos) {
        return false;
    }
    std::size_t close = area.find('>', charset == 0 ? 0 : charset - 1);
    if (close == std::string_view::npos) {
        return false;
    }
    Replacement replacement = Replacement::InPlaceOf(page);
    File& out = replacement.Output();
    out.Write(buffer.data(), charset);
    out.Write(reinterpret_cast<const std::uint8_t*>(kUtf8CharsetDeclaration.data()),
              kUtf8CharsetDeclaration.size());
    out.Write(buffer.data() + close + 1, n - close - 1);
    for (std::size_t got = n; got == buffer.size();) {
        got = page.Read(buffer.data(), buffer.size());
        out.Write(buffer.data(), got);
    }
    page.Close();
    replacement.Commit();
    return true;
}

} // namespace morvex
