/*
 * Adds a block's bytes to the file's counter, and in a directory run to the run's, then sends the
 * new percentages to the view.
 */
#include "Conversion.h"

namespace morvex {

void ReportProgress(Conversion& conversion, std::int64_t written, Gauges gauges) {
    ProgressView& view = conversion.View;
    ProgressCounter& file = conversion.FileProgress;
    file.done += written;
    file.percent = RoundedPercent(file.done, file.total);
    int shown = GaugeValue(file.percent);
    view.SetFileGauge(shown);
    if (gauges == Gauges::FileAndTotal) {
        ProgressCounter& total = conversion.TotalProgress;
        total.done += written;
        total.percent = RoundedPercent(total.done, total.total);
        shown = GaugeValue(total.percent);
        view.SetTotalGauge(shown);
    }
    // `shown` holds the run's value if both gauges moved, else the file's.
    view.SetTitle(ProgressTitle(shown));
}

} // namespace morvex
