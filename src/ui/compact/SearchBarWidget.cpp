/*
 * Wraps a rounded-off row of icon, field and button in an animation widget that slides it in and
 * out vertically. Each change of the field is copied into m_text, and a click on the button emits
 * that copy through search(), even when it is empty. Pointer enter and leave events only change
 * the depth of the shadow. The bar starts hidden.
 */
#include "SearchBarWidget.h"

#include "ui/compact/TranslateAnimationWidget.h"
#include "ui/i18n/TranslationBinding.h"
#include "ui/pc_home/FilterChip.h"
#include "ui/theme/AppIcons.h"
#include "ui/theme/AppTheme.h"
#include "ui/theme/ThemeBinding.h"

#include <QGraphicsDropShadowEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {
constexpr int kRestingElevation = 1;
constexpr int kHoverElevation = 3;
} // namespace

SearchBarWidget::SearchBarWidget(const QString &hintText, QWidget *parent)
    : QWidget(parent)
    , m_surface(new QWidget)
    , m_field(new QLineEdit(m_surface))
    , m_button(new QPushButton(m_surface))
{
    setObjectName(QStringLiteral("searchBar"));
    m_surface->setObjectName(QStringLiteral("searchSurface"));
    m_field->setObjectName(QStringLiteral("searchField"));
    m_button->setObjectName(QStringLiteral("searchButton"));
    m_surface->setAttribute(Qt::WA_StyledBackground);
    // The effect has to be in place before setElevation(), which looks it up on the surface and
    // does nothing when there is none.
    m_surface->setGraphicsEffect(new QGraphicsDropShadowEffect(m_surface));
    setElevation(kRestingElevation);

    auto *icon = new QLabel(m_surface);
    ThemeBinding::bind(icon, [icon] {
        icon->setPixmap(AppIcons::icon(QStringLiteral("search"), AppTheme::currentScheme().onSurfaceVariant, 20)
                            .pixmap(20, 20));
    });
    auto *row = new QHBoxLayout(m_surface);
    row->setContentsMargins(14, 4, 6, 4);
    row->addWidget(icon);
    row->addWidget(m_field, 1);
    row->addWidget(m_button);
    m_button->setFlat(true);
    // hintText is captured by value because the binding outlives the constructor's argument. The
    // placeholder is set first, since the accessible name is read back from it.
    TranslationBinding::bind(this, [this, hintText] {
        m_field->setPlaceholderText(TranslationBinding::tr(hintText));
        m_field->setAccessibleName(m_field->placeholderText());
        m_button->setText(TranslationBinding::tr(QStringLiteral(u"搜索")));
    });

    // Every change of the text counts as typing: assistive technology inserts text without
    // the key presses that make an edit.
    connect(m_field, &QLineEdit::textChanged, this, [this](const QString &text) { m_text = text; });
    connect(m_button, &QPushButton::clicked, this, [this] { emit search(m_text); });

    auto *padded = new QWidget;
    auto *paddedLayout = new QHBoxLayout(padded);
    paddedLayout->setContentsMargins(10, 6, 10, 6);
    paddedLayout->addWidget(m_surface);
    m_animation = new TranslateAnimationWidget(padded, Qt::Vertical, this);
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_animation);
    // Comes last because setShow() uses m_animation, which is created only a few lines above. The
    // first hiding runs without animation, so a new bar does not slide out.
    setShow(false, false);
}

// Hiding empties the text at the start, not at the end of the animation, so a click on the button
// during the slide sends an empty text. Showing leaves the text alone.
void SearchBarWidget::setShow(bool show, bool animate)
{
    if (!show) {
        m_field->clear();
        m_text.clear();
    }
    m_animation->setShown(show, animate);
}

bool SearchBarWidget::isShow() const
{
    return m_animation->isShown();
}

// Moving from the bar onto its own field or button sends the bar no leave event, so the raised
// shadow stays until the pointer is outside the whole widget, margins included.
void SearchBarWidget::enterEvent(QEnterEvent *event)
{
    QWidget::enterEvent(event);
    setElevation(kHoverElevation);
}

void SearchBarWidget::leaveEvent(QEvent *event)
{
    QWidget::leaveEvent(event);
    setElevation(kRestingElevation);
}

void SearchBarWidget::setElevation(int elevation)
{
    if (auto *shadow = qobject_cast<QGraphicsDropShadowEffect *>(m_surface->graphicsEffect()))
        FilterChip::setElevation(shadow, elevation);
}
