/*
 * Puts one accessible text interface over line edits and text areas. The base class answers Qt's
 * text, selection, cursor and editing calls through a small set of protected operations, which
 * LineEditText and TextAreaText carry out on their widgets. deleteText() and insertText() both go
 * through replaceText(), which clamps the offsets and asks takesText() first; setting the Value
 * asks the same before replaceAll(). Offsets count characters of shown(). The subclasses work in
 * the field's coordinates, and the base class converts to and from the screen.
 */
#include "EditableTextAccessible.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <QValidator>

#include <algorithm>

namespace {

// Reads and edits a QLineEdit. Under an echo mode other than Normal, reading gives the masked text
// while editing works on the real one.
class LineEditText final : public EditableTextAccessible
{
public:
    explicit LineEditText(QLineEdit *field)
        : EditableTextAccessible(field)
    {
    }

    QAccessible::State state() const override
    {
        QAccessible::State state = EditableTextAccessible::state();
        // Every echo mode but Normal counts as a password, including the one that shows nothing at
        // all.
        state.passwordEdit = field()->echoMode() != QLineEdit::Normal;
        return state;
    }

protected:
    QString shown() const override
    {
        return field()->echoMode() == QLineEdit::Normal ? field()->text() : field()->displayText();
    }
    bool readOnly() const override { return field()->isReadOnly(); }
    void replace(int start, int end, const QString &text) override
    {
        // Starts from the real text, not shown(), or the mask characters would be written back
        // into a password. Replacing 1 to 3 of "abcd" with "X" gives "aXd" and puts the cursor at
        // 2.
        QString content = field()->text();
        content.replace(start, end - start, text);
        field()->setText(content);
        field()->setCursorPosition(start + int(text.size()));
    }
    void replaceAll(const QString &text) override
    {
        // As Qt's own interface does: a text the field's validator refuses is not set.
        if (const QValidator *validator = field()->validator()) {
            // validate() may change both arguments, so it works on a copy. A text that is merely
            // on its way to being valid is refused as well.
            QString candidate = text;
            int position = 0;
            if (validator->validate(candidate, position) != QValidator::Acceptable)
                return;
        }
        field()->setText(text);
    }
    std::pair<int, int> selected() const override
    {
        // With nothing selected, selectionStart() is -1, so an empty range at the cursor is
        // returned. Callers take equal ends to mean no selection.
        if (!field()->hasSelectedText())
            return {field()->cursorPosition(), field()->cursorPosition()};
        return {field()->selectionStart(), field()->selectionEnd()};
    }
    // QLineEdit wants a start and a length: 2 to 5 is passed as 2 and 3.
    void select(int start, int end) override { field()->setSelection(start, end - start); }
    int cursor() const override { return field()->cursorPosition(); }
    void moveCursor(int position) override { field()->setCursorPosition(position); }
    QRect localCharacterRect(int offset) const override
    {
        // Measured from the cursor, which the field places with its own scrolling.
        const QRect caret = field()->inputMethodQuery(Qt::ImCursorRectangle).toRect();
        const QString text = shown();
        const QFontMetrics metrics = field()->fontMetrics();
        // Shifts the caret by the difference between two text widths. With the caret at 50, 30
        // pixels of text before the cursor and 10 before the offset, the character starts at 50 +
        // 10 - 30 = 30.
        const int x = caret.x() + metrics.horizontalAdvance(text.left(offset)) - metrics.horizontalAdvance(text.left(cursor()));
        return {x, caret.y(), metrics.horizontalAdvance(text.mid(offset, 1)), caret.height()};
    }
    int offsetAt(const QPoint &local) const override { return field()->cursorPositionAt(local); }

private:
    QLineEdit *field() const { return static_cast<QLineEdit *>(widget()); }
};

// A plain or rich text area (QPlainTextEdit, QTextEdit), read as its plain text.
template <typename Area>
class TextAreaText final : public EditableTextAccessible
{
public:
    explicit TextAreaText(Area *area)
        : EditableTextAccessible(area)
    {
    }

