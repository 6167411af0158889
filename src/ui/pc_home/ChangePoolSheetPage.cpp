/*
 * Shows the pool presets as cards, with the worker type and Save in a separate bar below the same
 * page call. A tap on a card goes to selectPool(), and the controller's updated() signal with the
 * pool id throws the cards away and builds new ones from the action. The worker type has its own
 * signal and is set in place, outside that rebuild. Save hands over to changePool() without
 * passing anything, since the choices already live in the action.
 */
#include "ChangePoolSheetPage.h"

#include "core/model/PoolModel.h"
#include "fleet/PcHomeController.h"
#include "fleet/PoolChangeAction.h"
#include "ui/i18n/TranslationBinding.h"
#include "ui/pc_home/FleetSheet.h"
#include "ui/settings/PasswordField.h"
#include "ui/theme/AppTheme.h"

#include <QButtonGroup>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include <functional>

namespace {

constexpr double kRadius = 10;

// One preset: its name and five label/value lines, outlined; a tap anywhere chooses it.
class PoolCard : public QWidget
{
public:
    // The card takes its state once, here: a change of choice reaches the screen as a new card.
    // Missing preset values become empty texts.
    PoolCard(const PoolModel &pool, bool chosen, bool passwordUnreadable, std::function<void()> tapped, QWidget *parent)
        : QWidget(parent)
        , m_chosen(chosen)
        , m_tapped(std::move(tapped))
    {
        setObjectName(QStringLiteral("poolCard"));
        setProperty("poolId", pool.id.value_or(QString()));
        setProperty("chosen", chosen);
        setProperty("passwordUnreadable", passwordUnreadable);
        setCursor(Qt::PointingHandCursor);
        auto *layout = new QGridLayout(this);
        layout->setContentsMargins(14, 10, 14, 10);
        layout->setHorizontalSpacing(4);
        layout->setVerticalSpacing(2);
        // Labels and values share the width 1 to 4.
        layout->setColumnStretch(0, 1);
        layout->setColumnStretch(1, 4);
        auto *name = plainLabel(pool.name.value_or(QString()));
        name->setObjectName(QStringLiteral("poolName"));
        QFont larger = name->font();
        larger.setPixelSize(17);
        larger.setWeight(QFont::Medium);
        name->setFont(larger);
        layout->addWidget(name, 0, 0, 1, 2);
        const QList<std::pair<QString, QString>> lines{
            {QStringLiteral("Worker: "), pool.worker.value_or(QString())},
            {QStringLiteral("Pool 1: "), pool.pool1.value_or(QString())},
            {QStringLiteral("Pool 2: "), pool.pool2.value_or(QString())},
            {QStringLiteral("Pool 3: "), pool.pool3.value_or(QString())},
            {QStringLiteral("Password: "), PasswordField::mask(pool.password.value_or(QString()))},
        };
        // After the loop this points at the last value, the password's, which the warning below
        // replaces; the Password line must therefore stay last in the list.
        QLabel *value = nullptr;
        for (qsizetype i = 0; i < lines.size(); ++i) {
            layout->addWidget(plainLabel(lines.at(i).first), int(i) + 1, 0);
            value = plainLabel(lines.at(i).second);
            value->setObjectName(QStringLiteral("poolValue"));
            layout->addWidget(value, int(i) + 1, 1);
        }
        // Such a preset is refused by the change: the card says why before Save does.
        if (passwordUnreadable)
            TranslationBinding::bind(value, [value] { value->setText(TranslationBinding::tr(QStringLiteral(u"密码无法读取"))); });
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const ColorScheme &scheme = AppTheme::currentScheme();
        const double width = m_chosen ? 1.5 : 0.2;
        const QColor color = m_chosen ? scheme.secondary : QColor(Qt::black);
        painter.setPen(QPen(color.isValid() ? color : palette().color(QPalette::Highlight), width));
        // A stroke is centred on its path, so the outline moves in by half its width, 0.75 for a
        // chosen card, and is not clipped at the widget's edge.
        const double inset = width / 2;
        painter.drawRoundedRect(QRectF(rect()).adjusted(inset, inset, -inset, -inset), kRadius, kRadius);
    }

    void mouseReleaseEvent(QMouseEvent *event) override
    {
        // A tap counts on release inside the card, so dragging off before letting go cancels it.
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && m_tapped)
            m_tapped();
    }

private:
    // Texts typed by operators: plain, on one line, clipped.
    QLabel *plainLabel(const QString &text)
    {
        auto *label = new QLabel(text, this);
        label->setTextFormat(Qt::PlainText);
        // The Ignored policy leaves the text's length out of the layout, so a long pool address
        // cannot widen the card.
        label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        label->setMinimumWidth(0);
        return label;
    }

    bool m_chosen;
    std::function<void()> m_tapped;
};

} // namespace

