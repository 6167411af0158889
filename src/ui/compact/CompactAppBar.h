#pragma once

#include <QString>

class QToolButton;
class QWidget;

// The app bar of a page that the compact settings push: a back arrow that closes the page,
// the translated title and, when asked for, a circled-plus action at the right.
class CompactAppBar
{
public:
    CompactAppBar() = delete;

    // `action`, when given, receives the add button (object name "addAction").
    static QWidget *make(const QString &titleKey, QWidget *page, QToolButton **action = nullptr);
    // A delete button in the theme's error colour (object name `name`), read by assistive
    // technology as deleting `item`.
    static QToolButton *deleteButton(const QString &name, const QString &item, QWidget *parent);
};