    QAccessible::State state() const override
    {
        QAccessible::State state = EditableTextAccessible::state();
        state.multiLine = true;
        return state;
    }

protected:
    QString shown() const override { return area()->toPlainText(); }
    bool readOnly() const override { return area()->isReadOnly(); }
    void replace(int start, int end, const QString &text) override
    {
        // The anchor stays at the start while the position moves to the end, and insertText()
        // replaces what lies between. Handing the cursor back leaves the field's own cursor just
        // after the new text.
        QTextCursor range = at(start);
        range.setPosition(end, QTextCursor::KeepAnchor);
        range.insertText(text);
        area()->setTextCursor(range);
    }
    void replaceAll(const QString &text) override { area()->setPlainText(text); }
    std::pair<int, int> selected() const override
    {
        // Without a selection both calls return the cursor's position, so the empty range needs no
        // case of its own.
        const QTextCursor current = area()->textCursor();
        return {current.selectionStart(), current.selectionEnd()};
    }
    void select(int start, int end) override
    {
        QTextCursor range = at(start);
        range.setPosition(end, QTextCursor::KeepAnchor);
        area()->setTextCursor(range);
    }
    int cursor() const override { return area()->textCursor().position(); }
    void moveCursor(int position) override
    {
        area()->setTextCursor(at(position));
        area()->ensureCursorVisible();
    }
    QRect localCharacterRect(int offset) const override
    {
        // cursorRect() gives a caret-wide rectangle in viewport coordinates. The width is taken
        // from the character instead, and the result is moved by the viewport's place within the
        // area.
        QRect rect = area()->cursorRect(at(offset));
        rect.setWidth(area()->fontMetrics().horizontalAdvance(shown().mid(offset, 1)));
        return rect.translated(area()->viewport()->pos());
    }
    int offsetAt(const QPoint &local) const override
    {
        // The opposite shift to localCharacterRect(): from the area's coordinates to the
        // viewport's.
        return area()->cursorForPosition(local - area()->viewport()->pos()).position();
    }

private:
    Area *area() const { return static_cast<Area *>(widget()); }
    QTextCursor at(int position) const
    {
        // A separate cursor on the same document: the visible one does not move until a caller
        // passes this to setTextCursor().
        QTextCursor placed(area()->document());
        // QTextCursor refuses a position out of range and stays where it was, so the value is
        // clamped: 12 in a text of 5 characters becomes 5.
        placed.setPosition(std::clamp(position, 0, int(shown().size())));
        return placed;
    }
};

} // namespace

EditableTextAccessible::EditableTextAccessible(QWidget *field)
    : QAccessibleWidget(field, QAccessible::EditableText)
{
}

void EditableTextAccessible::installFactory()
{
    static const bool installed = [] {
        QAccessible::installFactory(&EditableTextAccessible::factory);
        return true;
    }();
    Q_UNUSED(installed);
}

QAccessibleInterface *EditableTextAccessible::factory(const QString &className, QObject *object)
{
    // Asked for each class the object derives from in turn: a field of a class of our own
    // (derived from one of these) gets this interface when its Qt class is asked.
    if (className == QLatin1String("QLineEdit"))
        return new LineEditText(static_cast<QLineEdit *>(object));
    if (className == QLatin1String("QPlainTextEdit"))
        return new TextAreaText<QPlainTextEdit>(static_cast<QPlainTextEdit *>(object));
    if (className == QLatin1String("QTextEdit"))
        return new TextAreaText<QTextEdit>(static_cast<QTextEdit *>(object));
    // Null leaves other classes to the remaining factories and to Qt's own interfaces.
    return nullptr;
}

bool EditableTextAccessible::takesText() const
{
    // isEnabled() is also false when an ancestor is disabled, so disabling a whole page stops
    // edits to the fields in it.
    return widget()->isEnabled() && !readOnly();
}

QString EditableTextAccessible::text(QAccessible::Text type) const
{
    if (type == QAccessible::Value)
        return shown();
    QString text = QAccessibleWidget::text(type);
    // The placeholder stands in when there is no description. It is read by property name, which
    // serves all three field classes without a cast; a widget lacking the property gives an empty
    // string.
    if (text.isEmpty() && type == QAccessible::Description)
        text = widget()->property("placeholderText").toString();
    return text;
}

