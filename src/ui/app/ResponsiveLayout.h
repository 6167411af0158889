#pragma once

#include <QPointer>
#include <QWidget>

#include <functional>

// Shows the compact body up to 600 logical pixels of width and the desktop body above.
// Only one of the two exists at a time: crossing the line discards the one that leaves,
// with everything it made, and builds the other afresh.
class ResponsiveLayout : public QWidget
{
    Q_OBJECT

public:
    static constexpr int breakpoint = 600;
    using Builder = std::function<QWidget *()>;

    ResponsiveLayout(Builder mobileBody, Builder desktopBody, QWidget *parent = nullptr);

    static bool showsDesktop(int width) { return width > breakpoint; }

    QWidget *currentBody() const { return m_body; }

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void build(bool desktop);

    Builder m_mobileBody;
    Builder m_desktopBody;
    QPointer<QWidget> m_body;
    bool m_desktop = false;
};
