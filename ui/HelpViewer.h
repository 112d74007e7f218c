#pragma once

#include <QString>
#include <functional>

// The help page where no web browser is registered for HTML, or where the program
// registered is this one: a window of its own that shows the page and follows its
// links (other pages beside it, anchors; web addresses go to the desktop).
namespace morvex {

// Asks the desktop, without waiting for it, whether a program other than this one
// opens HTML pages (xdg-mime's default for text/html); `then` follows on this thread
// with the answer, false when none came within a few seconds.
void FindBrowserForHtml(std::function<void(bool elsewhere)> then);

// Shows the page in a new window of the program; the window deletes itself when
// closed, and keeps the program running until then.
void ShowHelpViewer(const QString& path);

} // namespace morvex
