/*
 * Presents a row to assistive technology as a button: the factory wraps the widget, text()
 * supplies its name and doAction() turns a press into tap().
 */
#include "TapRowAccessible.h"

#include "ui/compact/TapRow.h"

#include <QLabel>

TapRowAccessible::TapRowAccessible(TapRow *row)
    : QAccessibleWidget(row, QAccessible::Button)
{
}

QAccessibleInterface *TapRowAccessible::factory(const QString &className, QObject *object)
{
    // Qt also asks with the names of the base classes, so a subclass of TapRow can match too;
    // nullptr leaves the object to other factories.
    if (className == QLatin1String("TapRow") && object && object->isWidgetType())
        return new TapRowAccessible(static_cast<TapRow *>(object));
    return nullptr;
}

TapRow *TapRowAccessible::row() const
{
    return static_cast<TapRow *>(widget());
}

QString TapRowAccessible::text(QAccessible::Text type) const
{
    if (type != QAccessible::Name || !row()->accessibleName().isEmpty())
        return QAccessibleWidget::text(type);
    // The row reads as what it shows, in the language it shows it.
    QStringList texts;
    for (const QLabel *label : row()->findChildren<QLabel *>()) {
        // isHidden() looks at the label's own flag, not at its ancestors. Texts "A" and " B " are
        // read as "A B".
        if (!label->isHidden() && !label->text().trimmed().isEmpty())
            texts.append(label->text().trimmed());
    }
    return texts.join(QLatin1Char(' '));
}

QStringList TapRowAccessible::actionNames() const
{
    return {pressAction()};
}

void TapRowAccessible::doAction(const QString &actionName)
{
    // tap() emits without checking the enabled state, so a disabled row has to be turned away
    // here.
    if (actionName == pressAction() && row()->isEnabled())
        row()->tap();
}
