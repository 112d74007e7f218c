#include "HtmlCharset.h"

#include "kernels/Conversion.h"
#include "tools/File.h"

#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace morvex {

namespace {

// Removes the temporary file unless it has been renamed into place.
class TemporaryBeside {
public:
    explicit TemporaryBeside(const std::string& target) {
        std::size_t slash = target.rfind('/');
        std::string folder = slash == std::string::npos ? "" : target.substr(0, slash + 1);
        std::string base = slash == std::string::npos ? target : target.substr(slash + 1);
        path_ = folder + "." + base + ".XXXXXX";
        fd_ = ::mkostemp(path_.data(), O_CLOEXEC);
        created_ = fd_ >= 0;
    }
    ~TemporaryBeside() {
        if (fd_ >= 0) {
            ::close(fd_);
        }
        if (created_ && !kept_) {
            ::unlink(path_.c_str());
        }
    }
    TemporaryBeside(const TemporaryBeside&) = delete;
    TemporaryBeside& operator=(const TemporaryBeside&) = delete;

    bool Created() const { return created_; }
    int Descriptor() const { return fd_; }
    bool CloseAndRenameTo(const std::string& target) {
        bool closed = ::close(fd_) == 0;
        fd_ = -1;
        kept_ = closed && ::rename(path_.c_str(), target.c_str()) == 0;
        return kept_;
    }

private:
    std::string path_;
    int fd_ = -1;
    bool created_ = false;
    bool kept_ = false;
};

bool WriteAll(int fd, const std::uint8_t* data, std::size_t size) {
    while (size > 0) {
        ssize_t put = ::write(fd, data, size);
        if (put <= 0) {
            return false;
        }
        data += put;
        size -= static_cast<std::size_t>(put);
    }
    return true;
}

} // namespace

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
    try {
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
        TemporaryBeside temporary(fileName);
        if (!temporary.Created()) {
            return false;
        }
        struct stat st {};
        if (::stat(fileName.c_str(), &st) == 0) {
            (void)::fchmod(temporary.Descriptor(), st.st_mode & 07777);
        }
        const int out = temporary.Descriptor();
        const auto* replacement =
            reinterpret_cast<const std::uint8_t*>(kUtf8CharsetDeclaration.data());
        if (!WriteAll(out, buffer.data(), charset) ||
            !WriteAll(out, replacement, kUtf8CharsetDeclaration.size()) ||
            !WriteAll(out, buffer.data() + close + 1, n - close - 1)) {
            return false;
        }
        for (std::size_t got = n; got == buffer.size();) {
            got = page.Read(buffer.data(), buffer.size());
            if (!WriteAll(out, buffer.data(), got)) {
                return false;
            }
        }
        return temporary.CloseAndRenameTo(fileName);
    } catch (const FileError&) {
        return false; // the page stays as the conversion wrote it
    }
}

} // namespace morvex
