/*
 * Passes a run's reports on to the window's widgets, comparing old and new text first so that an
 * unchanged report causes no repaint.
 */
#include "WindowProgress.h"

namespace morvex {

namespace {

QString FromUtf8(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

} // namespace

void WindowProgress::ShowStatus(std::string_view text) {
    if (held_) {
        return;
    }
    if (const QString shown = FromUtf8(text); status_.text() != shown) {
        status_.setText(shown);
    }
}

void WindowProgress::HoldStatus(const QString& text) {
    // ShowStatus drops text while a hold is on, so an earlier hold is lifted first to let this
    // text replace it.
    held_ = false;
    ShowStatus(text.toStdString());
    held_ = true;
}

void WindowProgress::SetTitle(std::string_view title) {
    ShowTitle(FromUtf8(title));
}

void WindowProgress::ShowTitle(const QString& title) {
    if (window_.windowTitle() != title) {
        window_.setWindowTitle(title);
    }
}

} // namespace morvex
