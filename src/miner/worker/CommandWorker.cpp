/*
 * Sends a list of commands to each of many miners over TCP and reports one text per device, in
 * windows. For each device, runDevice takes its own copy of the list, rewrites each entry into the
 * form that device's type understands, sends it and keeps the reply that decides the outcome. A
 * stop request travels back through the go flag and ends the walk. Commands and replies carry
 * passwords, so commands pass through forLog before logging, and replies through redact before
 * they are logged or returned.
 */
#include "CommandWorker.h"

#include "core/log/LogText.h"
#include "core/log/Logger.h"
#include "core/model/KeyValueModel.h"
#include "core/helpers/HiUtils.h"
#include "core/util/Timeouts.h"
#include "miner/net/Ipv4Address.h"
#include "miner/net/TcpUtils.h"

#include <QDateTime>
#include <QRegularExpression>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <exception>
#include <utility>

namespace {

using ordered_json = nlohmann::ordered_json;

const QString kLog = QStringLiteral(u"[指令] - ");
const QString kDhcp = QStringLiteral("ascset|0,ip,d");
const QString kStaticPrefix = QStringLiteral("ascset|0,ip,s,");
const QString kDnsPrefix = QStringLiteral("ascset|0,dns,");
const QString kPoolPrefix = QStringLiteral("ascset|0,setpool,");
const QString kV410PoolPrefix = QStringLiteral("setpool|");
const QString kSoftOff = QStringLiteral("ascset|0,softoff");
const QString kSoftOn = QStringLiteral("ascset|0,softon,1");
const QString kRestart = QStringLiteral("{\"command\":\"restart\"}");
const QString kMasked = QStringLiteral("******");

bool isV410(const ScanIpModel &device)
{
    return device.cpuType && device.cpuType->contains(QLatin1String("V410"));
}

bool isAntminer(const ScanIpModel &device)
{
    return device.machineType && device.machineType->contains(QStringLiteral(u"蚂蚁矿机"));
}

bool present(const std::optional<QString> &text)
{
    return text.has_value() && !text->isEmpty();
}

// Seconds since the Unix epoch as text, appended to the V410 soft off and soft on commands.
QString nowSeconds()
{
    return QString::number(QDateTime::currentSecsSinceEpoch());
}

// Follows only the "STATUS" member, which may itself hold a list of objects. For
// {"STATUS":[{"STATUS":"E"}]} the object leads to the array, the array to the inner object, and
// its "E" gives true. An error letter under another member is not seen, and a list counts as an
// error as soon as one item does.
bool jsonHasErrorStatus(const ordered_json &json)
{
    if (json.is_object()) {
        const auto status = json.find("STATUS");
        if (status == json.end())
            return false;
        if (status->is_string()) {
            const std::string code = status->get<std::string>();
            return code == "E" || code == "F";
        }
        return jsonHasErrorStatus(*status);
    }
    if (json.is_array()) {
        for (const ordered_json &item : json) {
            if (jsonHasErrorStatus(item))
                return true;
        }
    }
    return false;
}

// False for a text the JSON decoder would refuse at its first character, so the text replies
// (most of them) skip a decoding that can only fail: after a byte order mark and blanks, a
// JSON value starts with one of these characters.
bool mayBeJson(const QString &text)
{
    qsizetype at = text.startsWith(QChar(0xfeff)) ? 1 : 0;
    while (at < text.size() && (text[at] == u' ' || text[at] == u'\t' || text[at] == u'\n' || text[at] == u'\r'))
        ++at;
    return at < text.size() && QStringView(u"{[\"-0123456789tfn").contains(text[at]);
}

// user,password,index,url,worker,pool password: the account and the pool password masked.
// The fields after the pool prefix: administrator user, administrator password, pool slot,
// pool address, worker, pool password. Only that exact shape shows its middle fields: with
// any other count a field carried a comma, and nothing tells where a password ends.
QString maskPoolFields(const QString &fields)
{
    QStringList parts = fields.split(QLatin1Char(','));
    if (parts.size() != 6)
        return kMasked;
    // The fields "u,p,1,url,w,x" come out as "******,******,1,url,w,******".
    parts[0] = kMasked;
    parts[1] = kMasked;
    parts[5] = kMasked;
    return parts.join(QLatin1Char(','));
}

} // namespace

