/*
 * Prints lines of text by breaking them into rows and the rows into pages. PrintLines starts the
 * painter, sets its font and feeds each line to one PageWriter, which carries the position on the
 * page from line to line. Characters gather in a run that is drawn at a tab or at the end of a
 * row, and a page break is decided only when a row starts.
 */
#include "Printing.h"

#include <QFont>
#include <QFontMetrics>
#include <QPainter>
#include <QPrinter>

namespace morvex {

namespace {

// Lays out and draws the printed lines, row by row.
class PageWriter {
public:
    // Measures with the painter's font at the printer's resolution, so the painter must have begun
    // and have its font by now.
    PageWriter(QPrinter& printer, QPainter& painter)
        : printer_(printer), painter_(painter), metrics_(painter.font(), &printer),
          width_(printer.width()), height_(printer.height()),
          tab_(8 * metrics_.averageCharWidth()) {}

    void Line(const QString& line) {
        for (QChar c : line) {
            if (c == '\r') {
                continue;
            }
            if (c == '\f') {
                EndRow();
                NewPage();
                continue;
            }
            if (c == '\t') {
                Flush();
                // A tab on a stop goes to the next one: with stops every 800, 799 moves to 800 and
                // 800 to 1600. Past the right edge the row ends and the tab leaves no indent on
                // the next.
                x_ = (x_ / tab_ + 1) * tab_;
                if (x_ > width_) {
                    EndRow();
                }
                runStart_ = x_;
                continue;
            }
            int advance = metrics_.horizontalAdvance(c);
            // A character wider than the page is still placed at the left edge; without the second
            // test it would only add an empty row before it.
            if (x_ + advance > width_ && x_ > 0) {
                EndRow(); // the line breaks at the last character that fits
            }
            run_ += c;
            x_ += advance;
            rowHasText_ = true;
        }
        EndRow();
    }

private:
    void Flush() {
        if (!run_.isEmpty()) {
            // Must come before y_ is used, as it may move the row to a new page.
            StartRowIfNeeded();
            painter_.drawText(runStart_, y_ + metrics_.ascent(), run_);
            run_.clear();
        }
    }

    void StartRowIfNeeded() {
        if (!rowStarted_) {
            // With a page 1000 high and a font height of 40, a row at 920 stays and one at 921
            // moves on. The first row of a page stays however low the page is.
            if (y_ > 0 && y_ > height_ - 2 * metrics_.height()) {
                NewPage();
            }
            rowStarted_ = true;
        }
    }

    void EndRow() {
        StartRowIfNeeded();
        Flush();
        y_ += rowHasText_ ? metrics_.height() + 2 : metrics_.height();
        x_ = 0;
        runStart_ = 0;
        rowHasText_ = false;
        rowStarted_ = false;
    }

    // Leaves x_ and runStart_ alone, since a row with a run still to draw may be the one moving.
    void NewPage() {
        printer_.newPage();
        y_ = 0;
    }

    QPrinter& printer_;
    QPainter& painter_;
    QFontMetrics metrics_;
    const int width_;
    const int height_;
    const int tab_;
    QString run_;
    int runStart_ = 0;
    int x_ = 0;
    int y_ = 0;
    bool rowHasText_ = false;
    bool rowStarted_ = false;
};

} // namespace

bool PrintLines(QPrinter& printer, const QStringList& lines) {
    printer.setDocName(kPrintJobTitle);
    QPainter painter;
    if (!painter.begin(&printer)) {
        return false;
    }
    QFont font("Arial");
    font.setPointSizeF(9); // points at the printer's resolution: 9 points on paper
    painter.setFont(font);
    PageWriter writer(printer, painter);
    for (const QString& line : lines) {
        writer.Line(line);
    }
    return painter.end();
}

} // namespace morvex
