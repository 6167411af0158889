/*
 * Finds the computer's gateway, mask and name servers by reading files and leaving their parsing
 * to PcNetworkText. The mask is not taken from those files but asked of Qt for the interface that
 * the default route names.
 */
#include "LinuxNetworkFiles.h"

#include "core/network/PcNetworkText.h"

#include <QFile>
#include <QNetworkInterface>

#include <optional>

namespace {

// Either text is set or error says why not; an empty file still has a text, an empty one.
struct FileText
{
    std::optional<QString> text;
    QString error;
};

FileText readText(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return {std::nullopt, path + QStringLiteral(": ") + file.errorString()};
    // /proc files report no size: read to the end.
    return {QString::fromUtf8(file.readAll()), QString()};
}

} // namespace

const QString LinuxNetworkFiles::resolvedStub = QStringLiteral("127.0.0.53");

QString LinuxNetworkFiles::interfaceMask(const QString &name)
{
    const QNetworkInterface networkInterface = QNetworkInterface::interfaceFromName(name);
    // The first IPv4 entry wins. An unknown name gives an interface without entries, hence an
    // empty mask.
    for (const QNetworkAddressEntry &entry : networkInterface.addressEntries()) {
        if (entry.ip().protocol() == QAbstractSocket::IPv4Protocol)
            return entry.netmask().toString();
    }
    return QString();
}

PcNetworkInfo::Interface LinuxNetworkFiles::readInterface(const Paths &paths)
{
    const FileText table = readText(paths.routeTable);
    // Interface has no error field, so an unreadable table looks the same as one without a default
    // route.
    if (!table.text)
        return {};
    const std::optional<PcNetworkText::Route> route = PcNetworkText::defaultRoute(*table.text);
    if (!route)
        return {};
    return {interfaceMask(route->interfaceName), route->gateway};
}

PcNetworkInfo::Dns LinuxNetworkFiles::readDns(const Paths &paths)
{
    FileText conf = readText(paths.resolvConf);
    if (!conf.text)
        return {{}, conf.error};
    QStringList servers = PcNetworkText::nameservers(*conf.text);
    // The local stub forwards to servers the miners cannot reach through it.
    if (servers.contains(resolvedStub)) {
        // The upstream list replaces the whole first one, including servers listed beside the
        // stub.
        conf = readText(paths.resolvedUpstream);
        if (!conf.text)
            return {{}, conf.error};
        servers = PcNetworkText::nameservers(*conf.text);
    }
    return {servers, QString()};
}
