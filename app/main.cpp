#include "common/rundir.h"
#include "common/runhome.h"
#include "common/ui/qtdialogs.h"
#include "shell/ui/fonts.h"
#include "shell/ui/mainwindow.h"
#include "shell/ui/translations.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QFileInfo>
#include <QTimer>

#include <cstdio>

namespace {

// The program's folder when the data tree lies beside it; installed, the
// author's run directory, laid out from the installed tree first.
wensi::RunDir startingRunDir()
{
    QStringList failed;
    const QString root = wensi::runhome::prepareThisProgram(QStringLiteral(WENSI_SEED_FROM_PROGRAM), &failed);
    for (const QString &path : std::as_const(failed))
        std::fprintf(stderr, "wensibao: cannot lay out %s\n", qUtf8Printable(path));
    return wensi::RunDir(root);
}

} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    // Matches the window to its desktop entry and icon.
    QGuiApplication::setDesktopFileName(QStringLiteral(WENSI_APP_ID));
    QCommandLineParser parser;
    parser.addHelpOption();
    const QCommandLineOption checkStart(QStringLiteral("check-start"),
                                        QStringLiteral("Start, say so once the main window shows, and close again."));
    parser.addOption(checkStart);
    parser.addPositionalArgument(QStringLiteral("file"), QStringLiteral("A chapter to open after start-up."),
                                 QStringLiteral("[FILE]"));
    parser.process(app);

    wensi::shell::installFontSubstitutes();
    wensi::shell::installQtTranslations(app);
    wensi::QtDialogs dialogs;
    wensi::shell::MainWindow window(startingRunDir(), dialogs);
    dialogs.setParent(&window);
    window.show();
    if (!parser.positionalArguments().isEmpty())
        window.openWhenStarted(QFileInfo(parser.positionalArguments().constFirst()).absoluteFilePath());
    if (parser.isSet(checkStart)) {
        QTimer::singleShot(0, &window, [&window] {
            std::printf("wensibao: main window shown, run directory %s\n", qUtf8Printable(window.runDir().root()));
            std::fflush(stdout);
            if (!window.close())
                QCoreApplication::exit(1);
        });
    }
    return app.exec();
}
