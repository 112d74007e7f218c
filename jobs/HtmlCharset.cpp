#include "HtmlCharset.h"

#include "StreamFrame.h"

#include <algorithm>
#include <cstring>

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

std::size_t CharsetStage::MostOutput(std::size_t n) const {
    return n + kBlockSize + kUtf8CharsetDeclaration.size();
}

std::size_t CharsetStage::Process(const std::uint8_t* in, std::size_t n, std::uint8_t* out) {
    if (headWritten_) {
        std::memcpy(out, in, n);
        return n;
    }
    const std::size_t taken = std::min(n, kBlockSize - head_.size());
    head_.append(reinterpret_cast<const char*>(in), taken);
    if (head_.size() < kBlockSize) {
        return 0;
    }
    const std::size_t written = WriteHead(out);
    std::memcpy(out + written, in + taken, n - taken);
    return written + n - taken;
}

std::size_t CharsetStage::Finish(std::uint8_t* out) {
    return headWritten_ ? 0 : WriteHead(out);
}

std::size_t CharsetStage::WriteHead(std::uint8_t* out) {
    headWritten_ = true;
    const std::string_view head = head_;
    const std::string_view area = head.substr(0, head.find("<body"));
    const std::size_t charset = area.find("charset");
    const std::size_t close = charset == std::string_view::npos
                                  ? charset
                                  : area.find('>', charset == 0 ? 0 : charset - 1);
    std::string rewritten;
    if (close == std::string_view::npos) {
        rewritten = head;
    } else {
        rewritten.append(head.substr(0, charset))
            .append(kUtf8CharsetDeclaration)
            .append(head.substr(close + 1));
    }
    std::memcpy(out, rewritten.data(), rewritten.size());
    head_ = std::string();
    return rewritten.size();
}

} // namespace morvex
