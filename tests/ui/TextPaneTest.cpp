// A pane's bytes shown as text in an encoding, and back, on real widgets; iconv reads
// the same bytes as the independent judge.

#include "ui/TextPane.h"
#include "TestSupport.h"
#include "ui/PaneText.h"

#include <QHBoxLayout>
#include <QImage>
#include <QSignalSpy>
#include <QTest>
#include <array>
#include <random>

using morvex::Encoding;
using morvex::PaneFormat;
using morvex::PaneLineEnd;
using morvex::PaneText;
using morvex::TextPane;
using morvex::test::Bytes;

// Turns bytes into pane text and back and checks that nothing is lost, first through PaneText and
// PaneFileBytes, then through TextPane widgets. A byte that has no character in an encoding
// appears in the expected texts as the mark MarkOf gives it, and these marks are what make the way
// back possible. A slot whose name ends in _data fills the rows that the slot of the same name
// fetches. Declaring the two enums as metatypes lets them travel in those rows.
Q_DECLARE_METATYPE(morvex::Encoding)
Q_DECLARE_METATYPE(morvex::PaneLineEnd)

namespace {

// The counter is an int because an unsigned char would wrap from 255 to 0 and the loop would not
// end.
Bytes Every256Bytes() {
    Bytes bytes;
    for (int b = 0; b < 256; ++b) {
        bytes += static_cast<char>(b);
    }
    return bytes;
}

// The standard fixes the sequence of mt19937, so a seed gives the same bytes on any platform and a
// failing round trip can be repeated.
Bytes RandomBytes(std::size_t size, unsigned seed) {
    std::mt19937 random(seed);
    Bytes bytes(size, '\0');
    for (char& c : bytes) {
        c = static_cast<char>(random() & 0xFF);
    }
    return bytes;
}

// The bytes as they come back from a pane of that format.
Bytes RoundTrip(const Bytes& bytes, const PaneFormat& format) {
    // PaneFileBytes takes lines, not one text. A text that ends in a line end splits with an empty
    // last line, "a\nb\n" into "a", "b" and "", and that last line is what brings the final line
    // end back.
    return morvex::PaneFileBytes(PaneText(bytes, format).split('\n'), format);
}

} // namespace

class TextPaneTest : public QObject {
    Q_OBJECT

private slots:
    void everyByteComesBackInEveryFormat_data() {
        QTest::addColumn<Encoding>("encoding");
        QTest::addColumn<PaneLineEnd>("lineEnd");
        // The rows come from kEncodings itself, so an encoding added to that table is tested here
        // without a change.
        for (const morvex::EncodingInfo& info : morvex::kEncodings) {
            for (auto [name, end] :
                 {std::pair{"CR LF", PaneLineEnd::CrLf}, std::pair{"LF", PaneLineEnd::Lf},
                  std::pair{"CR", PaneLineEnd::Cr}}) {
                // The name is formatted as by printf, so the data of letter must end in a NUL.
                QTest::addRow("%s %s", info.letter.data(), name) << info.encoding << end;
            }
        }
    }

    void everyByteComesBackInEveryFormat() {
        QFETCH(Encoding, encoding);
        QFETCH(PaneLineEnd, lineEnd);
        const PaneFormat format{encoding, lineEnd};
        // A format has one line end, but the inputs mix CR LF, LF and CR, so the ends of the other
        // kinds have to survive inside a line. In 65536 random bytes a given pair, such as CR LF,
        // turns up about once on average. The written strings add UTF-8 that breaks off, such as a
        // lead byte followed by "(".
        for (const Bytes& bytes :
             {Every256Bytes(), RandomBytes(65536, 1), RandomBytes(65536, 2),
              Bytes("a\r\n\r\nb\rc\nd\r\r\n\n\r"), Bytes("\xC3\xA1\xC3(\xE2\x82\xAC\xF0\x9F\x98"),
              // characters that read as marks, and the pieces of a four-byte character
              Bytes("\xEF\x9E\x81\xEF\x9C\x8A \xF0\x9F\x98\x80\x80\xED\xA0\x80\xC0\xAF")}) {
            QCOMPARE(RoundTrip(bytes, format), bytes);
        }
    }

