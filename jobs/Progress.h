#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace morvex {

// What a running conversion shows: the status text, the file gauge, the total gauge
// of a directory run and the application title. The window implements it with its
// widgets, the command-line program with a progress bar, tests by recording the calls.
// A block's report ends with the title.
class ProgressView {
public:
    virtual ~ProgressView() = default;

    virtual void ShowStatus(std::string_view text) = 0;
    virtual void SetFileGauge(int percent) = 0;
    virtual void SetTotalGauge(int percent) = 0;
    virtual void SetTitle(std::string_view title) = 0;
    // Puts the window's caption back as the application title.
    virtual void RestoreTitle() = 0;
};

// A view that shows nothing.
class SilentProgressView : public ProgressView {
public:
    void ShowStatus(std::string_view) override {}
    void SetFileGauge(int) override {}
    void SetTotalGauge(int) override {}
    void SetTitle(std::string_view) override {}
    void RestoreTitle() override {}
};

// Byte counters of one file (FileProgress) or one directory run (TotalProgress).
struct ProgressCounter {
    std::int64_t total = 0;
    std::int64_t done = 0;
    std::int64_t percent = 0;
};

// done * 100 / total rounded to the nearest whole number, a half to the even
// neighbour; 100 when the total is 0.
std::int64_t RoundedPercent(std::int64_t done, std::int64_t total);

// The value a gauge shows for a percentage: kept within 0 to 100.
int GaugeValue(std::int64_t percent);

// "62% převádění": the application title while a conversion runs.
std::string ProgressTitle(int gaugeValue);

} // namespace morvex