const QString CommandWorker::rebootCommand = QStringLiteral("ascset|0,reboot,1");
const QString CommandWorker::noAnswer = QStringLiteral(u"未响应");
const QString CommandWorker::failed = QStringLiteral(u"失败");

// The secrets are read from m_data, since the parameter has already been moved from. Members are
// initialised in the order of their declaration, so m_data must be declared before m_secrets.
CommandWorker::CommandWorker(IsolateMultiMessageData data, QString name)
    : IsolateWorker(std::move(name))
    , m_data(std::move(data))
    , m_replyTimeoutMs(Timeouts::current().tcpReplyMs)
    , m_connectTimeoutMs(Timeouts::current().tcpConnectMs)
    , m_lastRebootPauseMs(Timeouts::current().lastRebootPauseMs)
    , m_threadDelayFallbackMs(Timeouts::current().threadDelayFallbackMs)
    , m_secrets(secretsOf(m_data))
{
}

QStringList CommandWorker::secretsOf(const IsolateMultiMessageData &data)
{
    QStringList secrets;
    const auto add = [&secrets](const QString &secret) {
        // An empty secret must stay out: replacing an empty text in redact would insert the mask
        // between the characters of the reply.
        if (!secret.isEmpty() && !secrets.contains(secret))
            secrets.append(secret);
    };
    add(data.adminUser.value_or(QString()));
    add(data.adminPassword.value_or(QString()));
    // user,password,index,url,worker,pool password
    for (const QString &command : data.cmdList) {
        const qsizetype at = command.indexOf(kPoolPrefix);
        if (at < 0)
            continue;
        const QStringList fields = command.mid(at + kPoolPrefix.size()).split(QLatin1Char(','));
        if (fields.size() < 6)
            continue;
        add(fields.at(0));
        add(fields.at(1));
        add(fields.last());
    }
    // The longest first, so a secret inside another is never left half shown.
    std::sort(secrets.begin(), secrets.end(), [](const QString &a, const QString &b) { return a.size() > b.size(); });
    return secrets;
}

// Relies on the order set by secretsOf. With the secrets "abcd" and "ab", the text "abcd" becomes
// "******"; taken the other way round it would become "******cd" and show a part.
QString CommandWorker::redact(const QString &text) const
{
    QString masked = text;
    for (const QString &secret : m_secrets)
        masked.replace(secret, kMasked);
    return masked;
}

// One line of JSON pairing the address with the outcome. The replace handler makes dump substitute
// invalid UTF-8 instead of throwing.
QString CommandWorker::resultText(const QString &ip, const QString &value)
{
    const KeyValueModel<QString> result{ip, value};
    return QString::fromStdString(result.toJson().dump(-1, ' ', false, ordered_json::error_handler_t::replace));
}

bool CommandWorker::hasErrorStatus(const QString &reply)
{
    if (mayBeJson(reply)) {
        const ordered_json json = ordered_json::parse(reply.toStdString(), nullptr, false);
        // A reply that decodes is judged by its structure alone; only a reply that is not JSON
        // goes on to the text search.
        if (!json.is_discarded())
            return jsonHasErrorStatus(json);
    }
    // Most replies carry no error status: the expression runs only where one may stand.
    if (!reply.contains(QLatin1String("STATUS=E")) && !reply.contains(QLatin1String("STATUS=F")))
        return false;
    // The lookahead demands that the status code end after its letter: "STATUS=E," counts as an
    // error, "STATUS=ERR" does not.
    static const QRegularExpression textStatus(QStringLiteral("STATUS=[EF](?![A-Za-z0-9_])"));
    return textStatus.match(reply).hasMatch();
}

