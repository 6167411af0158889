#include "ChoiceToggle.h"

#include <QAbstractButton>
#include <QSignalBlocker>

#include <memory>

void ChoiceToggle::follow(QAbstractButton *button, std::function<bool()> isChosen, std::function<void()> choose)
{
    // A click (mouse, keys or an accessible press) toggles the state between its press and
    // its release, then reports itself: the click chooses, once, and its toggle only goes back.
    auto clicking = std::make_shared<bool>(false);
    QObject::connect(button, &QAbstractButton::pressed, button, [clicking] { *clicking = true; });
    QObject::connect(button, &QAbstractButton::released, button, [clicking] { *clicking = false; });
    QObject::connect(button, &QAbstractButton::clicked, button, [choose] { choose(); });
    QObject::connect(button, &QAbstractButton::toggled, button,
                     [button, clicking, isChosen = std::move(isChosen), choose](bool checked) {
                         // The program's own setChecked, or a click that chose it already.
                         if (checked == isChosen())
                             return;
                         {
                             const QSignalBlocker blocker(button);
                             button->setChecked(!checked);
                         }
                         if (checked && !*clicking)
                             choose();
                     });
}
