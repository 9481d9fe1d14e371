// The piecewise copy of the editor text that the backups and the automatic
// save write from must follow every kind of edit the editor allows.
#include "document/ui/textmirror.h"

#include "common/ui/editorops.h"

#include <QApplication>
#include <QClipboard>
#include <QRegularExpression>
#include <QTest>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>

using namespace wensi;
using wensi::document::TextMirror;

// Each row applies one kind of edit to a real QTextEdit, and the mirror is then compared with the
// document's own raw text, which serves as the reference.
class TestTextMirror : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void followsEveryEdit_data();
    void followsEveryEdit();
    void oneMirrorPerDocument();
};

void TestTextMirror::init()
{
    // Falling back to reading the whole text works, but is what the mirror
    // is there to avoid.
    QTest::failOnWarning(QRegularExpression(QStringLiteral("out of step|differed")));
}

void TestTextMirror::followsEveryEdit_data()
{
    // The edit itself is the row's data. The functions run after this slot has returned, so they
    // capture the two helpers below by value.
    QTest::addColumn<std::function<void(QTextEdit &)>>("edit");
    // Types through key events, as a user would. A newline becomes the Return key without text;
    // other characters travel as text with Key_unknown.
    const auto type = [](QTextEdit &e, const QString &text) {
        for (const QChar c : text)
            QTest::sendKeyEvent(QTest::Click, &e, c == u'\n' ? Qt::Key_Return : Qt::Key_unknown, c == u'\n' ? QString() : QString(c),
                                Qt::NoModifier);
    };
    // Without an anchor it just moves the caret. With one, the anchor is placed first and the
    // caret dragged from it: (10, 2) selects 2 to 10 with the caret at 10.
    const auto moveTo = [](QTextEdit &e, int position, int anchor = -1) {
        QTextCursor c = e.textCursor();
        c.setPosition(anchor < 0 ? position : anchor);
        if (anchor >= 0)
            c.setPosition(position, QTextCursor::KeepAnchor);
        e.setTextCursor(c);
    };
    QTest::newRow("typing at the end, the start and the middle") << std::function([=](QTextEdit &e) {
        // characterCount() includes the final paragraph separator, so the last valid caret
        // position is one less.
        moveTo(e, e.document()->characterCount() - 1);
        type(e, QStringLiteral("尾\n新段"));
        moveTo(e, 0);
        type(e, QStringLiteral("头"));
        moveTo(e, 5);
        type(e, QStringLiteral("中\n"));
    });
    QTest::newRow("backspace and delete across paragraph ends") << std::function([=](QTextEdit &e) {
        // From 4 the backspaces remove the characters at 3, 2 and 1. The deletes then take 字, the
        // paragraph break and 第, joining the first two paragraphs.
        moveTo(e, 4);
        for (int i = 0; i < 3; ++i)
            QTest::keyClick(&e, Qt::Key_Backspace);
        for (int i = 0; i < 3; ++i)
            QTest::keyClick(&e, Qt::Key_Delete);
    });
    QTest::newRow("selection typed over, then undo and redo") << std::function([=](QTextEdit &e) {
        // The selection covers two paragraph breaks, so one typed character replaces text from
        // several blocks at once, and each undo brings them back together.
        moveTo(e, 10, 2);
        type(e, QStringLiteral("替"));
        e.undo();
        e.redo();
        e.undo();
    });
    QTest::newRow("paste of several paragraphs") << std::function([=](QTextEdit &e) {
        QApplication::clipboard()->setText(QStringLiteral("甲\n乙\n\n丙"));
        moveTo(e, 3);
        e.paste();
        moveTo(e, e.document()->characterCount() - 1);
        e.paste();
    });
    QTest::newRow("whole text replaced by a tool, one undo step") << std::function([=](QTextEdit &e) {
        // Mixes \r\n with a lone \r, so the conversion of line ends is part of the edit the mirror
        // must follow.
        editorops::replaceText(&e, QByteArray("x\r\ny\rz"));
        e.undo();
    });
    QTest::newRow("set anew, cleared, set again") << std::function([=](QTextEdit &e) {
        e.setPlainText(QStringLiteral("新\n文本"));
        // Leaves an empty document, from which the next key has to start.
        e.clear();
        type(e, QStringLiteral("再"));
        e.setPlainText(QString(40000, u'长'));
    });
    QTest::newRow("select all and delete") << std::function([=](QTextEdit &e) {
        e.selectAll();
        QTest::keyClick(&e, Qt::Key_Delete);
        type(e, QStringLiteral("空"));
    });
    // Qt reports format changes through the document's change signals too, so the mirror hears of
    // an edit although the characters are the same.
    QTest::newRow("colour and size of a stretch change no text") << std::function([=](QTextEdit &e) {
        moveTo(e, 8, 1);
        e.setTextColor(Qt::red);
        e.setFontPointSize(20);
        e.document()->setDefaultFont(QFont(QStringLiteral("宋体"), 14));
    });
    QTest::newRow("edit inside a long text across pieces") << std::function([=](QTextEdit &e) {
        e.setPlainText(QString(100000, u'长'));
        // Replaces 50000 characters with one, leaving 50001; the paste near the start then brings
        // the length to 100001.
        moveTo(e, 60000, 10000);
        type(e, QStringLiteral("断"));
        QApplication::clipboard()->setText(QString(50000, u'贴'));
        moveTo(e, 5);
        e.paste();
    });
}

