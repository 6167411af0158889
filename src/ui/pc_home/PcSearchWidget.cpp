/*
 * Keeps a line edit and an optional text controller in step in both directions, and hands the
 * field's text to a callback on Enter or a button click. Typing goes from the field to the
 * controller, whose change signal comes back through showText, where an equality check ends the
 * round trip. Hover events of the surrounding box are caught by an event filter and turned into
 * shadow depth, while palette changes renew the colours copied from the theme.
 */
#include "PcSearchWidget.h"

#include <QEvent>
#include <QFrame>
#include <QGraphicsDropShadowEffect>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>

#include "fleet/TextFieldController.h"
#include "ui/i18n/TranslationBinding.h"
#include "ui/theme/AppIcons.h"
#include "ui/theme/AppTheme.h"

PcSearchWidget::PcSearchWidget(Fields fields, QWidget *parent)
    : QWidget(parent)
    , m_onSubmitted(std::move(fields.onSubmitted))
    , m_controller(fields.controller)
{
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(gap);

    m_box = new QFrame(this);
    m_box->setObjectName(QStringLiteral("searchBox"));
    // Without this attribute Qt sends the box no HoverEnter or HoverLeave, and eventFilter would
    // have nothing to react to.
    m_box->setAttribute(Qt::WA_Hover);
    m_box->setAutoFillBackground(true);
    // The field's own colour, so the box and the text field read as one.
    m_box->setBackgroundRole(QPalette::Base);
    m_box->installEventFilter(this);
    m_shadow = new QGraphicsDropShadowEffect(m_box);
    m_shadow->setColor(QColor(0, 0, 0, 80));
    // The box takes ownership of the effect here; m_shadow stays a plain pointer to it, and
    // setElevation needs it to exist already.
    m_box->setGraphicsEffect(m_shadow);
    setElevation(restingElevation);

    auto *inner = new QHBoxLayout(m_box);
    inner->setContentsMargins(8, 0, 4, 0);
    inner->setSpacing(0);
    m_field = new QLineEdit(m_box);
    m_field->setObjectName(QStringLiteral("searchField"));
    m_field->setFrame(false);
    m_clear = new QToolButton(m_box);
    m_clear->setObjectName(QStringLiteral("searchClear"));
    TranslationBinding::bind(m_clear, [clear = m_clear] { clear->setAccessibleName(TranslationBinding::tr(QStringLiteral(u"清除"))); });
    m_clear->setAutoRaise(true);
    // Clicking the cross leaves the keyboard focus where it is, so typing can go on in the field.
    m_clear->setFocusPolicy(Qt::NoFocus);
    m_clear->setVisible(false);
    inner->addWidget(m_field, 1);
    inner->addWidget(m_clear);
    row->addWidget(m_box, 1);

    m_search = new QPushButton(this);
    m_search->setObjectName(QStringLiteral("searchButton"));
    TranslationBinding::bind(m_search, [button = m_search] {
        button->setText(TranslationBinding::tr(QStringLiteral(u"搜索")));
    });
    row->addWidget(m_search);

    setHintText(fields.hintText);
    applyHintColour();

    if (m_controller) {
        // The starting text is shown before the field's textChanged is connected below, so it
        // isn't written back to the controller.
        showText(m_controller->text());
        connect(m_controller, &TextFieldController::textChanged, this, &PcSearchWidget::showText);
    }
    // Any change counts, typed or set from outside (assistive technology sets the text).
    connect(m_field, &QLineEdit::textChanged, this, [this](const QString &text) {
        if (m_controller)
            m_controller->setText(text);
        m_clear->setVisible(!text.isEmpty());
    });
    connect(m_field, &QLineEdit::returnPressed, this, &PcSearchWidget::submit);
    connect(m_search, &QPushButton::clicked, this, &PcSearchWidget::submit);
    connect(m_clear, &QToolButton::clicked, this, [this] {
        // With no controller, or one already destroyed, the showText call below still empties the
        // field.
        if (m_controller)
            m_controller->clear();
        showText(QString());
    });
}

void PcSearchWidget::setHintText(const QString &hintText)
{
    m_field->setPlaceholderText(hintText);
}

bool PcSearchWidget::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_box) {
        if (event->type() == QEvent::HoverEnter)
            setElevation(hoverElevation);
        else if (event->type() == QEvent::HoverLeave)
            setElevation(restingElevation);
    }
    return QWidget::eventFilter(watched, event);
}

void PcSearchWidget::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::PaletteChange)
        applyHintColour();
    QWidget::changeEvent(event);
}

void PcSearchWidget::submit()
{
    // The text is passed as it stands, untrimmed and possibly empty, and comes from the field, so
    // submitting works without a controller too.
    if (m_onSubmitted)
        m_onSubmitted(m_field->text());
}

void PcSearchWidget::showText(const QString &text)
{
    // Setting equal text again would move the cursor to the end while the user types in the
    // middle, so the controller's echo of a keystroke stops here.
    if (m_field->text() != text)
        m_field->setText(text);
    // Set here as well because the constructor calls this before the field's own signal is
    // connected.
    m_clear->setVisible(!text.isEmpty());
}

void PcSearchWidget::setElevation(int elevation)
{
    m_elevation = elevation;
    // Blur and offset both grow with the elevation: 1 gives a blur of 2 and an offset of 0.5, 3
    // gives 6 and 1.5.
    m_shadow->setBlurRadius(2.0 * elevation);
    m_shadow->setOffset(0, elevation * 0.5);
}

void PcSearchWidget::applyHintColour()
{
    // Starts from the field's current palette so that only the placeholder role changes.
    QPalette palette = m_field->palette();
    const QColor outline = AppTheme::currentScheme().outline;
    if (palette.color(QPalette::PlaceholderText) == outline)
        return;
    palette.setColor(QPalette::PlaceholderText, outline);
    m_field->setPalette(palette);
    m_clear->setIcon(AppIcons::icon(QStringLiteral("close"), AppTheme::currentScheme().onSurfaceVariant, 16));
}
