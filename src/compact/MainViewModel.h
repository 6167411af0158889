#pragma once

#include <QObject>

// State of the compact shell: which of its three pages is shown.
class MainViewModel : public QObject
{
    Q_OBJECT

public:
    static constexpr int homeIndex = 0;
    static constexpr int reportIndex = 1;
    static constexpr int settingIndex = 2;
    static constexpr int pageCount = 3;

    explicit MainViewModel(QObject *parent = nullptr);
    ~MainViewModel() override;

    void onInit();

    int currentIndex() const { return m_currentIndex; }
    // Stores the page and shows it at once, without animation.
    void onBottomNavTap(int index);

signals:
    void currentIndexChanged(int index);

private:
    void _doInit();

    int m_currentIndex = homeIndex;
};
