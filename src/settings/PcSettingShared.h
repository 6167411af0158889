#pragma once

#include <QString>

class PcHomeController;

// What the category files of the settings controller share.
namespace PcSettingShared {

// The translation key of an empty required field.
QString requiredKey();

// The fleet page's controller, looked up each time: the page may be gone or rebuilt.
PcHomeController *homeController();

// A fresh record id: a UUID's 32 hex digits.
QString newId();

} // namespace PcSettingShared
