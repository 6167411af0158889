#include "PasswordField.h"

#include <QAction>
#include <QLineEdit>

#include "ui/settings/SettingTextField.h"
#include "ui/theme/AppIcons.h"
#include "ui/theme/AppTheme.h"

void PasswordField::apply(SettingTextField *field)
{
    auto *line = field->findChild<QLineEdit *>(QStringLiteral("input"));
    if (!line)
        return;
    line->setEchoMode(QLineEdit::Password);
    // An open eye while the text is hidden, a crossed-out one while it is shown.
    const QColor ink = AppTheme::currentScheme().onSurfaceVariant;
    QAction *toggle = line->addAction(AppIcons::icon(QStringLiteral("eye"), ink, 15), QLineEdit::TrailingPosition);
    toggle->setObjectName(QStringLiteral("showPassword"));
    toggle->setCheckable(true);
    toggle->setText(QStringLiteral("Show password"));
    QObject::connect(toggle, &QAction::toggled, line, [line, toggle, ink](bool shown) {
        line->setEchoMode(shown ? QLineEdit::Normal : QLineEdit::Password);
        toggle->setIcon(AppIcons::icon(shown ? QStringLiteral("eye-off") : QStringLiteral("eye"), ink, 15));
        toggle->setText(shown ? QStringLiteral("Hide password") : QStringLiteral("Show password"));
    });
}

QString PasswordField::mask(const QString &password)
{
    return password.isEmpty() ? QString() : QStringLiteral(u"••••••••");
}
