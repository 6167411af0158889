/*
 * Builds the sheet from three parts, inputs, table and buttons, which share one ChangeIpAction and
 * keep no form state of their own. Each part has a refresh closure that reads the action and sets
 * the widgets: it runs once while building, then whenever updated() names an id the part listens
 * for. User input goes the other way, through the field controllers, the checkbox and the button
 * clicks, into the action. Translated captions are set apart from this by TranslationBinding, so a
 * language change does not rerun refresh.
 */
#include "ChangeIpSheetPage.h"

#include "core/model/ChangeIpModel.h"
#include "fleet/ChangeIpAction.h"
#include "fleet/PcHomeController.h"
#include "ui/grid/CellWidgetTable.h"
#include "ui/i18n/TranslationBinding.h"
#include "ui/pc_home/FleetSheet.h"
#include "ui/pc_home/BusyAnimation.h"
#include "ui/settings/SettingTextField.h"
#include "ui/theme/AppTheme.h"

#include <QCheckBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include <tuple>

namespace {

constexpr int kInputsWidth = 200;
constexpr int kBlocksHeight = 520;
constexpr int kHeaderHeight = 40;
constexpr int kRowHeight = 30;

// Makes a frame whose border is selected by object name, so the style does not spread to the
// widgets inside it. The name must therefore work as a style sheet id.
QFrame *outlinedBlock(const QString &name, QWidget *parent)
{
    auto *block = new QFrame(parent);
    block->setObjectName(name);
    const ColorScheme &scheme = AppTheme::currentScheme();
    // A scheme without an outline colour falls back to the palette, since an invalid colour would
    // give no usable border.
    const QColor line = scheme.outline.isValid() ? scheme.outline : block->palette().color(QPalette::Mid);
    block->setStyleSheet(QStringLiteral("#%1 { border: 0.5px solid %2; border-radius: 10px; }").arg(name, line.name()));
    return block;
}

QLabel *centred(const QString &text, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    // Plain text keeps Qt from reading a value that looks like markup as rich text.
    label->setTextFormat(Qt::PlainText);
    label->setAlignment(Qt::AlignCenter);
    return label;
}

// The input block: the form's five fields and the manual box.
QWidget *buildInputs(ChangeIpAction *action, QWidget *parent)
{
    // The closures below can outlive the action, so they hold a QPointer and do nothing once it is
    // null.
    const QPointer<ChangeIpAction> guard(action);
    QFrame *block = outlinedBlock(QStringLiteral("changeIpInputs"), parent);
    block->setFixedWidth(kInputsWidth);
    auto *layout = new QVBoxLayout(block);
    layout->setContentsMargins(10, 10, 10, 10);
    layout->setSpacing(6);

    auto *range = new SettingTextField(action->targetIpController(), QStringLiteral(u"网段"), 1,
                                       &ChangeIpAction::validateRange, block);
    range->setObjectName(QStringLiteral("targetIp"));
    layout->addWidget(range);

    auto *manualRow = new QWidget(block);
    auto *manualLayout = new QHBoxLayout(manualRow);
    manualLayout->setContentsMargins(0, 0, 0, 0);
    manualLayout->setSpacing(8);
    auto *manual = new QCheckBox(manualRow);
    manual->setObjectName(QStringLiteral("manualNetwork"));
    auto *manualLabel = new QLabel(manualRow);
    manualLabel->setTextFormat(Qt::PlainText);
    manualLabel->setBuddy(manual);
    QFont small = manualLabel->font();
    small.setPixelSize(12);
    small.setWeight(QFont::Normal);
    manualLabel->setFont(small);
    manualLayout->addWidget(manual);
    manualLayout->addWidget(manualLabel, 1);
    layout->addWidget(manualRow);
    // The box writes through setUseDefaultMachineGateway() and is read back through
    // manualNetwork(); the comparison skips the call when the action already holds that value.
    QObject::connect(manual, &QCheckBox::toggled, block, [guard](bool on) {
        if (guard && on != guard->manualNetwork())
            guard->setUseDefaultMachineGateway(on);
    });

    // The manual flag is read at each check, not when the field is built, so the same text can be
    // judged differently after the box changes. Without an action the flag counts as false.
    const auto addressCheck = [guard](const QString &text) {
        return ChangeIpAction::validateAddress(text, guard && guard->manualNetwork());
    };
    QList<SettingTextField *> network;
    const QList<std::tuple<TextFieldController *, QString, QString>> fields{
        {action->maskController(), QStringLiteral(u"掩码"), QStringLiteral("mask")},
        {action->gatewayController(), QStringLiteral(u"网关"), QStringLiteral("gateway")},
        {action->dns1Controller(), QStringLiteral("DNS 1"), QStringLiteral("dns1")},
        {action->dns2Controller(), QStringLiteral("DNS 2"), QStringLiteral("dns2")},
    };
    // The four network fields differ only in controller, label and name; they are collected so
    // that refresh can enable and check them together.
    for (const auto &[text, label, name] : fields) {
        auto *field = new SettingTextField(text, label, 1, addressCheck, block);
        field->setObjectName(name);
        layout->addWidget(field);
        network.append(field);
    }
    layout->addStretch(1);

    const auto refresh = [guard, range, manual, manualLabel, network] {
        if (!guard)
            return;
        const bool listening = guard->isListening();
        range->setEnabled(!listening);
        {
            // Without the blocker, setChecked() would emit toggled and send the action's own state
            // back to it as if the user had clicked.
            const QSignalBlocker blocker(manual);
            manual->setChecked(guard->manualNetwork());
        }
        manual->setEnabled(!listening);
        QPalette greyed = manualLabel->palette();
        // The ink comes from the parent's palette, so the label's own faded colour is never the
        // starting point and full strength returns when listening ends.
        QColor ink = manualLabel->parentWidget()->palette().color(QPalette::WindowText);
        ink.setAlphaF(listening ? 0.38f : 1.0f);
        greyed.setColor(QPalette::WindowText, ink);
        manualLabel->setPalette(greyed);
        for (SettingTextField *field : network) {
            // These fields open only with the box on and no listening: box on while listening
            // gives disabled, box on while idle gives enabled.
            field->setEnabled(guard->manualNetwork() && !listening);
            // Checked again on each refresh because the verdict depends on the manual flag as well
            // as on the text.
            field->validate();
        }
        // The range is left unmarked until the action reports the form as checked, so an untouched
        // form does not open with an error from here.
        if (guard->formChecked())
            range->validate();
    };
    refresh();
    TranslationBinding::bind(manualLabel, [manualLabel] {
        manualLabel->setText(TranslationBinding::tr(QStringLiteral(u"使用默认机器网关")));
    });
    // The block is the connection's context, so no refresh can reach its widgets after they are
    // destroyed.
    QObject::connect(action, &ChangeIpAction::updated, block, [refresh](const QStringList &ids) {
        if (ids.contains(ChangeIpAction::inputsId))
            refresh();
    });
    return block;
}

// The table of rows: a fixed header and a body that scrolls without a visible bar.
QWidget *buildGrid(ChangeIpAction *action, QWidget *parent)
{
    const QPointer<ChangeIpAction> guard(action);
    QFrame *block = outlinedBlock(QStringLiteral("changeIpTable"), parent);
    auto *layout = new QVBoxLayout(block);
    layout->setContentsMargins(4, 4, 4, 4);
    auto *table = new CellWidgetTable(0, 4, block);
    table->setObjectName(QStringLiteral("changeIpGrid"));
    table->setFrameShape(QFrame::NoFrame);
    table->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    table->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The table itself neither selects nor takes focus; copying works through the labels placed in
    // the cells.
    table->setSelectionMode(QAbstractItemView::NoSelection);
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table->setFocusPolicy(Qt::NoFocus);
    table->verticalHeader()->hide();
    table->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    table->verticalHeader()->setDefaultSectionSize(kRowHeight);
    table->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    table->horizontalHeader()->setFixedHeight(kHeaderHeight);
    table->horizontalHeader()->setSectionsClickable(false);
    layout->addWidget(table);

    const auto refresh = [guard, table] {
        if (!guard)
            return;
        const QList<ChangeIpModel> &rows = guard->changeIpList();
        // Shrinking the count removes surplus rows with their contents; the rows that stay get new
        // cells below, and the table deletes the widgets and items they replace.
        table->setRowCount(static_cast<int>(rows.size()));
        for (int r = 0; r < rows.size(); ++r) {
            const ChangeIpModel &row = rows.at(r);
            // A missing value becomes an empty text, so there are always four columns to fill:
            // order 3 with an address but no LED or target gives "3", the address, "" and "".
            const QStringList texts{row.order ? QString::number(*row.order) : QString(), row.ip.value_or(QString()),
                                    row.led.value_or(QString()), row.targetIp.value_or(QString())};
            for (int c = 0; c < texts.size(); ++c) {
                // Cells are labels: the miners' addresses can be selected and copied.
                QLabel *cell = centred(texts.at(c), table);
                if (c == 1)
                    cell->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
                table->setCellWidget(r, c, cell);
                // The label draws the text; the item names the cell for assistive technology.
                auto *item = new QTableWidgetItem;
                item->setData(Qt::AccessibleTextRole, texts.at(c));
                table->setItem(r, c, item);
            }
        }
    };
    refresh();
    TranslationBinding::bind(table, [table] {
        table->setHorizontalHeaderLabels({TranslationBinding::tr(QStringLiteral(u"序号")),
                                          TranslationBinding::tr(QStringLiteral(u"当前IP")), QStringLiteral("LED"),
                                          TranslationBinding::tr(QStringLiteral(u"目标IP"))});
    });
    // Follows only the grid's id, so an announcement for the inputs alone does not rebuild the
    // cells.
    QObject::connect(action, &ChangeIpAction::updated, block, [refresh](const QStringList &ids) {
        if (ids.contains(ChangeIpAction::gridId))
            refresh();
    });
    return block;
}

// Listen or Stop (with two rows or more), and Save.
QWidget *buildButtons(ChangeIpAction *action, QWidget *parent)
{
    const QPointer<ChangeIpAction> guard(action);
    auto *row = new QWidget(parent);
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 10, 0, 0);
    auto *listen = new QPushButton(row);
    listen->setObjectName(QStringLiteral("changeIpListen"));
    auto *stop = new QPushButton(row);
    stop->setObjectName(QStringLiteral("changeIpStop"));
    auto *stopLayout = new QHBoxLayout(stop);
    stopLayout->setContentsMargins(10, 0, 10, 0);
    stopLayout->setSpacing(6);
    auto *spinner = new BusyAnimation(stop);
    spinner->setObjectName(QStringLiteral("changeIpListening"));
    // Replaces the fixed side of 240 that BusyAnimation sets for itself; its painting scales by 16
    // / 240, so the whole ring still fits.
    spinner->setFixedSize(16, 16);
    auto *stopLabel = new QLabel(stop);
    stopLabel->setTextFormat(Qt::PlainText);
    // The label and the spinner lie on top of the button; letting the mouse through makes a click
    // on either of them press Stop.
    stopLabel->setAttribute(Qt::WA_TransparentForMouseEvents);
    spinner->setAttribute(Qt::WA_TransparentForMouseEvents);
    stopLayout->addWidget(spinner);
    stopLayout->addWidget(stopLabel);
    auto *save = new QPushButton(row);
    save->setObjectName(QStringLiteral("changeIpSave"));
    layout->addWidget(listen);
    layout->addWidget(stop);
    layout->addStretch(1);
    layout->addWidget(save);

