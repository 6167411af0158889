#pragma once

#include <QString>

#include <functional>
#include <optional>

// What the compact settings' controllers ask of the page that shows them: dialogs and the
// blocking progress ring. Every answer comes back through a callback, never through a
// nested event loop, so the controllers stay usable (and testable) without widgets.
class CompactDialogView
{
public:
    // Nothing for an accepted text, else the translation key of the message shown under the
    // field.
    using TextCheck = std::function<std::optional<QString>(const QString &text)>;

    virtual ~CompactDialogView() = default;

    // A text-input dialog: translated title and message, one empty field, "取消" and "确定".
    // "确定" closes it only while `check` (when given) accepts the text. `answer` gets the
    // text for "确定" and nothing for any other way of closing it.
    virtual void askText(const QString &titleKey, const QString &messageKey, TextCheck check,
                         std::function<void(std::optional<QString>)> answer) = 0;
    // Title "确认删除", the translated message, "取消" and a destructive "确定"; true only
    // for "确定".
    virtual void confirmDelete(const QString &messageKey, std::function<void(bool)> answer) = 0;
    // A translated title, the message as written, and one button "确定".
    virtual void alert(const QString &titleKey, const QString &message) = 0;
    // The progress ring over a barrier that a tap does not close.
    virtual void showLoadingDialog() = 0;
    virtual void closeLoadingDialog() = 0;
};
