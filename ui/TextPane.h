#pragma once

#include "PaneText.h"

#include <QPlainTextEdit>
#include <QStringList>
#include <string>
#include <string_view>

namespace morvex {

class MarkSpacing;

// A text pane of the main window: bytes shown in an encoding, with the line end of
// what it loaded (PaneText.h). It draws each mark itself, as a small frame with the
// byte it stands for ("CR", "LF", "81"), so that no font needs a glyph for it.
class TextPane : public QPlainTextEdit {
    Q_OBJECT
public:
    explicit TextPane(Encoding encoding, QWidget* parent = nullptr);
    ~TextPane() override;

    const PaneFormat& Format() const { return format_; }

    // The pane's whole text as bytes, one line a block (word wrap not counted).
    std::string Bytes() const;
    // Shows the pane's bytes in `encoding`: the text changes, the bytes stay (but for a
    // character the old encoding lacked, which was '?' all along).
    void ShowIn(Encoding encoding);
    // Replaces the text by `bytes` in `encoding`, their most frequent line end becoming
    // the pane's; one step of the pane's undo.
    void ShowBytes(std::string_view bytes, Encoding encoding);
    // Replaces the whole text, as one step of the pane's undo.
    void Replace(const QString& text);
    // Appends `bytes` as one more line, in the pane's format (an empty pane takes the
    // line end of `bytes`).
    void AppendBytes(std::string_view bytes);

    // Whether the pane holds text that no file holds: typed, pasted or converted since
    // it was loaded or saved. An empty pane holds none.
    bool Unsaved() const { return document()->isModified() && !document()->isEmpty(); }
    // The pane's text is what a file holds now.
    void MarkSaved() { document()->setModified(false); }

    // How many characters of the text the pane's encoding lacks.
    qsizetype Unencodable() const { return unencodable_; }

signals:
    // The number of characters the encoding lacks changed (typing, pasting, a new
    // encoding).
    void UnencodableChanged(qsizetype count);

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    void Recount();

    PaneFormat format_;
    qsizetype unencodable_ = 0;
    MarkSpacing* spacing_;
};

} // namespace morvex