    // These names are iconv's own, so the test needs an iconv on the path that knows all four.
    void textAgreesWithIconv_data() {
        QTest::addColumn<Encoding>("encoding");
        QTest::addColumn<QString>("iconvName");
        QTest::newRow("W") << Encoding::W << "CP1250";
        QTest::newRow("L") << Encoding::L << "CP852";
        QTest::newRow("I") << Encoding::I << "ISO-8859-2";
        QTest::newRow("M") << Encoding::M << "MAC-CENTRALEUROPE";
    }

    void textAgreesWithIconv() {
        QFETCH(Encoding, encoding);
        QFETCH(QString, iconvName);
        // Every byte iconv reads as a character, one a line; the others are marks.
        Bytes text;
        Bytes undefined;
        // Starts at the space, leaving out the control characters and with them the line ends. One
        // byte goes to each run because the exit status speaks for the whole input: 224 runs of
        // iconv for a row.
        for (int b = 0x20; b < 256; ++b) {
            const Bytes byte(1, static_cast<char>(b));
            if (morvex::test::RunProgram({"iconv", "-f", iconvName.toStdString(), "-t", "UTF-8"},
                                         byte)
                    .status == 0) {
                text += byte + "\n";
            } else {
                undefined += byte;
            }
        }
        const auto utf8 =
            morvex::test::RunProgram({"iconv", "-f", iconvName.toStdString(), "-t", "UTF-8"}, text);
        // An iconv that doesn't know the encoding's name rejects every byte in the loop too, and
        // this status tells that case from a difference between the tables.
        QCOMPARE(utf8.status, 0);
        QCOMPARE(PaneText(text, {encoding, PaneLineEnd::Lf}), QString::fromStdString(utf8.out));
        for (char byte : undefined) {
            // The line end can stay at its default, since a single byte from 0x20 up holds none.
            // The cast keeps 0x81 at 129 where a plain char would make it -127.
            QCOMPARE(PaneText(Bytes(1, byte), {encoding}),
                     QString(QChar(morvex::MarkOf(static_cast<unsigned char>(byte)))));
        }
    }

    void utf8ShowsItsCharactersAndMarksWhatIsNotUtf8() {
        const PaneFormat utf8{Encoding::U, PaneLineEnd::Lf};
        QCOMPARE(PaneText("Žluťoučký 😀\nkůň", utf8), QString("Žluťoučký 😀\nkůň"));
        // The literal is cut after \xE1 because a hex escape takes all the hex digits that follow,
        // and "b" is one. 0xE1 wants continuation bytes and gets a letter, 0xC3 stands at the end,
        // so both become marks.
        QCOMPARE(PaneText("a\xE1"
                          "b\xC3",
                          utf8),
                 "a" + QString(QChar(morvex::MarkOf(0xE1))) + "b" + QChar(morvex::MarkOf(0xC3)));
        // A character that reads as a mark is shown as marks of its bytes.
        const QChar marks[] = {QChar(morvex::MarkOf(0xEF)), QChar(morvex::MarkOf(0x9E)),
                               QChar(morvex::MarkOf(0x81))};
        // A mark goes back to one byte. Shown as itself, this character would come back as one
        // byte instead of its three.
        QCOMPARE(PaneText("\xEF\x9E\x81", utf8), QString(marks, 3));
    }