// The form of a command that may be logged. It has to recognise each shape a pool command can take
// in runDevice: the plain one, the V410 one and the JSON request for Antminer devices. A new shape
// with a password needs its own case here, because whatever is not recognised is returned
// unchanged.
QString CommandWorker::forLog(const QString &command)
{
    for (const QString &prefix : {kPoolPrefix, kV410PoolPrefix}) {
        const qsizetype at = command.indexOf(prefix);
        if (at >= 0)
            return command.left(at + prefix.size()) + maskPoolFields(command.mid(at + prefix.size()));
    }
    if (command.contains(QLatin1String("addpool"))) {
        ordered_json json = ordered_json::parse(command.toStdString(), nullptr, false);
        // Text that fails to parse yields a discarded value, which is not an object, so it ends at
        // the fully masked return below.
        if (json.is_object() && json.contains("parameter") && json["parameter"].is_string()) {
            // Pool address, worker, pool password; any other shape is masked whole.
            QStringList parts = QString::fromStdString(json["parameter"].get<std::string>()).split(QLatin1Char(','));
            parts = parts.size() == 3 ? QStringList{parts.at(0), parts.at(1), kMasked} : QStringList{kMasked};
            json["parameter"] = parts.join(QLatin1Char(',')).toStdString();
            return QString::fromStdString(json.dump(-1, ' ', false, ordered_json::error_handler_t::replace));
        }
        return QStringLiteral("addpool ") + kMasked;
    }
    return command;
}

void CommandWorker::work()
{
    _isolateMultiPing();
}

void CommandWorker::_isolateMultiPing()
{
    // When the guard refuses, no device is contacted and no results are sent.
    if (!stormGuard(m_data.ips.size(), m_data.cmdList.contains(rebootCommand), kLog))
        return;
    const QList<ScanIpModel> &devices = m_data.ips;
    QStringList window;
    walkInWindows(
        devices.size(),
        [&](qsizetype i) {
            const ScanIpModel &device = devices.at(i);
            bool go = true;
            std::optional<QString> result;
            try {
                // The second argument tells whether another device follows, which decides if a
                // lone reboot is followed by a delay.
                result = runDevice(device, i + 1 < devices.size(), go);
            } catch (const std::exception &error) {
                logger.i(kLog + QStringLiteral(u"指令执行异常: ") + QString::fromUtf8(error.what()));
                // An exception costs only this device its result; go is still true, so the walk
                // continues with the next one.
                result = noAnswer;
            }
            if (!go)
                return false;
            // A device without a result adds no entry to the window.
            if (result)
                window.append(resultText(device.ip.value_or(QString()), *result));
            return true;
        },
        [&] { send(WorkerMessage::Results, std::exchange(window, {})); });
}

