#pragma once

#include "jobs/Progress.h"
#include "jobs/RunObserver.h"

#include <QMetaObject>
#include <QObject>
#include <string>
#include <utility>

// A run on the worker thread reports through these: each report is handed to the
// window's thread as an event, in the order it was made, and shown there. The worker
// never waits for the window.
namespace morvex {

namespace detail {
template <typename Call> void Post(QObject& context, Call call) {
    QMetaObject::invokeMethod(&context, std::move(call), Qt::QueuedConnection);
}
} // namespace detail

// Progress, passed on only when it changes: a gauge moves a hundred times in a run of
// thousands of blocks.
class QueuedProgress : public ProgressView {
public:
    QueuedProgress(QObject& context, ProgressView& shown) : context_(context), shown_(shown) {}

    void ShowStatus(std::string_view text) override {
        Post([this, text = std::string(text)] { shown_.ShowStatus(text); });
    }
    void SetFileGauge(int percent) override {
        if (std::exchange(filePercent_, percent) != percent) {
            Post([this, percent] { shown_.SetFileGauge(percent); });
        }
    }
    void SetTotalGauge(int percent) override {
        if (std::exchange(totalPercent_, percent) != percent) {
            Post([this, percent] { shown_.SetTotalGauge(percent); });
        }
    }
    void SetTitle(std::string_view title) override {
        if (title != title_) {
            title_ = title;
            Post([this, title = title_] { shown_.SetTitle(title); });
        }
    }
    void RestoreTitle() override {
        title_.clear();
        Post([this] { shown_.RestoreTitle(); });
    }

    // A new run starts: every value is passed on again.
    void Reset() {
        filePercent_ = -1;
        totalPercent_ = -1;
        title_.clear();
    }

private:
    template <typename Call> void Post(Call call) { detail::Post(context_, std::move(call)); }

    QObject& context_;
    ProgressView& shown_;
    int filePercent_ = -1;
    int totalPercent_ = -1;
    std::string title_;
};

class QueuedObserver : public RunObserver {
public:
    QueuedObserver(QObject& context, RunObserver& shown) : context_(context), shown_(shown) {}

    void DirectoryRunStarted() override {
        Post([this] { shown_.DirectoryRunStarted(); });
    }
    void Converting(const std::string& source, const std::string& target) override {
        Post([this, source, target] { shown_.Converting(source, target); });
    }
    void Detected(const std::string& file, const Detection& detection) override {
        Post([this, file, detection] { shown_.Detected(file, detection); });
    }
    void Refused(Refusal refusal, const std::string& file) override {
        Post([this, refusal, file] { shown_.Refused(refusal, file); });
    }
    void Converted(const std::string& file) override {
        Post([this, file] { shown_.Converted(file); });
    }
    void Unchanged(const std::string& file, std::optional<Encoding> encoding) override {
        Post([this, file, encoding] { shown_.Unchanged(file, encoding); });
    }
    void Skipped(const std::string& file, Skip reason) override {
        Post([this, file, reason] { shown_.Skipped(file, reason); });
    }
    void KeptUnconverted(const std::string& file, Encoding target, const Unconverted& kept,
                         bool refused) override {
        Post([this, file, target, kept, refused] {
            shown_.KeptUnconverted(file, target, kept, refused);
        });
    }
    void Failed(const FileError& error) override {
        Post([this, error] { shown_.Failed(error); });
    }

private:
    template <typename Call> void Post(Call call) { detail::Post(context_, std::move(call)); }

    QObject& context_;
    RunObserver& shown_;
};

} // namespace morvex
