#include "PasswordField.h"

#include <QAction>
#include <QLineEdit>

#include "ui/settings/SettingTextField.h"

void PasswordField::apply(SettingTextField *field)
{
    auto *line = field->findChild<QLineEdit *>(QStringLiteral("input"));
    if (!line)
        return;
    line->setEchoMode(QLineEdit::Password);
    QAction *toggle = line->addAction(QIcon::fromTheme(QStringLiteral("view-reveal")), QLineEdit::TrailingPosition);
    toggle->setObjectName(QStringLiteral("showPassword"));
    toggle->setCheckable(true);
    toggle->setText(QStringLiteral(u"👁"));
    QObject::connect(toggle, &QAction::toggled, line, [line](bool shown) {
        line->setEchoMode(shown ? QLineEdit::Normal : QLineEdit::Password);
    });
}

QString PasswordField::mask(const QString &password)
{
    return password.isEmpty() ? QString() : QStringLiteral(u"••••••••");
}