void EditableTextAccessible::setText(QAccessible::Text type, const QString &text)
{
    if (type != QAccessible::Value) {
        QAccessibleWidget::setText(type, text);
        return;
    }
    // A field that takes no input ignores the new value without any report.
    if (takesText())
        replaceAll(text);
}

QAccessible::State EditableTextAccessible::state() const
{
    QAccessible::State state = QAccessibleWidget::state();
    // Editable and read-only follow the field's read-only setting alone; whether it is disabled is
    // already in the base state.
    state.editable = !readOnly();
    state.readOnly = readOnly();
    state.selectableText = true;
    return state;
}

void *EditableTextAccessible::interface_cast(QAccessible::InterfaceType type)
{
    // Each interface is a separate base class at its own place in the object. The caller gets an
    // untyped pointer, so the cast here must pick the right one.
    if (type == QAccessible::TextInterface)
        return static_cast<QAccessibleTextInterface *>(this);
    if (type == QAccessible::EditableTextInterface)
        return static_cast<QAccessibleEditableTextInterface *>(this);
    return QAccessibleWidget::interface_cast(type);
}

void EditableTextAccessible::selection(int selectionIndex, int *startOffset, int *endOffset) const
{
    *startOffset = *endOffset = 0;
    // Both offsets stay 0 unless the first selection is asked for and exists.
    const auto [start, end] = selected();
    if (selectionIndex == 0 && start != end) {
        *startOffset = start;
        *endOffset = end;
    }
}

int EditableTextAccessible::selectionCount() const
{
    const auto [start, end] = selected();
    return start != end ? 1 : 0;
}

void EditableTextAccessible::addSelection(int startOffset, int endOffset)
{
    // The field holds one selection, so adding one replaces the one it has.
    setSelection(0, startOffset, endOffset);
}

void EditableTextAccessible::removeSelection(int selectionIndex)
{
    // Moving the cursor to where it already stands drops the selection and keeps the position.
    if (selectionIndex == 0)
        moveCursor(cursor());
}

void EditableTextAccessible::setSelection(int selectionIndex, int startOffset, int endOffset)
{
    if (selectionIndex == 0)
        select(startOffset, endOffset);
}

int EditableTextAccessible::cursorPosition() const
{
    return cursor();
}

void EditableTextAccessible::setCursorPosition(int position)
{
    moveCursor(position);
}

QString EditableTextAccessible::text(int startOffset, int endOffset) const
{
    // mid() takes a negative length to mean up to the end, so a reversed range has to stop here.
    if (startOffset > endOffset)
        return {};
    return shown().mid(startOffset, endOffset - startOffset);
}

int EditableTextAccessible::characterCount() const
{
    return int(shown().size());
}

QRect EditableTextAccessible::characterRect(int offset) const
{
    const QRect local = localCharacterRect(offset);
    return {widget()->mapToGlobal(local.topLeft()), local.size()};
}

int EditableTextAccessible::offsetAtPoint(const QPoint &point) const
{
    return offsetAt(widget()->mapFromGlobal(point));
}

void EditableTextAccessible::scrollToSubstring(int, int endIndex)
{
    // The field scrolls to keep its cursor in view, so moving the cursor reveals the end of the
    // substring. Any selection is lost on the way.
    moveCursor(endIndex);
}

QString EditableTextAccessible::attributes(int offset, int *startOffset, int *endOffset) const
{
    *startOffset = *endOffset = offset;
    // No formatting is reported: the attributes are empty, for an empty range at the offset.
    return {};
}

void EditableTextAccessible::deleteText(int startOffset, int endOffset)
{
    replaceText(startOffset, endOffset, QString());
}

void EditableTextAccessible::insertText(int offset, const QString &text)
{
    // An empty range at the offset removes nothing, which makes the replacement an insertion.
    replaceText(offset, offset, text);
}

void EditableTextAccessible::replaceText(int startOffset, int endOffset, const QString &text)
{
    const int length = characterCount();
    const int start = std::clamp(startOffset, 0, length);
    // The lower bound is the clamped start, so the range cannot be reversed. In a text of 5
    // characters, 3 to 9 becomes 3 to 5, and 4 to 2 becomes 4 to 4, an insertion at 4.
    const int end = std::clamp(endOffset, start, length);
    if (takesText())
        replace(start, end, text);
}
