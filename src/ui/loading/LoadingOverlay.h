#pragma once

#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>

class QGraphicsOpacityEffect;
class QPropertyAnimation;
class QTimer;

// The one loading overlay of the window: a busy ring or a success or error mark in a dark
// rounded box at the centre. It catches pointer input only while blocking is on and it
// shows something; otherwise clicks pass through to the page.
class LoadingOverlay : public QWidget
{
    Q_OBJECT

public:
    enum class Content {
        None,
        Busy,
        Success,
        Error,
    };

    explicit LoadingOverlay(QWidget *parent = nullptr);

    // The overlay of the application; nullptr before one exists.
    static LoadingOverlay *instance();

    void show(int milliseconds, const QString &text);
    void success(int milliseconds);
    void error(const QString &text);
    void dismiss(int milliseconds, std::function<void()> done);

    Content content() const { return m_content; }
    QString text() const;
    bool isBlocking() const { return m_blocking; }
    bool catchesInput() const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void present(Content content, const QString &text);
    void hideContent();
    void updateInputMode();

    Content m_content = Content::None;
    bool m_blocking = false;
    int m_ringAngle = 0;
    QTimer *m_spin;
    QTimer *m_markTimer;
    QGraphicsOpacityEffect *m_fade;
    QPointer<QPropertyAnimation> m_fadeOut;
    std::function<void()> m_fadeDone;
};
