#pragma once

#include "compact/CompactDialogView.h"

#include <QPointer>

class LoadingRingDialog;
class QWidget;

// The dialogs of a compact page, over the page's window.
class CompactDialogs : public CompactDialogView
{
public:
    explicit CompactDialogs(QWidget *context);
    ~CompactDialogs() override;

    void askText(const QString &titleKey, const QString &messageKey, TextCheck check,
                 std::function<void(std::optional<QString>)> answer) override;
    void confirmDelete(const QString &messageKey, std::function<void(bool)> answer) override;
    void alert(const QString &titleKey, const QString &message) override;
    // An alert that stands alone: it takes the place of a notice of the same title still open.
    void notice(const QString &titleKey, const QString &message);
    void showLoadingDialog() override;
    void closeLoadingDialog() override;

private:
    QPointer<QWidget> m_context;
    QPointer<LoadingRingDialog> m_loading;
};
