/*
 * Runs the row menu of the fleet grid, from the click to the detail sheet, the browser or a saved
 * log file. An export runs in stages: the record is read by id, the miner is asked, the operator
 * picks a folder, and the text is written there. The stages are joined by callbacks that hold a
 * QPointer to this object, since it or the page may be gone when one runs. The count of waiting
 * exports is shared with the page switch, so the loading overlay follows the exports and not one
 * page.
 */
#include "RowMenuAction.h"

#include "core/i18n/Translator.h"
#include "core/log/LogText.h"
#include "core/log/Logger.h"
#include "fleet/GridRow.h"
#include "fleet/MachineDetailAction.h"
#include "fleet/PcHomeController.h"
#include "fleet/SafeFileName.h"
#include "miner/detail/MachineDetailRefresh.h"

#include <QDateTime>
#include <QDir>
#include <QPointer>
#include <QSaveFile>

RowMenuAction::RowMenuAction(PcHomeController &controller, OpenInBrowser openInBrowser)
    : QObject(&controller)
    , m_controller(controller)
    , m_openInBrowser(std::move(openInBrowser))
{
}

void RowMenuAction::setView(FleetView *view)
{
    // Setting the same page again must not hide and reshow its overlay.
    if (view == m_view)
        return;
    // The old page loses its overlay while its pointer is still held. The count stays as it is, so
    // the new page shows the overlay for the same exports.
    if (m_view && m_waitingExports > 0)
        m_view->dismissLoading(0);
    m_view = view;
    if (m_view && m_waitingExports > 0)
        m_view->showLoading();
}

QList<FleetView::MenuItem> RowMenuAction::_buildMenuItem()
{
    // The first text of each item is the value that showContextMenu compares in its callback, so
    // the two must change together.
    return {
        {QStringLiteral("0"), QStringLiteral(u"详情")},
        {QStringLiteral("1"), QStringLiteral(u"导出日志")},
        {QStringLiteral("2"), QStringLiteral(u"使用浏览器打开")},
    };
}

QString RowMenuAction::logFileName(const QString &ip, const QString &dna, qint64 nowMs)
{
    // Addresses and DNAs come from the miners.
    return SafeFileName::join({Translator::instance().translate(QStringLiteral(u"机器日志")), ip, dna, QString::number(nowMs)},
                              QStringLiteral(".txt"));
}

void RowMenuAction::showContextMenu(const QPointF &position, qint64 id, const QString &ip,
                                    const std::optional<QString> &cpu)
{
    if (!m_view)
        return;
    // The menu answers later, so the callback checks this guard before it touches any member.
    const QPointer<RowMenuAction> guard(this);
    const QString address = GridRow::bareAddress(ip);
    m_view->showContextMenu(position, _buildMenuItem(), [guard, id, address, cpu](const QString &value) {
        if (!guard)
            return;
        logger.i(QStringLiteral(u"操作菜单: ID: ") + QString::number(id) + QStringLiteral(u" 值: ") + value
                 + QLatin1Char(' '));
        if (value == u"0")
            guard->_buildMachineDetailDialog(id);
        else if (value == u"1")
            guard->_exportLog(id);
        else if (value == u"2" && guard->m_openInBrowser)
            guard->m_openInBrowser(address, cpu);
    });
}

void RowMenuAction::_buildMachineDetailDialog(qint64 id)
{
    if (!m_view)
        return;
    FleetView::SheetRequest request;
    request.sheet = FleetView::Sheet::MachineDetail;
    request.maxWidth = 700;
    request.maxHeightShare = 0.9;
    request.minWidth = 700;
    request.minHeightShare = 0.9;
    request.recordId = id;
    m_view->openSheet(request);
}

void RowMenuAction::_exportLog(qint64 id)
{
    const Result<MachineLogModel> record = MachineDetailAction::selectById(id);
    if (!record) {
        // A scan may have replaced the records since the menu opened.
        logger.i(record.error());
        alert(QStringLiteral(u"错误"), QStringLiteral(u"请重新扫描之后在尝试设置"));
        return;
    }
    const MachineLogModel &row = record.value();
    const QString ip = row.ip.value_or(QString());
    const QString dna = row.dna.value_or(QString());
    const QPointer<RowMenuAction> guard(this);
    // The address and DNA are copied in, as the record is a local of this method and is gone when
    // a later reply arrives.
    auto exported = [guard, ip, dna](const QString &statistics) {
        if (!guard)
            return;
        // Counted down before the page is checked. Otherwise an export that ended without a page
        // would leave the count above zero, and the overlay of later exports would never be
        // hidden.
        guard->exportEnded();
        if (!guard->m_view)
            return;
        if (statistics.isEmpty()) {
            // No usable reply: an empty file would pass for a log the miner sent.
            const QString error = Translator::instance().inLanguage(QStringLiteral(u"导出失败, 机器没有可用的返回: "),
                                                                    QStringLiteral("Export failed, no usable reply from the miner: "))
                + ip;
            logger.i(error);
            guard->alert(QStringLiteral(u"错误"), error);
            return;
        }
        // An empty folder ends the export with no file and no message.
        guard->m_view->pickFolder(QString(), [guard, ip, dna, statistics](const QString &folder) {
            if (guard && !folder.isEmpty())
                guard->_writeLog(folder, ip, dna, statistics);
        });
    };
    // Counted before the request goes out, so that exported finds the count raised however early
    // it is called.
    exportStarted();
    MachineDetailAction *detail = m_controller.machineDetailAction();
    if (MachineDetailRefresh::roadOf(row) == MachineDetailRoad::Antminer)
        detail->getNewMachineDetailAntminer(row, exported);
    else
        detail->getNewMachineDetail(row, exported);
}

void RowMenuAction::_writeLog(const QString &folder, const QString &ip, const QString &dna, const QString &statistics)
{
    const QString path = QDir(folder).filePath(logFileName(ip, dna, QDateTime::currentMSecsSinceEpoch()));
    QSaveFile file(path);
    // QSaveFile writes to a temporary file and puts it in place only on commit, so a failed write
    // leaves no half log under the final name. The chain stops at the first step that fails.
    const bool written = file.open(QIODevice::WriteOnly) && file.write(statistics.toUtf8()) >= 0 && file.commit();
    if (!written) {
        const QString error = Translator::instance().inLanguage(QStringLiteral(u"导出失败, 文件路径: "),
                                                                QStringLiteral("Export failed, file path: "))
            + path + QStringLiteral(" - ") + file.errorString();
        logger.i(LogText::outside(error));
        alert(QStringLiteral(u"错误"), error);
        return;
    }
    logger.i(QStringLiteral(u"导出成功, 文件路径: ") + LogText::outside(path));
    alert(QStringLiteral(u"导出成功"),
          Translator::instance().translate(QStringLiteral(u"文件路径")) + QStringLiteral(": ") + path);
}

void RowMenuAction::exportStarted()
{
    // The old value is tested. With two exports the count goes 0 to 1 and shows the overlay, then
    // 1 to 2 and shows nothing more.
    if (m_waitingExports++ == 0 && m_view)
        m_view->showLoading();
}

void RowMenuAction::exportEnded()
{
    // The new value is tested: 2 to 1 keeps the overlay, 1 to 0 hides it. Each call must match one
    // exportStarted.
    if (--m_waitingExports == 0 && m_view)
        m_view->dismissLoading(0);
}

void RowMenuAction::alert(const QString &title, const QString &message)
{
    if (m_view)
        m_view->alert(title, message);
    else
        logger.i(title + QStringLiteral(": ") + message);
}