// Builds the row with the two worker forms, whose button ids 1 and 2 are the very values the
// action stores as its work type.
QWidget *ChangePoolSheetPage::buildWorkerType(PcHomeController *controller)
{
    PoolChangeAction *action = controller->poolChangeAction();
    auto *row = new QWidget;
    row->setObjectName(QStringLiteral("workerType"));
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *label = new QLabel(row);
    label->setTextFormat(Qt::PlainText);
    layout->addWidget(label);
    auto *group = new QButtonGroup(row);
    auto *form1 = new QRadioButton(row);
    form1->setObjectName(QStringLiteral("workType1"));
    auto *form2 = new QRadioButton(row);
    form2->setObjectName(QStringLiteral("workType2"));
    group->addButton(form1, 1);
    group->addButton(form2, 2);
    layout->addWidget(form1);
    layout->addWidget(form2);
    layout->addStretch(1);
    const auto show = [form1, form2](int type) {
        form1->setChecked(type == 1);
        form2->setChecked(type == 2);
    };
    // Set before the signals are connected, so the initial state is not written back to the
    // action.
    show(action->workType());
    const QPointer<PoolChangeAction> guard(action);
    // Toggled, not clicked: assistive technology checks a radio button without a click.
    QObject::connect(group, &QButtonGroup::idToggled, row, [guard](int id, bool checked) {
        // Switching toggles two buttons, the one released and the one chosen; only the checked one
        // carries the new type.
        if (guard && checked)
            guard->setWorkType(id);
    });
    QObject::connect(action, &PoolChangeAction::workTypeChanged, row, show);
    TranslationBinding::bind(row, [label, form1, form2] {
        label->setText(TranslationBinding::tr(QStringLiteral(u"矿工号拼接形式")));
        form1->setText(TranslationBinding::tr(QStringLiteral(u"矿工号1")));
        form2->setText(TranslationBinding::tr(QStringLiteral(u"矿工号2")));
    });
    return row;
}

QWidget *ChangePoolSheetPage::build(PcHomeController *controller)
{
    PoolChangeAction *action = controller->poolChangeAction();
    const QPointer<PoolChangeAction> guard(action);

    auto *body = new QWidget;
    body->setObjectName(QStringLiteral("change_pool_sheet_page"));
    auto *cards = new QVBoxLayout(body);
    cards->setContentsMargins(16, 8, 16, 16);
    cards->setSpacing(10);

    const auto rebuild = [guard, body, cards] {
        if (!guard)
            return;
        // takeAt() hands the item to the caller, so both it and its widget are deleted here. The
        // closing stretch has no widget, and deleting null does nothing.
        while (QLayoutItem *item = cards->takeAt(0)) {
            delete item->widget();
            delete item;
        }
        const std::optional<PoolModel> chosen = guard->selectedPool();
        const QString chosenId = chosen ? chosen->id.value_or(QString()) : QString();
        for (const PoolModel &pool : guard->poolList()) {
            // The empty test matters when nothing is chosen: a preset without an id would
            // otherwise match, as both sides are empty texts.
            const bool isChosen = !chosenId.isEmpty() && pool.id.value_or(QString()) == chosenId;
            // The closure keeps its own copy of the preset, so a tap does not depend on the list
            // the card was built from.
            cards->addWidget(new PoolCard(pool, isChosen, guard->isPasswordUnreadable(pool), [guard, pool] {
                if (guard)
                    guard->selectPool(pool);
            }, body));
        }
        // Keeps the cards at the top; it is added each time because the loop above removes it too.
        cards->addStretch(1);
        body->updateGeometry();
    };
    rebuild();
    // The announcement comes from the controller, not from the action, and other ids leave the
    // cards alone.
    QObject::connect(controller, &PcHomeController::updated, body, [rebuild](const QStringList &ids) {
        if (ids.contains(PoolChangeAction::updateId))
            rebuild();
    });

    auto *actions = new QWidget;
    auto *bar = new QVBoxLayout(actions);
    bar->setContentsMargins(16, 8, 16, 16);
    bar->addWidget(buildWorkerType(controller));
    auto *save = new QPushButton(actions);
    save->setObjectName(QStringLiteral("changePoolSave"));
    // The label is settled when the page is built.
    const QString saveKey = action->poolList().isEmpty() ? QStringLiteral(u"新建矿池") : QStringLiteral(u"保存");
    // Only the key is fixed; its text still follows the language.
    TranslationBinding::bind(save, [save, saveKey] { save->setText(TranslationBinding::tr(saveKey)); });
    QObject::connect(save, &QPushButton::clicked, save, [guard] {
        if (guard)
            guard->changePool();
    });
    bar->addWidget(save, 0, Qt::AlignRight);

    return FleetSheet::page(controller, QStringLiteral(u"矿池设置"), body, actions);
}
