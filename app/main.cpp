#include "common/rundir.h"
#include "common/runhome.h"
#include "common/ui/qtdialogs.h"
#include "shell/ui/fonts.h"
#include "shell/ui/mainwindow.h"
#include "shell/ui/translations.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QFileInfo>
#include <QScreen>
#include <QTimer>
#include <QUrl>
#include <QWindow>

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
    // The first window paints before the hidden panels are built; they
    // follow at once, before any input is taken.
    wensi::shell::MainWindow window(startingRunDir(), dialogs, nullptr,
                                    wensi::shell::MainWindow::StartOrder::WindowFirst);
    dialogs.setParent(&window);
    if (const QScreen *screen = window.screen())
        window.fitToScreen(screen->availableGeometry());
    window.show();
    // Once the window system has put its frame around the window, the frame
    // is fitted in as well.
    QTimer::singleShot(300, &window, [&window] {
        const QScreen *screen = window.screen();
        const QRect outer = window.frameGeometry();
        if (!screen || screen->availableGeometry().contains(outer))
            return;
        const QRect inner = window.geometry();
        window.fitToScreen(screen->availableGeometry(),
                           QMargins(inner.left() - outer.left(), inner.top() - outer.top(),
                                    outer.right() - inner.right(), outer.bottom() - inner.bottom()));
    });
    if (!parser.positionalArguments().isEmpty()) {
        // A path, or the file: address some file managers hand over.
        const QString named = parser.positionalArguments().constFirst();
        const QUrl url(named);
        const QString path = url.isLocalFile() ? url.toLocalFile() : named;
        window.openWhenStarted(QFileInfo(path).absoluteFilePath());
    }
    QTimer checking;
    int triesLeft = 600; // a minute
    if (parser.isSet(checkStart)) {
        // Once the window system has put the main window on the screen: say
        // so and close through the normal shutdown.
        QObject::connect(&checking, &QTimer::timeout, &window, [&] {
            const bool shown = window.isVisible() && window.windowHandle() && window.windowHandle()->isExposed();
            if (!shown && --triesLeft > 0)
                return;
            checking.stop();
            if (!shown) {
                std::fprintf(stderr, "wensibao: the main window did not show\n");
                QCoreApplication::exit(1);
                return;
            }
            std::printf("wensibao: main window shown, run directory %s\n", qUtf8Printable(window.runDir().root()));
            std::fflush(stdout);
            if (!window.close())
                QCoreApplication::exit(1);
        });
        checking.start(100);
    }
    return app.exec();
}
