#include "AlertDialog.h"

#include "ui/dialog/ConfirmDialog.h"
#include "ui/dialog/DialogBarrier.h"
#include "ui/i18n/TranslationBinding.h"

#include <QLabel>
#include <QMessageBox>
#include <QPushButton>

#include <algorithm>

namespace {

// The longest line a message is given before it wraps, and the width an alert never goes below.
constexpr int kLineWidth = 480;
constexpr int kMinimumWidth = 320;
// The box's room beside its texts: the grid's margins and the label's indent.
constexpr int kSideRoom = 48;
// What an alert leaves free on each side of a narrow window it stands over.
constexpr int kWindowMargin = 8;
// Names the kind of an alert that stands alone.
const char *const kKindProperty = "alertKind";

} // namespace

QMessageBox *AlertDialog::makeBox(QWidget *context, const QString &objectName, const QString &title,
                                  const QString &message)
{
    auto *box = new QMessageBox(context ? context->window() : nullptr);
    box->setObjectName(objectName);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setTextFormat(Qt::PlainText);
    box->setIcon(QMessageBox::NoIcon);
    box->setWindowTitle(TranslationBinding::tr(title));
    box->setText(TranslationBinding::tr(title));
    box->setInformativeText(message);
    DialogBarrier::cover(box);
    // It goes with the widget that asked for it (a page the window no longer shows), as a
    // Cancel; once that widget is gone, since closing walks the window's tree.
    if (context)
        QObject::connect(context, &QObject::destroyed, box, &QMessageBox::reject, Qt::QueuedConnection);
    return box;
}

void AlertDialog::fitWidth(QMessageBox *box, int minimum)
{
    const QFontMetrics metrics = box->fontMetrics();
    int longest = 0;
    for (const QString &text : {box->text(), box->informativeText()}) {
        for (const QString &line : text.split(QLatin1Char('\n')))
            longest = std::max(longest, metrics.horizontalAdvance(line));
    }
    int width = std::max({minimum, kMinimumWidth, std::min(longest, kLineWidth) + kSideRoom});
    // Over a narrow window (the compact layout) the message wraps sooner, so the box and its
    // buttons stay within the window.
    if (const QWidget *window = box->parentWidget())
        width = std::min(width, window->width() - 2 * kWindowMargin);
    ConfirmDialog::keepWidth(box, width);
}

QMessageBox *AlertDialog::makeAlert(QWidget *context, const QString &title, const QString &message,
                                    const QString &okLabel, const QString &objectName)
{
    QMessageBox *box = makeBox(context, objectName, title, message);
    QPushButton *ok = box->addButton(TranslationBinding::tr(okLabel), QMessageBox::AcceptRole);
    ok->setObjectName(QStringLiteral("alertOk"));
    box->setDefaultButton(ok);
    box->setEscapeButton(ok);
    fitWidth(box);
    return box;
}

void AlertDialog::open(QWidget *context, const QString &title, const QString &message, const QString &okLabel,
                       const QString &objectName)
{
    makeAlert(context, title, message, okLabel, objectName)->open();
}

void AlertDialog::openAlone(const QString &kind, QWidget *context, const QString &title, const QString &message,
                            const QString &okLabel, const QString &objectName)
{
    if (context) {
        for (QMessageBox *standing : context->window()->findChildren<QMessageBox *>(Qt::FindDirectChildrenOnly)) {
            if (standing->property(kKindProperty).toString() == kind) {
                standing->setProperty(kKindProperty, QVariant());
                standing->reject();
            }
        }
    }
    QMessageBox *box = makeAlert(context, title, message, okLabel, objectName);
    box->setProperty(kKindProperty, kind);
    box->open();
}
