#pragma once

#include "jobs/Progress.h"

#include <string>
#include <vector>

namespace morvex::test {

// A progress view that records what a conversion shows.
class RecordingView : public ProgressView {
public:
    void ShowStatus(std::string_view text) override { statuses.emplace_back(text); }
    void SetFileGauge(int percent) override { fileGauge.push_back(percent); }
    void SetTotalGauge(int percent) override { totalGauge.push_back(percent); }
    // Every block's report ends with the title.
    void SetTitle(std::string_view title) override {
        titles.emplace_back(title);
        ++reports;
    }
    void RestoreTitle() override { titles.emplace_back("<caption>"); }

    std::vector<std::string> statuses;
    std::vector<int> fileGauge;
    std::vector<int> totalGauge;
    std::vector<std::string> titles;
    int reports = 0;
};

} // namespace morvex::test
