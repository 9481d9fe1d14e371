#include "common/rundir.h"
#include "common/ui/qtdialogs.h"
#include "shell/ui/fonts.h"
#include "shell/ui/mainwindow.h"
#include "shell/ui/translations.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    wensi::shell::installFontSubstitutes();
    wensi::shell::installQtTranslations(app);
    wensi::QtDialogs dialogs;
    wensi::shell::MainWindow window(wensi::RunDir::ofApplication(), dialogs);
    dialogs.setParent(&window);
    window.show();
    return app.exec();
}
