#pragma once

#include <QString>

// A short text that tells one profile of the program (its application-data folder) from
// every other: it names what profiles share with one another, such as the socket a later
// start looks for and the login pages in the system's temporary folder.
namespace ProfileMark {

// The mark of the profile whose application-data folder this is.
QString of(const QString &dataFolder);
// The mark of this run's profile.
QString current();

} // namespace ProfileMark
