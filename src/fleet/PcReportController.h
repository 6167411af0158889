#pragma once

#include <QObject>
#include <QString>

// The controller of the desktop report placeholder: it holds no data and only announces
// that the page is ready.
class PcReportController : public QObject
{
    Q_OBJECT

public:
    static const QString updateId; // "pc_report"

    explicit PcReportController(QObject *parent = nullptr);

    void onReady();

signals:
    void updated(const QString &id);
};
