#pragma once

#include <QString>

#include <functional>

class QWidget;

// An OK/Cancel confirmation over the window. It never waits: `answer` gets true for OK,
// false for Cancel or any other way of closing it. Texts are translation keys.
class ConfirmDialog
{
public:
    ConfirmDialog() = delete;

    static void open(QWidget *context, const QString &title, const QString &message, const QString &okLabel,
                     const QString &cancelLabel, std::function<void(bool)> answer);
};
