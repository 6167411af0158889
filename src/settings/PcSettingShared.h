#pragma once

#include <QString>

class PcHomeController;

// What the category files of the settings controller share.
namespace PcSettingShared {

// The translation key of an empty required field.
QString requiredKey();

// The fleet page's controller, looked up each time: the page may be gone or rebuilt.
PcHomeController *homeController();

// The refusal of a field holding a line break, tab, NUL or other control character, in
// the interface language (no translation key fits).
QString controlCharacterMessage();

// The same for "," or "|", which would shift a miner command's fields.
QString fieldSeparatorMessage();

// The alert of a change that could not be stored, in the interface language: what was not
// saved (or deleted) and the store's reason.
QString notSavedMessage(const QString &zhWhat, const QString &enWhat, const QString &reason);
QString notDeletedMessage(const QString &zhWhat, const QString &enWhat, const QString &reason);

// A fresh record id: a UUID's 32 hex digits.
QString newId();

} // namespace PcSettingShared
