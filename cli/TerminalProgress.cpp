#include "TerminalProgress.h"

namespace morvex {

namespace {
constexpr int kBarWidth = 40;
}

void TerminalProgress::ShowStatus(std::string_view text) {
    status_ = text;
    if (status_.empty()) {
        // The job has ended: take the bar off the line.
        std::fputs("\r\033[K", terminal_);
        std::fflush(terminal_);
        percent_ = -1;
        total_ = false;
    }
}

void TerminalProgress::SetTotalGauge(int percent) {
    total_ = true;
    if (percent == percent_ || status_.empty()) {
        return;
    }
    percent_ = percent;
    Draw();
}

void TerminalProgress::SetFileGauge(int percent) {
    if (total_ || percent == percent_ || status_.empty()) {
        return;
    }
    percent_ = percent;
    Draw();
}

void TerminalProgress::Draw() {
    std::string bar(static_cast<std::size_t>(kBarWidth * percent_ / 100), '#');
    bar.resize(kBarWidth, '.');
    std::fprintf(terminal_, "\r%s [%s] %3d %%", status_.c_str(), bar.c_str(), percent_);
    std::fflush(terminal_);
}

} // namespace morvex
