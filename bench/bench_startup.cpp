// Start-up to the first painted main window, with the bundled data tree,
// beside a minimal Qt Widgets program showing one QTextEdit. Both run as
// fresh processes of this program, so each pays for the application, the
// platform and the fonts the same way.
#include "benchutil.h"

#include "common/rundir.h"
#include "shell/ui/fonts.h"
#include "shell/ui/mainwindow.h"
#include "common/ui/qtdialogs.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QEvent>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTextEdit>

namespace {

// Quits the application at the first paint of the watched window.
class FirstPaint : public QObject
{
public:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Paint)
            QCoreApplication::exit(0);
        return QObject::eventFilter(watched, event);
    }
};

// The program writes below its run directory at start (the backup rotation),
// so it runs on a copy of the bundled tree.
bool copyTree(const QString &from, const QString &to)
{
    QDir().mkpath(to);
    const QDir source(from);
    for (const QFileInfo &entry : source.entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden)) {
        const QString target = to + u'/' + entry.fileName();
        if (entry.isDir()) {
            if (!copyTree(entry.filePath(), target))
                return false;
        } else if (entry.isFile()) {
            if (entry.isExecutable())
                continue;
            if (!QFile::copy(entry.filePath(), target))
                return false;
        }
    }
    return true;
}

int runWindow(int argc, char **argv, bool minimal, const QString &runDir = QString())
{
    QApplication app(argc, argv);
    FirstPaint painted;
    if (minimal) {
        QTextEdit edit;
        edit.installEventFilter(&painted);
        edit.resize(1284, 797);
        edit.show();
        return app.exec();
    }
    wensi::shell::installFontSubstitutes();
    wensi::QtDialogs dialogs;
    wensi::shell::MainWindow window{wensi::RunDir(runDir), dialogs};
    window.installEventFilter(&painted);
    window.show();
    return app.exec();
}

} // namespace

int main(int argc, char **argv)
{
    if (argc == 3 && qstrcmp(argv[1], "--main") == 0)
        return runWindow(argc, argv, false, QString::fromLocal8Bit(argv[2]));
    if (argc == 2 && qstrcmp(argv[1], "--minimal") == 0)
        return runWindow(argc, argv, true);
    QCoreApplication app(argc, argv);
    const QString self = QCoreApplication::applicationFilePath();
    // The bundled tree lies beside the programs.
    QTemporaryDir copy;
    const QString bundled = QDir(QCoreApplication::applicationDirPath() + QStringLiteral("/../bin")).absolutePath();
    if (!copyTree(bundled, copy.path())) {
        std::fprintf(stderr, "cannot copy the bundled tree from %s\n", qPrintable(bundled));
        return 2;
    }
    const double ours = wensi::bench::bestOfCommand(5, self + QStringLiteral(" --main '") + copy.path() + u'\'');
    const double floor = wensi::bench::bestOfCommand(5, self + QStringLiteral(" --minimal"));
    return wensi::bench::report("start-up to first painted main window", ours, "one QTextEdit program", floor, 1.5)
               ? 0
               : 1;
}
