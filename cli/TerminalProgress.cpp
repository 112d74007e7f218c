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
    // The window's status texts stay in the window: the bar speaks for itself.
    std::fprintf(terminal_, "\rmorvex: [%s] %3d %%", bar.c_str(), percent_);
    std::fflush(terminal_);
}

} // namespace morvex
