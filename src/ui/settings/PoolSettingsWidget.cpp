/*
 * Shows one form for both adding and editing a pool preset, depending on whether m_model holds a
 * value. A table ties each of the controller's text controllers to a label and to a member of
 * PoolModel, and one loop fills and creates the fields from it. On Save all fields are validated,
 * then editPool() or addPool() is called. The typed text is not passed, because it already sits in
 * the controller.
 */
#include "PoolSettingsWidget.h"

#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "settings/PcSettingController.h"
#include "ui/i18n/TranslationBinding.h"
#include "ui/settings/PasswordField.h"
#include "ui/settings/SettingTextField.h"

PoolSettingsWidget::PoolSettingsWidget(PcSettingController *controller, std::optional<PoolModel> model,
                                       QWidget *parent)
    : QWidget(parent)
    , m_controller(controller)
    , m_model(std::move(model))
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 8, 16, 16);
    layout->setSpacing(16);
    struct Field
    {
        TextFieldController *text;
        QString label;
        QString name;
        // A pointer to member lets the loop below read a different property of the preset for each
        // row.
        std::optional<QString> PoolModel::*value;
    };
    // The order matters: the name must stay first and the password last, because the code after
    // the loop picks them by position.
    const QList<Field> fields = {
        {&controller->poolNameController(), QStringLiteral(u"名称"), QStringLiteral("poolName"), &PoolModel::name},
        {&controller->poolWorkerController(), QStringLiteral("Worker"), QStringLiteral("poolWorker"), &PoolModel::worker},
        {&controller->pool1Controller(), QStringLiteral("Pool 1"), QStringLiteral("pool1"), &PoolModel::pool1},
        {&controller->pool2Controller(), QStringLiteral("Pool 2"), QStringLiteral("pool2"), &PoolModel::pool2},
        {&controller->pool3Controller(), QStringLiteral("Pool 3"), QStringLiteral("pool3"), &PoolModel::pool3},
        {&controller->poolPasswordController(), QStringLiteral("Password"), QStringLiteral("poolPassword"),
         &PoolModel::password},
    };
    // The text controllers outlive this form, so text left from an earlier opening has to be
    // overwritten. A value missing from the preset becomes empty text.
    for (const Field &field : fields) {
        // Each opening starts from the preset being edited, or from empty fields.
        field.text->setText(m_model ? ((*m_model).*field.value).value_or(QString()) : QString());
        auto *input = new SettingTextField(field.text, field.label, 1, &PcSettingController::validatePoolField, this);
        input->setObjectName(field.name);
        layout->addWidget(input);
        m_fields.append(input);
    }
    // An existing preset's name can be read but not changed. The field must contain a QLineEdit
    // named "input", since the pointer found is used directly.
    if (m_model)
        m_fields.constFirst()->findChild<QLineEdit *>(QStringLiteral("input"))->setReadOnly(true);
    PasswordField::apply(m_fields.constLast());

    auto *save = new QPushButton(this);
    save->setObjectName(QStringLiteral("save"));
    if (m_model)
        save->setText(QStringLiteral(u"更改"));
    else
        TranslationBinding::bind(save, [save] { save->setText(TranslationBinding::tr(QStringLiteral(u"保存"))); });
    connect(save, &QPushButton::clicked, this, &PoolSettingsWidget::save);
    layout->addWidget(save, 0, Qt::AlignRight);
}

void PoolSettingsWidget::save()
{
    bool valid = true;
    // validate() stands before && so that it runs for every field. With the name and Pool 1 both
    // wrong, both are checked; the other way round the loop would stop checking after the name.
    for (SettingTextField *field : m_fields)
        valid = field->validate() && valid;
    if (!valid)
        return;
    // editPool() receives the preset as it was when the sheet opened, not the new text.
    if (m_model)
        m_controller->editPool(*m_model);
    else
        m_controller->addPool();
}
