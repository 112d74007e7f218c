#pragma once

#include "LocalFiles.h"
#include "morvex_u.h"

#include <map>

namespace morvex {

// What the runs report, shown in the window: the names in "Zdroj:" and "Cíl:", the
// total gauge of a directory run, detection's status and choice, refusals as message
// boxes. A failure is kept until the command shows it.
class TForm1::RunReports : public RunObserver {
public:
    explicit RunReports(TForm1& window) : window_(window) {}

    void DirectoryRunStarted() override;
    void Converting(const std::string& source, const std::string& target) override;
    void Detected(const std::string& file, const Detection& detection) override;
    void Refused(Refusal refusal, const std::string& file) override;
    void Skipped(const std::string& file, Skip reason) override {
        ++skipped[reason];
        if (reason == Skip::Binary) {
            binaries.push_back(ShownName(file));
        }
    }
    void KeptUnconverted(const std::string& file, Encoding target, const Unconverted& kept,
                         bool /*refused*/) override {
        unconverted.push_back("\"" + ShownName(file) +
                              "\": " + QString::fromStdString(UnconvertedMessage(kept, target)));
    }
    void Failed(const FileError& error) override { failure = QString::fromLocal8Bit(error.what()); }

    QString failure;             // the failure a run reported, until it is shown
    QStringList binaries;        // binary files the run passed over, until they are told
    QStringList unconverted;     // files with what they could not convert, until told
    std::map<Skip, int> skipped; // files passed over, by why, until told
    // Detection's choice where it was less sure than the A codes of morvex convert at:
    // "kódování nejisté: ISO 8859-2, jistota 64 %", until told.
    std::string doubt;

private:
    TForm1& window_;
};

} // namespace morvex
