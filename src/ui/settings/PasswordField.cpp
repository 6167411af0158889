#include "PasswordField.h"

#include <QAction>
#include <QLineEdit>
#include <QToolButton>

#include "ui/i18n/TranslationBinding.h"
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
    // Named in the interface language, for what a press does now.
    const auto name = [toggle] {
        toggle->setText(TranslationBinding::tr(toggle->isChecked() ? QStringLiteral(u"隐藏密码") : QStringLiteral(u"显示密码")));
    };
    TranslationBinding::bind(toggle, name);
    QObject::connect(toggle, &QAction::toggled, line, [line, toggle, ink, name](bool shown) {
        line->setEchoMode(shown ? QLineEdit::Normal : QLineEdit::Password);
        toggle->setIcon(AppIcons::icon(shown ? QStringLiteral("eye-off") : QStringLiteral("eye"), ink, 15));
        name();
    });
    // The field shows the action as a button of its own; assistive technology toggles that
    // button's state, which a click would pass on to the action.
    for (QObject *shown : toggle->associatedObjects()) {
        if (auto *button = qobject_cast<QToolButton *>(shown))
            QObject::connect(button, &QToolButton::toggled, toggle, [toggle](bool checked) { toggle->setChecked(checked); });
    }
}

QString PasswordField::mask(const QString &password)
{
    return password.isEmpty() ? QString() : QStringLiteral(u"••••••••");
}
