#pragma once

class QCoreApplication;

namespace wensi::shell {

// Loads Qt's own Chinese texts (Debian's qt6-translations-l10n) into the
// application, so that the file, font, colour and print dialogs and the
// standard buttons speak Chinese like the rest of the program, whatever the
// desktop's language, together with the few texts of the file dialogs that
// those lack. Returns false when the translation file is missing; the
// dialogs then stay in English. The dates of the file dialogs follow the
// desktop's own locale, as Qt formats them with the system's.
bool installQtTranslations(QCoreApplication &app);

} // namespace wensi::shell
