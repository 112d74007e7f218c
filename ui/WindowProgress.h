#pragma once

#include "Gauges.h"
#include "jobs/Progress.h"

#include <QLabel>
#include <QString>
#include <QWidget>

namespace morvex {

// A running conversion's progress shown in the window: the status text, the file and
// total gauges and the window's title. The conversion runs on the worker thread and
// its reports reach these as events (QueuedProgress). A widget is touched only when
// its value changes.
class WindowProgress : public ProgressView {
public:
    WindowProgress(QWidget& window, QLabel& status, Gauge& file, Gauge& total, QString caption)
        : window_(window), status_(status), file_(file), total_(total),
          caption_(std::move(caption)) {}

    void ShowStatus(std::string_view text) override;
    void SetFileGauge(int percent) override { file_.setValue(percent); }
    void SetTotalGauge(int percent) override { total_.setValue(percent); }
    void SetTitle(std::string_view title) override;
    void RestoreTitle() override { ShowTitle(caption_); }

    // A title of the window's own, with no events handled.
    void ShowTitle(const QString& title);
    // Shows `text` in the status line and keeps it there, whatever the run reports,
    // until it is released.
    void HoldStatus(const QString& text);
    void ReleaseStatus() { held_ = false; }

private:
    QWidget& window_;
    QLabel& status_;
    Gauge& file_;
    Gauge& total_;
    QString caption_;
    bool held_ = false;
};

} // namespace morvex
