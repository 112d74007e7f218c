#pragma once

#include "jobs/Progress.h"

#include <cstdio>
#include <string>

namespace morvex {

// Shows a conversion's progress as a bar on a terminal, redrawn only when the
// percentage changes.
class TerminalProgress : public ProgressView {
public:
    explicit TerminalProgress(std::FILE* terminal) : terminal_(terminal) {}

    void ShowStatus(std::string_view text) override;
    void SetFileGauge(int percent) override;
    // A directory run: the bar follows the whole run rather than each file.
    void SetTotalGauge(int percent) override;
    void SetTitle(std::string_view) override {}
    void RestoreTitle() override {}

private:
    void Draw();

    std::FILE* terminal_;
    std::string status_;
    int percent_ = -1;
    bool total_ = false;
};

} // namespace morvex
