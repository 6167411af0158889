#include "ThemeBinding.h"

#include <QEvent>
#include <QWidget>

namespace {

// A theme switch sets the application palette, which reaches every widget as a palette
// change.
class PaletteWatcher : public QObject
{
public:
    PaletteWatcher(QWidget *owner, std::function<void()> apply)
        : QObject(owner)
        , m_apply(std::move(apply))
    {
        owner->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::PaletteChange)
            m_apply();
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<void()> m_apply;
};

} // namespace

void ThemeBinding::bind(QWidget *owner, const std::function<void()> &apply)
{
    apply();
    new PaletteWatcher(owner, apply);
}
