#pragma once

#include "core/i18n/TranslationTable.h"

#include <vector>

// Texts of the program's own that the translation sheet has no row for (failure reasons
// shown in sheets), in the sheet's form: key, English, Chinese. Kept by hand, apart from the
// generated table, so a regeneration keeps them.
class ProgramTranslations
{
public:
    static const std::vector<TranslationTable::Entry> &entries();
};
