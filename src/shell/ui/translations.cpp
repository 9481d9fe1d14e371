#include "translations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>

namespace wensi::shell {

namespace {

// The few texts of Qt's file dialogs that Qt's own Chinese translations
// lack: the file type column names a folder "Folder" (the texts moved to a
// new context in Qt 6 and the translation files were not carried along).
// File types come from the MIME database, which is Chinese already.
class FileTypeTexts : public QTranslator
{
public:
    using QTranslator::QTranslator;

    bool isEmpty() const override { return false; }

    QString translate(const char *context, const char *sourceText, const char *, int) const override
    {
        if (qstrcmp(context, "QAbstractFileIconProvider") != 0)
            return QString();
        static const struct
        {
            const char *source;
            const char16_t *chinese;
        } texts[] = {{"Folder", u"文件夹"},      {"File Folder", u"文件夹"}, {"Drive", u"驱动器"},
                     {"Shortcut", u"快捷方式"}, {"Alias", u"替身"},         {"Unknown", u"未知"}};
        for (const auto &text : texts) {
            if (qstrcmp(sourceText, text.source) == 0)
                return QString::fromUtf16(text.chinese);
        }
        return QString();
    }
};

} // namespace

bool installQtTranslations(QCoreApplication &app)
{
    QCoreApplication::installTranslator(new FileTypeTexts(&app));
    auto *translator = new QTranslator(&app);
    if (!translator->load(QStringLiteral("qtbase_zh_CN"), QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        delete translator;
        return false;
    }
    return QCoreApplication::installTranslator(translator);
}

} // namespace wensi::shell
