/*
 * Lays out the tag options of one page and reads them back. The constructor gives each control an
 * object name, and the static readers find the controls below a scope widget by that name, so a
 * name changed on one side only makes the reader fall back to its default. A null scope or a
 * control not found reads as unchecked or depth 0, and a list not found is not filled. The object
 * itself keeps just the page, which it needs to answer as the FieldTagOptions it provides to the
 * workbench.
 */
#include "tagoptions.h"

#include "common/ui/workbench.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>

#include <algorithm>

namespace wensi::templates {

namespace {

// The layout of parent must be set before the first call, since it is used here unchecked. Radio
// buttons of one parent exclude each other, so each group box keeps a choice of its own.
QRadioButton *radio(QWidget *parent, const QString &name, const QString &caption, bool checked)
{
    auto *button = new QRadioButton(caption, parent);
    button->setObjectName(name);
    button->setChecked(checked);
    parent->layout()->addWidget(button);
    return button;
}

bool isChecked(const QWidget *scope, const QString &name)
{
    const auto *button = scope ? scope->findChild<const QRadioButton *>(name) : nullptr;
    return button && button->isChecked();
}

} // namespace

TagOptions::TagOptions(Workbench &workbench, QObject *parent)
    : QObject(parent)
{
    // Without the page nothing is built or provided, and m_page stays null, which the readers
    // accept.
    QWidget *page = workbench.auxiliaryPage(1);
    if (!page)
        return;
    m_page = page;

    auto *order = new QGroupBox(QStringLiteral("标签选项"), page);
    order->setObjectName(QStringLiteral("标签选项"));
    order->setLayout(new QHBoxLayout);
    radio(order, QStringLiteral("同序选框"), QStringLiteral("同"), false);
    radio(order, QStringLiteral("乱序选框"), QStringLiteral("乱"), false);
    radio(order, QStringLiteral("无序选框"), QStringLiteral("无"), true);
    order->layout()->setContentsMargins(6, 2, 6, 2);
    order->setGeometry(530, 4, 150, std::max(48, order->sizeHint().height()));

    auto *category = new QGroupBox(QStringLiteral("#标签选项"), page);
    category->setObjectName(QStringLiteral("#标签选项"));
    category->setLayout(new QHBoxLayout);
    radio(category, QStringLiteral("分类同序选框"), QStringLiteral("同"), false);
    radio(category, QStringLiteral("分类无序选框"), QStringLiteral("无"), true);
    auto *depth = new QLineEdit(QStringLiteral("10"), category);
    depth->setObjectName(QStringLiteral("层级框1"));
    depth->setMaximumWidth(36);
    category->layout()->addWidget(depth);
    // The buttons beside the depth step it by one within its bounds.
    const auto stepper = [category, depth](const QString &name, const QString &caption, int step) {
        auto *button = new QPushButton(caption, category);
        button->setObjectName(name);
        button->setMaximumWidth(24);
        category->layout()->addWidget(button);
        QObject::connect(button, &QPushButton::clicked, depth, [depth, step] {
            // The text is read at the click, so a depth typed by hand is the starting point. At 0
            // the minus button gives -1, which is clamped back to 0.
            const int now = boundedCount(depth->text(), kMaxCategoryDepth);
            depth->setText(QString::number(std::clamp(now + step, 0, kMaxCategoryDepth)));
        });
    };
    stepper(QStringLiteral("增加按钮"), QStringLiteral("+"), 1);
    stepper(QStringLiteral("减少按钮"), QStringLiteral("-"), -1);
    category->layout()->setContentsMargins(6, 2, 6, 2);
    // Placed below the first group: with a height of 48 that one ends at 51, so this one starts at
    // 56.
    category->setGeometry(530, order->geometry().bottom() + 5, 210, std::max(48, category->sizeHint().height()));

    auto *working = new QListWidget(page);
    working->setObjectName(QStringLiteral("执行变量列表框"));
    working->setVisible(false);
    workbench.provide<FieldTagOptions>(this);
}

bool TagOptions::sameOrder() const
{
    return fieldMode(m_page) == OrderMode::Same;
}

void TagOptions::listTags(const QList<Gbk> &tags)
{
    showWorkingList(m_page, tags);
}

OrderMode TagOptions::generatorMode(const QWidget *scope)
{
    if (isChecked(scope, QStringLiteral("同序选框")))
        return OrderMode::Same;
    if (isChecked(scope, QStringLiteral("乱序选框")))
        return OrderMode::Distinct;
    // Also the answer when none of the buttons is found.
    return OrderMode::Free;
}

OrderMode TagOptions::fieldMode(const QWidget *scope)
{
    return isChecked(scope, QStringLiteral("同序选框")) ? OrderMode::Same : OrderMode::Free;
}

bool TagOptions::categorySameOrder(const QWidget *scope)
{
    return isChecked(scope, QStringLiteral("分类同序选框"));
}

int TagOptions::categoryDepth(QWidget *scope)
{
    auto *box = scope ? scope->findChild<QLineEdit *>(QStringLiteral("层级框1")) : nullptr;
    if (!box)
        return 0;
    bool clamped = false;
    const int depth = boundedCount(box->text(), kMaxCategoryDepth, &clamped);
    // Only a clamped number is written back; other text stays as typed.
    if (clamped)
        box->setText(QString::number(depth));
    return depth;
}

void TagOptions::showWorkingList(const QWidget *scope, const QList<Gbk> &tags)
{
    auto *list = scope ? scope->findChild<QListWidget *>(QStringLiteral("执行变量列表框")) : nullptr;
    if (!list)
        return;
    list->clear();
    for (const Gbk &tag : tags)
        list->addItem(decode(tag));
}

} // namespace wensi::templates
