#include "ProgramTranslations.h"

const std::vector<TranslationTable::Entry> &ProgramTranslations::entries()
{
    static const std::vector<TranslationTable::Entry> table = {
        // Why a firmware file was not loaded (the upgrade sheet).
        {u"固件文件为空", u"The firmware file is empty", u"固件文件为空"},
        {u"固件文件不是普通文件", u"The firmware file is not a regular file", u"固件文件不是普通文件"},
        {u"固件文件无法读取", u"The firmware file cannot be read", u"固件文件无法读取"},
        {u"固件文件过大", u"The firmware file is larger than @size MB", u"固件文件大于 @size MB"},
    };
    return table;
}