    const auto refresh = [guard, listen, stop] {
        if (!guard)
            return;
        // With fewer than two rows neither button shows. With two or more exactly one does: Listen
        // while idle, Stop while listening.
        const bool several = guard->changeIpList().size() >= 2;
        listen->setVisible(several && !guard->isListening());
        stop->setVisible(several && guard->isListening());
    };
    refresh();
    TranslationBinding::bind(row, [listen, stop, stopLabel, save] {
        listen->setText(TranslationBinding::tr(QStringLiteral(u"开始监听")));
        stopLabel->setText(TranslationBinding::tr(QStringLiteral(u"停止")));
        // The text is a label inside the button: the button itself carries it for assistive technology.
        stop->setAccessibleName(stopLabel->text());
        // The button has no text of its own to size it, so the width is summed here: the label, 16
        // for the spinner, and 26 for two margins of 10 and a spacing of 6. A label of 30 gives
        // 72.
        stop->setMinimumWidth(stopLabel->sizeHint().width() + 16 + 26);
        save->setText(TranslationBinding::tr(QStringLiteral(u"保存")));
    });
    QObject::connect(action, &ChangeIpAction::updated, row, [refresh](const QStringList &ids) {
        // The grid's id counts too, because the number of rows decides whether a button shows at
        // all.
        if (ids.contains(ChangeIpAction::buttonsId) || ids.contains(ChangeIpAction::gridId))
            refresh();
    });
    QObject::connect(listen, &QPushButton::clicked, row, [guard] {
        if (guard)
            guard->changeIpListenStart();
    });
    QObject::connect(stop, &QPushButton::clicked, row, [guard] {
        if (guard)
            guard->changeIpListenStop();
    });
    QObject::connect(save, &QPushButton::clicked, row, [guard] {
        if (guard)
            guard->changeIpSave();
    });
    return row;
}

} // namespace

