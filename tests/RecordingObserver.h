/*
 * Turns each callback of a run into one line of text in a shared list, so a test can compare the
 * whole course of a run, order included, with a list of strings. A failure also leaves its full
 * message in a second list.
 */
#pragma once

#include "jobs/RunObserver.h"

#include <string>
#include <vector>

namespace morvex::test {

// A run observer that records what a run reports, one line per report.
class RecordingObserver : public RunObserver {
public:
    void DirectoryRunStarted() override { reports.push_back("started"); }
    void Converting(const std::string& source, const std::string& target) override {
        reports.push_back("converting " + source + " -> " + target);
    }
    void Detected(const std::string& file, const Detection& detection) override {
        // A dash stands for a detection that made no choice.
        reports.push_back("detected " + file + " " +
                          (detection.choice ? std::string(Describe(*detection.choice).letter)
                                            : std::string("-")));
    }
    void Refused(Refusal refusal, const std::string& file) override {
        // Indexed by the value of the enumerator, so the names must keep the order of Refusal. A
        // new enumerator needs its name here, or the index runs past the array.
        static const char* const names[] = {"backup name",     "undefined pair",   "unknown code",
                                            "same file",       "dbase into utf-8", "bad dbase",
                                            "declaration cut", "not convertible"};
        reports.push_back(std::string("refused ") + names[static_cast<int>(refusal)] + " " + file);
    }
    void Skipped(const std::string& file, Skip reason) override {
        // Tied to the order of Skip in the same way.
        static const char* const names[] = {"empty",        "not regular", "backup file",
                                            "backup taken", "binary",      "subfolder"};
        reports.push_back(std::string("skipped ") + names[static_cast<int>(reason)] + " " + file);
    }
    void Converted(const std::string& file) override { reports.push_back("converted " + file); }
    void Unchanged(const std::string& file, std::optional<Encoding> encoding) override {
        // No encoding is written as ascii, not as the dash used for detection.
        reports.push_back("unchanged " + file + " " +
                          (encoding ? std::string(Describe(*encoding).letter) : "ascii"));
    }
    void Failed(const FileError& error) override {
        // The message is kept apart, so that the report line depends only on the file's name.
        failures.push_back(error.what());
        reports.push_back("failed " + error.FileName());
    }

    std::vector<std::string> reports;
    std::vector<std::string> failures;
};

} // namespace morvex::test
