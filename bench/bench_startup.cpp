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

int runWindow(int argc, char **argv, bool minimal)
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
    // The bundled tree lies beside the programs.
    const QString runDir = QDir(QCoreApplication::applicationDirPath() + QStringLiteral("/../bin")).absolutePath();
    wensi::shell::MainWindow window{wensi::RunDir(runDir), dialogs};
    window.installEventFilter(&painted);
    window.show();
    return app.exec();
}

} // namespace

int main(int argc, char **argv)
{
    if (argc == 2 && qstrcmp(argv[1], "--main") == 0)
        return runWindow(argc, argv, false);
    if (argc == 2 && qstrcmp(argv[1], "--minimal") == 0)
        return runWindow(argc, argv, true);
    QCoreApplication app(argc, argv);
    const QString self = QCoreApplication::applicationFilePath();
    const double ours = wensi::bench::bestOfCommand(5, self + QStringLiteral(" --main"));
    const double floor = wensi::bench::bestOfCommand(5, self + QStringLiteral(" --minimal"));
    return wensi::bench::report("start-up to first painted main window", ours, "one QTextEdit program", floor, 1.5)
               ? 0
               : 1;
}
