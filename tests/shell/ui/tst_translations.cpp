// Qt's own dialogs speak Chinese like the rest of the program.
#include "shell/ui/translations.h"

#include <QAbstractFileIconProvider>
#include <QApplication>
#include <QDialogButtonBox>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

// Installs the Qt translations on the running application, then checks three texts that Qt itself
// supplies: a standard button, a file dialog label and the type name of a folder.
class TestTranslations : public QObject
{
    Q_OBJECT
private slots:
    void standardButtonsAreChinese();
};

void TestTranslations::standardButtonsAreChinese()
{
    const QString file = QLibraryInfo::path(QLibraryInfo::TranslationsPath) + QStringLiteral("/qtbase_zh_CN.qm");
    // A system without the translation file skips the test instead of failing it.
    if (!QFileInfo::exists(file))
        QSKIP("Qt's Chinese translations (qt6-translations-l10n) are not installed");
    QVERIFY(wensi::shell::installQtTranslations(*qApp));
    // The box is made after the installation because its buttons take their texts when they are
    // created.
    QDialogButtonBox box(QDialogButtonBox::Open | QDialogButtonBox::Cancel);
    QCOMPARE(box.button(QDialogButtonBox::Cancel)->text(), QStringLiteral("取消"));
    QCOMPARE(QCoreApplication::translate("QFileDialog", "Look in:"), QStringLiteral("查找范围："));
    // The type column of the file dialog, which Qt's translations lack.
    QTemporaryDir dir;
    QCOMPARE(QAbstractFileIconProvider().type(QFileInfo(dir.path())), QStringLiteral("文件夹"));
}

QTEST_MAIN(TestTranslations)
#include "tst_translations.moc"