// Runs the list on one device and gives the text to report. A stop sets go to false and returns
// nothing, which the caller must tell apart from a device that simply has no result and leaves go
// true.
std::optional<QString> CommandWorker::runDevice(const ScanIpModel &device, bool hasNext, bool &go)
{
    const bool v410 = isV410(device);
    const bool antminer = isAntminer(device);
    const QString ip = device.ip.value_or(QString());
    const int port = static_cast<int>(device.port.value_or(4028));

    // The entries are rewritten for this device below, so the shared list must stay as it is for
    // the next one.
    QStringList copy = m_data.cmdList;
    if (v410) {
        const bool changesAddress = copy.contains(kDhcp)
            || std::any_of(copy.cbegin(), copy.cend(), [](const QString &c) { return c.contains(kStaticPrefix); });
        // On a V410 device, a list of a static address and a reboot shrinks to the address command
        // alone.
        if (changesAddress)
            copy.removeAll(rebootCommand);
    }

    // Nothing at all goes to a miner whose static address would lack its mask or gateway.
    for (const QString &entry : std::as_const(copy)) {
        // Checked for the whole list before the first send, so a bad address entry cannot leave
        // the device with only the earlier commands applied.
        if (entry.contains(kStaticPrefix) && !staticCommand(entry, device)) {
            logger.i(kLog + QStringLiteral(u"静态IP的掩码或网关缺失或无效, 不发送指令: ") + ip);
            return failed;
        }
    }

    std::optional<QString> result;
    // The first reply with an error status. If command one fails and the last one succeeds, the
    // reply to command one is reported. A missing answer still takes precedence, and so does a
    // final reply that is itself an error.
    std::optional<QString> firstError;
    for (qsizetype i = 0; i < copy.size(); ++i) {
        // Checked before each command, so a stop takes effect between two sends.
        if (stopRequested()) {
            go = false;
            return std::nullopt;
        }
        QString text = copy.at(i);
        // Turns "ascset|0,setpool," into "setpool|" and leaves the fields after it alone.
        if (v410 && text.contains(QLatin1String("ascset|0,")) && text.contains(QLatin1String("setpool")))
            text.replace(kPoolPrefix, kV410PoolPrefix);
        if (v410 && text.contains(kSoftOff))
            text += QStringLiteral(",1:") + nowSeconds();
        // A V410 device gets the command with the time added, as in "ascset|0,softon,1:" and the
        // seconds. Other devices get the reboot command in its place, so the reboot handling
        // further down applies to them too.
        if (text.contains(kSoftOn))
            text = v410 ? text + QLatin1Char(':') + nowSeconds() : rebootCommand;
        if (text.contains(kStaticPrefix)) {
            // The stored mask and gateway are what the miner reported.
            logger.i(QStringLiteral("pingData.mask: ") + LogText::outside(device.mask.value_or(QStringLiteral("null")))
                     + QStringLiteral(", pingData.gateway: ") + LogText::outside(device.gateway.value_or(QStringLiteral("null"))));
            const std::optional<QString> rebuilt = staticCommand(text, device);
            if (!rebuilt)
                return failed;
            text = *rebuilt;
        }
        // DNS entries are sent only when the network settings were entered by hand; otherwise the
        // entry is passed over without contacting the miner.
        if (text.contains(kDnsPrefix) && !m_data.manualNetwork) {
            copy[i] = text;
            continue;
        }
        if (antminer)
            text = antminerPoolRequest(text);
        if (antminer && text == rebootCommand)
            text = kRestart;
        // Must come before the comparison with the last entry. If the final entry was rewritten,
        // say from soft on to reboot, the list would still hold the old text and the command would
        // not be recognised as the last.
        copy[i] = text;

        const bool last = text == copy.last();
        if (last && text == rebootCommand) {
            logger.i(kLog + QStringLiteral(u"最后一条指令是重启, 延时100毫秒: ") + text);
            if (!pause(m_lastRebootPauseMs)) {
                go = false;
                return std::nullopt;
            }
        }

        const TcpUtils::Reply reply = TcpUtils::retryTcpRequest(ip, port, HiUtils::buildSendMessage(text, device),
                                                                m_replyTimeoutMs, m_connectTimeoutMs, m_secrets);
        // An empty reply is treated like none at all, and the remaining commands are not sent.
        if (!present(reply)) {
            logger.i(kLog + QStringLiteral(u"最后一条指令失败: ") + forLog(text) + QStringLiteral(u" 返回值: ")
                     + (reply ? LogText::outside(*reply) : QStringLiteral("null")));
            result = noAnswer;
            break;
        }
        // A miner may echo the command: its secrets leave the worker masked.
        const QString shown = redact(*reply);
        // Tested on the raw reply, because masking a short secret could alter the very letters of
        // the status.
        if (!firstError && hasErrorStatus(*reply))
            firstError = shown;
        if (last)
            result = shown;
        logger.i(kLog + QStringLiteral(u"指令: ") + forLog(text) + QStringLiteral(u" 返回值: ") + LogText::outside(shown));
    }

    // Spaces out devices when the list is just a reboot, so they do not all restart at once. The
    // last device needs no delay, and a soft on that became a reboot counts as well.
    if (hasNext && copy.size() == 1 && copy.first() == rebootCommand) {
        int ms = m_threadDelayFallbackMs;
        if (m_data.threadDelayMs)
            ms = *m_data.threadDelayMs;
        else
            logger.i(QStringLiteral(u"[错误] - 获取延迟时间失败: ") + QStringLiteral("thread delay not available"));
        logger.i(kLog + QStringLiteral(u"该线程执行重启或者唤醒操作, 延时") + QString::number(ms) + QStringLiteral(u"毫秒: ")
                 + copy.first());
        if (!pause(ms)) {
            go = false;
            return std::nullopt;
        }
    }

    // An error status on any command makes the device a failure; its reply stays visible.
    if (firstError && (!result || (*result != noAnswer && !hasErrorStatus(*result))))
        result = firstError;
    return result;
}

