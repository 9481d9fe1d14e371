/*
 * Switches the window and the backdrop between their own colours and dark ones by replacing
 * palettes. Switching on sets a dark application palette, which controls without colours of their
 * own follow, and then converts the remaining palettes one by one, saving each in m_saved before
 * it is changed. Switching off puts the saved palettes back and then the application's. The menu
 * action and setOn() keep each other in step, with m_on as the state that decides.
 */
#include "darktheme.h"

#include "backdrop.h"
#include "keycolour.h"
#include "mainwindow.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QTextEdit>

namespace wensi::shell {

namespace {

// darken() sends these roles through darkBackground() and the text roles through lightText();
// other roles of a control's own palette, such as the highlight, keep their colours.
constexpr QPalette::ColorRole kBackgrounds[] = {QPalette::Window, QPalette::Base, QPalette::AlternateBase,
                                                QPalette::Button};
constexpr QPalette::ColorRole kTexts[] = {QPalette::WindowText, QPalette::Text, QPalette::ButtonText};
constexpr QPalette::ColorGroup kGroups[] = {QPalette::Active, QPalette::Inactive, QPalette::Disabled};

} // namespace

DarkTheme::DarkTheme(MainWindow &window)
    : QObject(&window)
    , m_window(window)
{
    m_action = new QAction(QStringLiteral("深色主题"), this);
    m_action->setObjectName(QStringLiteral("深色主题"));
    m_action->setCheckable(true);
    if (QMenu *writing = window.menu(QStringLiteral("写作")))
        writing->addAction(m_action);
    connect(m_action, &QAction::toggled, this, &DarkTheme::setOn);
}

// Hue stays, saturation drops to a third and lightness is turned over into a narrow dark band: 200
// gives 30 + 55 / 5 = 41, and 100, the lowest value converted, gives 30 + 155 / 5 = 61. Results
// lie below 100, so converting one again leaves it as it is. The key colour must pass unchanged,
// or the areas painted in it would no longer be recognised.
QColor DarkTheme::darkBackground(const QColor &light)
{
    if (light == KeyColour::colour() || light.lightness() < 100)
        return light;
    // White becomes the page's near black (30, 30, 30); lighter greys stay
    // a little lighter than the page, darker ones lighter still.
    return QColor::fromHsl(light.hslHue(), light.hslSaturation() / 3, 30 + (255 - light.lightness()) / 5);
}

// Black, lightness 0, becomes 232, the text grey of darkPalette(); 159 becomes 232 - 19 = 213.
// Results are above the limit of 160, so a second pass changes nothing.
QColor DarkTheme::lightText(const QColor &dark)
{
    if (dark.lightness() >= 160)
        return dark;
    return QColor::fromHsl(dark.hslHue(), dark.hslSaturation() / 3, 232 - dark.lightness() / 8);
}

QPalette DarkTheme::darkPalette()
{
    QPalette p;
    const QColor window(45, 45, 48);
    const QColor base(30, 30, 30);
    const QColor text(232, 232, 232);
    p.setColor(QPalette::Window, window);
    p.setColor(QPalette::WindowText, text);
    p.setColor(QPalette::Base, base);
    p.setColor(QPalette::AlternateBase, QColor(40, 40, 42));
    p.setColor(QPalette::ToolTipBase, QColor(60, 60, 64));
    p.setColor(QPalette::ToolTipText, text);
    p.setColor(QPalette::PlaceholderText, QColor(150, 150, 150));
    p.setColor(QPalette::Text, text);
    p.setColor(QPalette::Button, QColor(55, 55, 58));
    p.setColor(QPalette::ButtonText, text);
    p.setColor(QPalette::BrightText, QColor(255, 120, 120));
    p.setColor(QPalette::Light, QColor(80, 80, 84));
    p.setColor(QPalette::Midlight, QColor(66, 66, 70));
    p.setColor(QPalette::Mid, QColor(40, 40, 42));
    p.setColor(QPalette::Dark, QColor(20, 20, 20));
    p.setColor(QPalette::Shadow, QColor(0, 0, 0));
    p.setColor(QPalette::Highlight, QColor(38, 79, 120));
    p.setColor(QPalette::HighlightedText, QColor(255, 255, 255));
    p.setColor(QPalette::Link, QColor(110, 170, 255));
    p.setColor(QPalette::LinkVisited, QColor(190, 140, 255));
    // Must follow the calls above: setColor() without a group writes the disabled group too and
    // would undo this grey.
    for (const QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        p.setColor(QPalette::Disabled, role, QColor(130, 130, 130));
    return p;
}

void DarkTheme::darken(QWidget *widget)
{
    // Only colours a control was given of its own: the rest follows the
    // application's palette.
    if (!widget->testAttribute(Qt::WA_SetPalette)) {
        // Menus and other windows of the main window keep the palette
        // they were polished with: they are given the dark one.
        if (widget->isWindow() && widget != &m_window) {
            m_saved.append({widget, widget->palette()});
            widget->setPalette(darkPalette());
        }
        return;
    }
    QPalette palette = widget->palette();
    m_saved.append({widget, palette});
    for (const QPalette::ColorGroup group : kGroups) {
        for (const QPalette::ColorRole role : kBackgrounds)
            palette.setColor(group, role, darkBackground(palette.color(group, role)));
        for (const QPalette::ColorRole role : kTexts)
            palette.setColor(group, role, lightText(palette.color(group, role)));
    }
    widget->setPalette(palette);
}

void DarkTheme::setOn(bool on)
{
    if (on == m_on)
        return;
    // Set before setChecked(), which emits toggled() when the call did not come from the menu and
    // so enters setOn() again; that inner call then returns at the test above.
    m_on = on;
    m_action->setChecked(on);
    // Every palette is saved and changed here: the pictures a panel reads
    // when it first shows go on first, as they would have at start.
    m_window.applyPendingPictures();
    QList<QWidget *> widgets{&m_window};
    widgets += m_window.findChildren<QWidget *>();
    if (Backdrop *backdrop = m_window.backdrop()) {
        widgets.append(backdrop);
        widgets += backdrop->findChildren<QWidget *>();
    }
    if (on) {
        m_application = QApplication::palette();
        QApplication::setPalette(darkPalette());
        m_saved.clear();
        for (QWidget *w : std::as_const(widgets))
            darken(w);
        // The chapter's own text: light on the dark page.
        QTextEdit *editor = m_window.editor();
        // An editor with its own palette was converted in the loop. Otherwise darken() passed it
        // over, so it is saved and given its text colour here.
        if (!editor->testAttribute(Qt::WA_SetPalette)) {
            m_saved.append({editor, editor->palette()});
            QPalette palette = editor->palette();
            palette.setColor(QPalette::Text, darkPalette().color(QPalette::Text));
            editor->setPalette(palette);
        }
    } else {
        // Goes backwards, so that a widget saved more than once ends with its earliest palette.
        // Widgets deleted in the meantime have become null and are skipped.
        for (auto it = m_saved.crbegin(); it != m_saved.crend(); ++it) {
            if (it->first)
                it->first->setPalette(it->second);
        }
        m_saved.clear();
        QApplication::setPalette(m_application);
    }
    if (KeyColour *key = m_window.keyColour())
        key->refresh();
}

} // namespace wensi::shell
