#pragma once

#include <QAccessibleWidget>

class TapRow;

// A compact list row as assistive technology sees it: a button whose press taps the row,
// named by its accessible name or, without one, by the texts it shows.
class TapRowAccessible : public QAccessibleWidget
{
public:
    explicit TapRowAccessible(TapRow *row);

    // For QAccessible::installFactory.
    static QAccessibleInterface *factory(const QString &className, QObject *object);

    QString text(QAccessible::Text type) const override;
    QStringList actionNames() const override;
    void doAction(const QString &actionName) override;

private:
    TapRow *row() const;
};
