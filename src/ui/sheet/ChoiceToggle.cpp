#include "ChoiceToggle.h"

#include <QAbstractButton>
#include <QSignalBlocker>

void ChoiceToggle::follow(QAbstractButton *button, std::function<bool()> isChosen, std::function<void()> choose)
{
    QObject::connect(button, &QAbstractButton::toggled, button,
                     [button, isChosen = std::move(isChosen), choose = std::move(choose)](bool checked) {
                         // The program's own setChecked, or a click that chose it already.
                         if (checked == isChosen())
                             return;
                         {
                             const QSignalBlocker blocker(button);
                             button->setChecked(!checked);
                         }
                         if (checked)
                             choose();
                     });
}
