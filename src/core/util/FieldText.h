#pragma once

#include <QString>

// Checks for text an operator types into a field that ends up inside a miner command.
class FieldText
{
public:
    // CR, LF, NUL, tab or any other control character: it would split or cut the command.
    static bool hasControl(const QString &text);
    // "," or "|": they would shift the fields of a miner command.
    static bool hasFieldSeparator(const QString &text);
};
