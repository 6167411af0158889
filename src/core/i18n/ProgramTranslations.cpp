#include "ProgramTranslations.h"

#include "core/log/Logger.h"

const std::vector<TranslationTable::Entry> &ProgramTranslations::entries()
{
    static const std::vector<TranslationTable::Entry> table = {
        // Why a firmware file was not loaded (the upgrade sheet).
        {u"固件文件为空", u"The firmware file is empty", u"固件文件为空"},
        {u"固件文件不是普通文件", u"The firmware file is not a regular file", u"固件文件不是普通文件"},
        {u"固件文件无法读取", u"The firmware file cannot be read", u"固件文件无法读取"},
        {u"固件文件过大", u"The firmware file is larger than @size MB", u"固件文件大于 @size MB"},
        // A stored setting that cannot be read (the start-up alert).
        {u"已保存的设置无法读取", u"A stored setting cannot be read; it is kept under @backup and the default is used: @reason",
         u"已保存的设置无法读取, 已备份到 @backup, 现使用默认设置: @reason"},
        {u"已保存的设置无法读取也无法备份",
         u"The stored setting @key cannot be read and could not be kept aside; it is left as it is and the default is used: @reason",
         u"已保存的设置 @key 无法读取, 也无法备份, 已保持原样, 现使用默认设置: @reason"},
        // The preferences file cannot be written (an alert of a write no screen reports).
        {u"设置无法保存", u"The settings cannot be saved: @reason", u"设置无法保存: @reason"},
        // Stored passwords that cannot be read (the start-up alert) and the operations refused
        // without them.
        {u"已保存的密码无法读取",
         u"The stored passwords of @what cannot be read: the key file @path is missing, damaged or another one, or a "
         u"stored value is damaged. They are kept as stored and never sent in their place. Restore the key file, or "
         u"enter them again in Settings.",
         u"@what 的已保存密码无法读取: 密钥文件 @path 丢失、损坏或已被替换, 或已保存的值已损坏。这些密码按原样保留, "
         u"绝不会以其他值代替发送。请恢复密钥文件, 或在设置中重新输入。"},
        {u"矿池预设", u"the pool presets @names", u"矿池预设 @names"},
        {u"登录凭据", u"the login credentials", u"登录凭据"},
        {u"管理员账户", u"the administrator account", u"管理员账户"},
        {u"矿池密码无法读取",
         u"Nothing was sent: the password of the pool preset @name could not be read. Restore the key file, or enter "
         u"the password again in Settings.",
         u"未发送任何指令: 矿池预设 @name 的密码无法读取。请恢复密钥文件, 或在设置中重新输入密码。"},
        {u"管理员账户密码无法读取",
         u"Nothing was sent: the password of the administrator account could not be read. Restore the key file, or "
         u"enter the account again in Settings.",
         u"未发送任何指令: 管理员账户的密码无法读取。请恢复密钥文件, 或在设置中重新输入管理员账户。"},
        {u"登录凭据密码无法读取",
         u"The miner's web page was not opened: the password of the stored login credentials could not be read. "
         u"Restore the key file, or enter the login credentials again in Settings.",
         u"未打开矿机网页: 已保存的登录凭据的密码无法读取。请恢复密钥文件, 或在设置中重新输入登录凭据。"},
        {u"登录凭据无法读取",
         u"The miner's web page was not opened: the stored login credentials could not be read. The reason is in the "
         u"program log (app.log).",
         u"未打开矿机网页: 已保存的登录凭据无法读取。原因见程序日志 (app.log)。"},
        {u"密码无法读取", u"cannot be read", u"无法读取"},
        // Miners that answered a scan with replies that could not be read (the end-of-scan notice).
        {u"已应答但无法读取的矿机", u"Miners that answered but could not be read: @count (@addresses).",
         u"已应答但回复无法读取的矿机: @count 台 (@addresses)。"},
        {u"蚂蚁矿机固件的统计回复无法读取",
         u"Antminer: its firmware does not answer the statistics command in the form this program reads.",
         u"蚂蚁矿机: 其固件对统计命令的回复不是本程序能读取的格式。"},
        {u"统计回复中没有算力", u"Tarsio: the statistics reply carries no hash rate.", u"Tarsio: 统计回复中没有算力。"},
        {u"每台矿机的原因见程序日志", u"The reason for each miner is in the program log (app.log).",
         u"每台矿机的原因见程序日志 (app.log)。"},
        // Names that assistive technology reads for controls that show only an icon.
        {u"关闭", u"Close", u"关闭"},
        {u"清除", u"Clear", u"清除"},
        {u"显示密码", u"Show password", u"显示密码"},
        {u"隐藏密码", u"Hide password", u"隐藏密码"},
        {u"商店", u"Shop", u"商店"},
        {u"帮助", u"Help", u"帮助"},
        // The database file this profile made is gone at start (the start-up alert).
        {u"数据库文件不见了",
         u"The database file @path made earlier is gone; a new, empty one is made in its place. The machines, scan "
         u"addresses and login credentials stored before are not in it: put the old file back while the program is "
         u"closed to keep them.",
         u"之前建立的数据库文件 @path 不见了, 现在新建一个空的数据库代替它。之前保存的机器、扫描地址和登录凭据都不在其中: "
         u"如需保留, 请在程序关闭时放回原来的文件。"},
        // The log line that counts the lines dropped (app.log).
        {Logger::droppedLinesKey, u"@count log lines dropped: app.log could not be written or the log writer fell behind",
         Logger::droppedLinesKey},
    };
    return table;
}
