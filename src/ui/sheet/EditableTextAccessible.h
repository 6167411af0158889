#pragma once

#include <QAccessibleWidget>

// A text field as assistive technology sees it: its text, cursor and selection, and editing
// that goes through the field only while a person could type there. Qt's own interfaces for
// line edits and text areas insert, delete and replace text whatever the field's state, so a
// field beneath a sheet or a dialog (disabled) or a read-only one would take text the keyboard
// cannot give it.
class EditableTextAccessible : public QAccessibleWidget,
                               public QAccessibleTextInterface,
                               public QAccessibleEditableTextInterface
{
public:
    // Installs the factory (once) that gives line edits and text areas this interface.
    static void installFactory();

    QString text(QAccessible::Text type) const override;
    void setText(QAccessible::Text type, const QString &text) override;
    QAccessible::State state() const override;
    void *interface_cast(QAccessible::InterfaceType type) override;

    void selection(int selectionIndex, int *startOffset, int *endOffset) const override;
    int selectionCount() const override;
    void addSelection(int startOffset, int endOffset) override;
    void removeSelection(int selectionIndex) override;
    void setSelection(int selectionIndex, int startOffset, int endOffset) override;
    int cursorPosition() const override;
    void setCursorPosition(int position) override;
    QString text(int startOffset, int endOffset) const override;
    int characterCount() const override;
    QRect characterRect(int offset) const override;
    int offsetAtPoint(const QPoint &point) const override;
    void scrollToSubstring(int startIndex, int endIndex) override;
    QString attributes(int offset, int *startOffset, int *endOffset) const override;

    void deleteText(int startOffset, int endOffset) override;
    void insertText(int offset, const QString &text) override;
    void replaceText(int startOffset, int endOffset, const QString &text) override;

protected:
    explicit EditableTextAccessible(QWidget *field);

    // The text as the field shows it (a password masked).
    virtual QString shown() const = 0;
    virtual bool readOnly() const = 0;
    // Replaces the characters from `start` to `end` with `text`, as typing would.
    virtual void replace(int start, int end, const QString &text) = 0;
    // Replaces the whole text, as a paste over everything would.
    virtual void replaceAll(const QString &text) = 0;
    virtual std::pair<int, int> selected() const = 0;
    virtual void select(int start, int end) = 0;
    virtual int cursor() const = 0;
    virtual void moveCursor(int position) = 0;
    // In the field's own coordinates.
    virtual QRect localCharacterRect(int offset) const = 0;
    virtual int offsetAt(const QPoint &local) const = 0;

private:
    static QAccessibleInterface *factory(const QString &className, QObject *object);
    // Whether a person could type into the field now.
    bool takesText() const;
};