// Gives the address command to use, or nothing when it must not be sent. Without manual network
// settings, the entry's mask and gateway give way to those stored for the device, and only its
// address is kept.
std::optional<QString> CommandWorker::staticCommand(const QString &text, const ScanIpModel &device) const
{
    QString command = text;
    if (!m_data.manualNetwork) {
        if (!present(device.mask) || !present(device.gateway))
            return std::nullopt;
        const QStringList parts = text.mid(text.indexOf(kStaticPrefix) + kStaticPrefix.size()).split(QLatin1Char(','));
        if (parts.size() >= 2)
            command = kStaticPrefix + parts.first() + QLatin1Char(',') + *device.mask + QLatin1Char(',') + *device.gateway;
    }
    // Never sent unless address, mask and gateway are dotted IPv4 and the mask is a netmask.
    const QString sent = HiUtils::buildSendMessage(command, device);
    const QStringList fields = sent.mid(sent.indexOf(kStaticPrefix) + kStaticPrefix.size()).split(QLatin1Char(','));
    // The count is tested first, so the three at calls cannot run past the list.
    if (fields.size() != 3 || !Ipv4Address::parse(fields.at(0)) || !Ipv4Address::isNetmask(fields.at(1))
        || !Ipv4Address::parse(fields.at(2)))
        return std::nullopt;
    return command;
}

// Rewrites a pool command as an "addpool" request in JSON. Text that does not contain the pool
// prefix followed by this administrator account is returned unchanged, so it can be applied to
// each command.
QString CommandWorker::antminerPoolRequest(const QString &text) const
{
    if (!m_data.adminUser || !m_data.adminPassword)
        return text;
    const QString prefix = kPoolPrefix + *m_data.adminUser + QLatin1Char(',') + *m_data.adminPassword + QLatin1Char(',');
    const qsizetype at = text.indexOf(prefix);
    if (at < 0)
        return text;
    // After the prefix come the pool index digit and its comma, then url,worker,password.
    const QString parameter = text.mid(at + prefix.size() + 2);
    // Dumping the text as a JSON value adds the quotes and escapes any quote or backslash in it,
    // so a password cannot break the request, and forLog can parse it again.
    const QString quoted = QString::fromStdString(
        ordered_json(parameter.toStdString()).dump(-1, ' ', false, ordered_json::error_handler_t::replace));
    const QString indent(14, QLatin1Char(' '));
    return QStringLiteral("{\n") + indent + QStringLiteral("\"command\": \"addpool\",\n") + indent
        + QStringLiteral("\"parameter\": ") + quoted + QLatin1Char('\n') + QString(12, QLatin1Char(' ')) + QLatin1Char('}');
}