    void lineEndsSplitOnTheMostFrequentKind_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<PaneLineEnd>("lineEnd");
        QTest::addColumn<QString>("text");
        const QString cr = QChar(morvex::MarkOf('\r'));
        const QString lf = QChar(morvex::MarkOf('\n'));
        // With no line end to count, CR LF is the answer.
        QTest::newRow("none") << QByteArray("abc") << PaneLineEnd::CrLf << "abc";
        QTest::newRow("LF") << QByteArray("a\nb\n") << PaneLineEnd::Lf << "a\nb\n";
        QTest::newRow("CR") << QByteArray("a\rb\r") << PaneLineEnd::Cr << "a\nb\n";
        QTest::newRow("CR LF") << QByteArray("a\r\nb") << PaneLineEnd::CrLf << "a\nb";
        // LF leads by two to one, so the text splits at LF and the CR before the second LF stays
        // in its line as a mark.
        QTest::newRow("LF, one CR LF")
            << QByteArray("a\nb\r\nc\n") << PaneLineEnd::Lf << "a\nb" + cr + "\nc\n";
        QTest::newRow("CR LF, one LF and CR") << QByteArray("a\r\nb\nc\rd\r\n") << PaneLineEnd::CrLf
                                              << "a\nb" + lf + "c" + cr + "d\n";
        // CR LF counts as a kind of its own. Were its LF counted with the lone one, LF would win
        // by two to one; as it is, one stands against one and the tie goes to CR LF.
        QTest::newRow("tie") << QByteArray("a\nb\r\n") << PaneLineEnd::CrLf << "a" + lf + "b\n";
    }

    void lineEndsSplitOnTheMostFrequentKind() {
        QFETCH(QByteArray, bytes);
        QFETCH(PaneLineEnd, lineEnd);
        QFETCH(QString, text);
        // The column is a QByteArray, a type Qt can already store in a row; the functions under
        // test get a std::string.
        const std::string raw = bytes.toStdString();
        QCOMPARE(morvex::LineEndOf(raw), lineEnd);
        QCOMPARE(PaneText(raw, {Encoding::W, lineEnd}), text);
    }

    void countsTheCharactersAnEncodingLacks() {
        const QString text = "Жł€😀 č";
        QCOMPARE(morvex::CountUnencodable(text, Encoding::I), 3); // Ж € 😀
        QCOMPARE(morvex::CountUnencodable(text, Encoding::W), 2); // Ж 😀
        // All but the space are outside ASCII. The emoji counts once although it takes two QChars.
        QCOMPARE(morvex::CountUnencodable(text, Encoding::US), 5);
        QCOMPARE(morvex::CountUnencodable(text, Encoding::U), 0);
        // A character the encoding lacks is written as one "?", the emoji too: six characters give
        // six bytes. A single line gets no line end.
        QCOMPARE(morvex::PaneFileBytes({text}, {Encoding::W}), Bytes("?\xB3\x80? \xE8"));
    }

    void aPaneReshowsItsBytesInAnotherEncoding() {
        TextPane pane(Encoding::W);
        const Bytes bytes = "\x9E\xE1\n\x81z\n";
        pane.ShowBytes(bytes, Encoding::W);
        // Two LFs and no other line end, so ShowBytes settles on LF by itself.
        QCOMPARE(pane.Format(), (PaneFormat{Encoding::W, PaneLineEnd::Lf}));
        QCOMPARE(pane.toPlainText(), "žá\n" + QString(QChar(morvex::MarkOf(0x81))) + "z\n");
        // ShowIn reads the held bytes anew instead of converting the text, so 0x81, a mark in
        // Windows 1250, turns into a letter in Latin II while Bytes() stays the same.
        pane.ShowIn(Encoding::L);
        QCOMPARE(pane.toPlainText(), QString("×ß\nüz\n"));
        QCOMPARE(pane.Bytes(), bytes);
        pane.ShowIn(Encoding::U); // not UTF-8: marks, and the same bytes
        QCOMPARE(pane.Bytes(), bytes);
        pane.ShowIn(Encoding::W);
        QCOMPARE(pane.toPlainText(), "žá\n" + QString(QChar(morvex::MarkOf(0x81))) + "z\n");
    }

    void typingACharacterTheEncodingLacksIsCounted() {
        TextPane pane(Encoding::I);
        QSignalSpy counted(&pane, &TextPane::UnencodableChanged);
        pane.insertPlainText("Жук");
        QCOMPARE(pane.Unencodable(), 3);
        // One insertion of three letters gives one signal, not three.
        QCOMPARE(counted.size(), 1);
        pane.ShowIn(Encoding::U); // UTF-8 has them all, and the text was '?' all along
        QCOMPARE(pane.toPlainText(), QString("???"));
        QCOMPARE(pane.Unencodable(), 0);
        pane.insertPlainText("Жук");
        QCOMPARE(pane.Unencodable(), 0);
    }

    void eachMarkIsDrawnWithItsOwnLabelAndRoom() {
        TextPane pane(Encoding::W);
        pane.resize(400, 100);
        pane.show();
        // The pane has to be on the screen and laid out before cursorRect and the grabbed picture
        // mean anything.
        QVERIFY(QTest::qWaitForWindowExposed(&pane));
        // The pane drawn with one mark after an "a", and where the mark stands.
        const auto drawn = [&pane](unsigned char byte) {
            // Positions 1 and 2 lie on either side of the mark, and the area starts 2 pixels right
            // of the first. With the cursor at 14 and then at 40 the area begins at 16 and is 40 -
            // 14 - 2 = 24 wide.
            pane.setPlainText(QString("a") + QChar(morvex::MarkOf(byte)) + "b");
            QTextCursor cursor(pane.document());
            cursor.setPosition(1);
            const QRect before = pane.cursorRect(cursor);
            cursor.setPosition(2);
            const QRect after = pane.cursorRect(cursor);
            const QRect area(before.left() + 2, before.top(), after.left() - before.left() - 2,
                             before.height());
            return std::pair{area, pane.viewport()->grab().toImage().copy(area)};
        };
        const auto [area, first] = drawn(0x81);
        const auto [sameArea, second] = drawn(0x8D);
        // Pictures of different sizes are unequal whatever they show, so the last check says
        // something about the labels only once the areas agree.
        QCOMPARE(area, sameArea);
        // Room for the two letters of the label, whatever the font gives the character.
        QFont label = pane.font();
        // Needs a font set in points: pointSizeF() is -1 for one set in pixels.
        label.setPointSizeF(label.pointSizeF() * 0.65);
        QVERIFY(area.width() >= QFontMetrics(label).horizontalAdvance("88"));
        // A missing glyph's box looks the same for both marks; their labels differ.
        QVERIFY(first != second);
    }

    void thePaneWithTheFocusIsFramed() {
        QWidget window;
        auto* layout = new QHBoxLayout(&window);
        const auto panes = std::array{new TextPane(Encoding::W), new TextPane(Encoding::W)};
        for (TextPane* pane : panes) {
            // The layout is already installed on the window, so adding a pane gives it to the
            // window, which deletes both panes when it goes out of scope.
            layout->addWidget(pane);
        }
        window.resize(400, 200);
        window.show();
        // A widget gets the keyboard focus only in an active window.
        QVERIFY(QTest::qWaitForWindowActive(&window));
        const QColor highlight = panes[0]->palette().color(QPalette::Highlight);
        // Samples the middle of the left edge and the middle of the bottom edge. The bottom of a
        // QRect is its last row, height minus one, so both points lie inside the picture.
        const auto framed = [&highlight](TextPane* pane) {
            const QImage image = pane->viewport()->grab().toImage();
            const QRect edge = image.rect();
            return image.pixelColor(edge.left(), edge.center().y()) == highlight &&
                   image.pixelColor(edge.center().x(), edge.bottom()) == highlight;
        };
        for (TextPane* focused : panes) {
            focused->setFocus();
            QTRY_VERIFY(focused->hasFocus());
            QTRY_VERIFY(framed(focused));
            // The frame has to move, not just appear: in the second round the first pane must have
            // lost the one it had.
            QVERIFY(!framed(focused == panes[0] ? panes[1] : panes[0]));
        }
    }
};

QTEST_MAIN(TextPaneTest)
#include "TextPaneTest.moc"
