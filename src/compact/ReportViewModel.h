#pragma once

#include <QObject>

// The report page's own view model: it holds nothing, the report's data lives in
// HomeViewModel. Registered with the other compact view models.
class ReportViewModel : public QObject
{
    Q_OBJECT

public:
    explicit ReportViewModel(QObject *parent = nullptr)
        : QObject(parent)
    {
    }
};