void TestTextMirror::followsEveryEdit()
{
    QFETCH(std::function<void(QTextEdit &)>, edit);
    QTextEdit editor;
    // Makes pasting insert plain text.
    editor.setAcceptRichText(false);
    editor.setPlainText(QStringLiteral("第一段文字\n第二段\n\n第四段，乗风破浪"));
    editor.show();
    editor.setFocus();
    // The text is already there when the mirror is made, so it has to begin with a copy of it and
    // not wait for the first edit.
    TextMirror *mirror = TextMirror::of(editor.document());
    QCOMPARE(mirror->text(), editor.document()->toRawText());
    // Each reported edit takes text that was there and brings text that is.
    QString before = mirror->text();
    qsizetype size = before.size();
    // Flags are collected because a failing check inside the lambda would return from the lambda
    // alone and let the test carry on.
    bool wentWasThere = true;
    bool cameIsThere = true;
    connect(mirror, &TextMirror::edited, this, [&](QStringView went, QStringView came) {
        wentWasThere = wentWasThere && before.contains(went);
        cameIsThere = cameIsThere && mirror->text().contains(came);
        size += came.size() - went.size();
        // Must come last: by the time the signal arrives the mirror holds the new text, so the
        // removed part can be looked up only in the copy kept from before.
        before = mirror->text();
    });
    edit(editor);
    QCOMPARE(mirror->text(), editor.document()->toRawText());
    QVERIFY(wentWasThere);
    QVERIFY(cameIsThere);
    // The reported differences must add up to the final length, which exposes an edit that was
    // left out or reported twice.
    QCOMPARE(size, mirror->text().size());
}

void TestTextMirror::oneMirrorPerDocument()
{
    QTextDocument document;
    document.setPlainText(QStringLiteral("a\nb"));
    TextMirror *mirror = TextMirror::of(&document);
    QCOMPARE(TextMirror::of(&document), mirror);
    // Raw text separates paragraphs with U+2029, not with a newline.
    QCOMPARE(mirror->text(), QStringLiteral("a\u2029b"));
    // A plain document without a view still reports its changes.
    QTextCursor(&document).insertText(QStringLiteral("c"));
    // A new cursor stands at position 0, so the letter lands in front.
    QCOMPARE(mirror->text(), QStringLiteral("ca\u2029b"));
}

QTEST_MAIN(TestTextMirror)
#include "tst_textmirror.moc"
