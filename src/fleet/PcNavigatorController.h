#pragma once

#include <QList>
#include <QObject>
#include <QString>

class PcNavigatorView;
class QUrl;

// A destination of the desktop navigation rail.
struct PcDestination
{
    QString label;        // translation key
    QString icon;         // symbol shown while not selected (outlined)
    QString selectedIcon; // symbol shown while selected (filled)
};

// The desktop shell's controller: which page the rail shows, and the Shop and Help
// buttons. Registered by type by the shell; a new one shows page 0.
class PcNavigatorController : public QObject
{
    Q_OBJECT

public:
    static const QString updateId; // "pc_navigator"

    explicit PcNavigatorController(QObject *parent = nullptr);

    // The view may be set later and may go away first; nullptr detaches it.
    void setView(PcNavigatorView *view) { m_view = view; }

    int selectedIndex() const { return m_selectedIndex; }
    const QList<PcDestination> &destinations() const { return m_destinations; }

    // 0 the fleet page, 1 the settings page.
    void handleScreenChanged(int index);
    // "Shop": after a confirmation, the maker's home page in the external browser.
    void jumpToVarnelHomePage();
    // "Help": the same for the maker's support page.
    void jumpToAfterSalePage();

    void onReady();
    void onClose();

signals:
    void updated(const QString &id);

private:
    void openAfterConfirmation(const QUrl &url);

    PcNavigatorView *m_view = nullptr;
    int m_selectedIndex = 0;
    QList<PcDestination> m_destinations;
};