// Puts the description, the two blocks and the buttons into a body without a parent, then hands it
// to FleetSheet::page() with the title's key. The controller's action must exist by now, as the
// parts read it while they are built.
QWidget *ChangeIpSheetPage::build(PcHomeController *controller)
{
    ChangeIpAction *action = controller->changeIpAction();

    auto *body = new QWidget;
    body->setObjectName(QStringLiteral("change_ip_sheet_page"));
    auto *layout = new QVBoxLayout(body);
    layout->setContentsMargins(16, 5, 16, 30);
    layout->setSpacing(8);

    auto *description = new QLabel(body);
    description->setObjectName(QStringLiteral("changeIpDescription"));
    description->setTextFormat(Qt::PlainText);
    layout->addWidget(description, 0, Qt::AlignLeft);
    TranslationBinding::bind(description, [description] {
        description->setText(TranslationBinding::tr(QStringLiteral(u"更换IP描述")));
    });

    auto *blocks = new QWidget(body);
    blocks->setFixedHeight(kBlocksHeight);
    blocks->setMaximumWidth(900);
    auto *blocksLayout = new QHBoxLayout(blocks);
    blocksLayout->setContentsMargins(0, 0, 0, 0);
    blocksLayout->setSpacing(10);
    blocksLayout->addWidget(buildInputs(action, blocks));
    // The inputs keep their fixed 200 and the table takes the rest: at the full 900 that is 900 -
    // 200 - 10 = 690.
    blocksLayout->addWidget(buildGrid(action, blocks), 1);
    layout->addWidget(blocks);
    layout->addWidget(buildButtons(action, body));

    return FleetSheet::page(controller, QStringLiteral(u"更换IP"), body);
}
