#include "TextPane.h"

#include <QEvent>
#include <QFontMetricsF>
#include <QPaintEvent>
#include <QPainter>
#include <QSyntaxHighlighter>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextLayout>
#include <algorithm>

namespace morvex {

namespace {

// What a mark says: the line end, or the byte in hexadecimal.
QString Label(char16_t mark) {
    const unsigned char byte = ByteOfMark(mark);
    if (byte == '\r') {
        return "CR";
    }
    if (byte == '\n') {
        return "LF";
    }
    return QString::number(byte, 16).toUpper();
}

QFont LabelFont(const QFont& paneFont) {
    QFont font = paneFont;
    font.setPointSizeF(paneFont.pointSizeF() * 0.65);
    return font;
}

} // namespace

// Gives every mark the width of its label: a font without a glyph for it would give
// it the width of its empty box, too narrow for two letters, or none.
class MarkSpacing : public QSyntaxHighlighter {
public:
    explicit MarkSpacing(QTextDocument* document) : QSyntaxHighlighter(document) {}

    void Measure(const QFont& paneFont) {
        const QFontMetricsF pane(paneFont);
        const QFontMetricsF label(LabelFont(paneFont));
        const qreal wanted =
            std::max(label.horizontalAdvance("88"), label.horizontalAdvance("CR")) +
            label.height() * 0.6;
        extra_ = std::max(0.0, wanted - pane.horizontalAdvance(QChar(MarkOf(0x88))));
        rehighlight();
    }

protected:
    void highlightBlock(const QString& text) override {
        QTextCharFormat spaced;
        spaced.setFontLetterSpacingType(QFont::AbsoluteSpacing);
        spaced.setFontLetterSpacing(extra_);
        for (qsizetype i = 0; i < text.size(); ++i) {
            if (IsMark(text[i].unicode())) {
                setFormat(static_cast<int>(i), 1, spaced);
            }
        }
    }

private:
    qreal extra_ = 0;
};

TextPane::TextPane(Encoding encoding, QWidget* parent)
    : QPlainTextEdit(parent), format_{encoding, PaneLineEnd::CrLf},
      spacing_(new MarkSpacing(document())) {
    spacing_->Measure(font());
    connect(document(), &QTextDocument::contentsChanged, this, &TextPane::Recount);
}

TextPane::~TextPane() = default;

std::string TextPane::Bytes() const {
    QStringList lines;
    for (QTextBlock block = document()->begin(); block.isValid(); block = block.next()) {
        lines << block.text();
    }
    return PaneFileBytes(lines, format_);
}

void TextPane::Replace(const QString& text) {
    // Through a cursor, as one step of the pane's undo (setPlainText and clear would
    // forget the history): Ctrl+Z brings the old text back.
    QTextCursor all(document());
    all.beginEditBlock();
    all.select(QTextCursor::Document);
    all.insertText(text);
    all.endEditBlock();
    moveCursor(QTextCursor::Start);
}

void TextPane::ShowIn(Encoding encoding) {
    if (encoding == format_.encoding) {
        return;
    }
    const std::string bytes = Bytes();
    format_.encoding = encoding;
    const QString text = PaneText(bytes, format_);
    if (text != document()->toRawText().replace(QChar::ParagraphSeparator, '\n')) {
        const int position = textCursor().position();
        const bool unsaved = document()->isModified(); // the bytes stay as they were
        Replace(text);
        document()->setModified(unsaved);
        QTextCursor cursor = textCursor();
        cursor.setPosition(std::min(position, document()->characterCount() - 1));
        setTextCursor(cursor);
    }
    Recount();
}

void TextPane::ShowBytes(std::string_view bytes, Encoding encoding) {
    format_ = {encoding, LineEndOf(bytes)};
    Replace(PaneText(bytes, format_));
    Recount();
}

void TextPane::AppendBytes(std::string_view bytes) {
    if (document()->isEmpty()) {
        format_.lineEnd = LineEndOf(bytes);
    }
    // The bytes go in after the last line, which an empty pane, or one that ends in a
    // line break, already has waiting.
    QTextCursor end(document());
    end.movePosition(QTextCursor::End);
    if (!end.block().text().isEmpty()) {
        end.insertBlock();
    }
    end.insertText(PaneText(bytes, format_));
}

void TextPane::Recount() {
    const qsizetype count = CountUnencodable(document()->toRawText(), format_.encoding);
    if (count != unencodable_) {
        unencodable_ = count;
        emit UnencodableChanged(count);
    }
}

void TextPane::changeEvent(QEvent* event) {
    QPlainTextEdit::changeEvent(event);
    if (event->type() == QEvent::FontChange) {
        spacing_->Measure(font());
    }
}

void TextPane::paintEvent(QPaintEvent* event) {
    QPlainTextEdit::paintEvent(event);
    QPainter painter(viewport());
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setFont(LabelFont(font()));
    const QTextCursor cursor = textCursor();
    const QPointF offset = contentOffset();
    for (QTextBlock block = firstVisibleBlock(); block.isValid(); block = block.next()) {
        const QRectF area = blockBoundingGeometry(block).translated(offset);
        if (area.top() > event->rect().bottom()) {
            break;
        }
        const QString text = block.text();
        const QTextLayout* layout = block.layout();
        for (int i = 0; i < static_cast<int>(text.size()); ++i) {
            const QTextLine line =
                IsMark(text[i].unicode()) ? layout->lineForTextPosition(i) : QTextLine();
            if (!line.isValid()) {
                continue;
            }
            const qreal left = line.cursorToX(i);
            const qreal right = line.cursorToX(i + 1);
            // One pixel in from the left, where the text cursor stands before the mark.
            const QRectF box(area.left() + std::min(left, right) + 1, area.top() + line.y(),
                             std::abs(right - left) - 1, line.height());
            const int position = block.position() + i;
            const bool selected =
                position >= cursor.selectionStart() && position < cursor.selectionEnd();
            painter.fillRect(box, palette().brush(selected ? QPalette::Highlight : QPalette::Base));
            painter.setPen(palette().color(selected ? QPalette::HighlightedText : QPalette::Text));
            const QRectF frame = box.adjusted(1, line.height() * 0.12, -1, -line.height() * 0.12);
            painter.drawRoundedRect(frame, 2, 2);
            painter.drawText(frame, Qt::AlignCenter, Label(text[i].unicode()));
        }
    }
    // The pane with the keyboard's focus is framed in the highlight colour: a pane's
    // own frame does not show it in every style.
    if (hasFocus()) {
        const int width = std::max(2, fontMetrics().height() / 8);
        painter.setRenderHint(QPainter::Antialiasing, false);
        painter.setPen(QPen(palette().color(QPalette::Highlight), width, Qt::SolidLine,
                            Qt::SquareCap, Qt::MiterJoin));
        painter.setBrush(Qt::NoBrush);
        const int inset = width / 2;
        painter.drawRect(
            viewport()->rect().adjusted(inset, inset, -inset - width % 2, -inset - width % 2));
    }
}

void TextPane::focusInEvent(QFocusEvent* event) {
    QPlainTextEdit::focusInEvent(event);
    viewport()->update(); // the focus frame
}

void TextPane::focusOutEvent(QFocusEvent* event) {
    QPlainTextEdit::focusOutEvent(event);
    viewport()->update();
}

} // namespace morvex
