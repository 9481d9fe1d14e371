// The dialogs as the author meets them, driven while they are open.
#include "common/ui/qtdialogs.h"

#include <QApplication>
#include <QFontDatabase>
#include <QFontDialog>
#include <QFontInfo>
#include <QTest>
#include <QTimer>

using namespace wensi;

class TestQtDialogs : public QObject
{
    Q_OBJECT
private slots:
    void fontDialogOpensOnTheEditorsFace();
};

void TestQtDialogs::fontDialogOpensOnTheEditorsFace()
{
    // 宋体 is drawn by an installed Chinese face, as the program arranges.
    const QString face = QStringLiteral("Noto Serif CJK SC");
    if (!QFontDatabase::families().contains(face))
        QSKIP("no Chinese serif face installed (fonts-noto-cjk)");
    QFont::insertSubstitution(QStringLiteral("宋体"), face);
    const QFont editorFont(QStringLiteral("宋体"), 12);
    QCOMPARE(QFontInfo(editorFont).family(), face);

    QtDialogs dialogs;
    QString shown;
    int shownSize = 0;
    QTimer::singleShot(0, this, [&] {
        auto *dialog = qobject_cast<QFontDialog *>(QApplication::activeModalWidget());
        QVERIFY(dialog);
        shown = dialog->currentFont().family();
        shownSize = dialog->currentFont().pointSize();
        dialog->accept();
    });
    const std::optional<QFont> chosen = dialogs.font(editorFont);
    QCOMPARE(shown, face);
    QCOMPARE(shownSize, 12);
    // Kept as it was, the font keeps the name the program gave it.
    QVERIFY(chosen);
    QCOMPARE(chosen->family(), QStringLiteral("宋体"));
    QCOMPARE(chosen->pointSize(), 12);
}

QTEST_MAIN(TestQtDialogs)
#include "tst_qtdialogs.moc"
