#pragma once

#include "core/util/Result.h"

#include <QObject>
#include <QString>
#include <QStringList>

// The auto-login pages handed to the browser. Each is a new file in the system's temporary
// folder that only the user can read and write (it holds the administrator password), removed
// once the browser has had time to load it, and at the latest when this object goes or the
// program ends. Its name carries the profile's mark, since copies of the program on other
// profiles share the folder.
class WebLoginPages : public QObject
{
    Q_OBJECT

public:
    // "varnel_tarsio_miner_Z48_" + the profile's mark + "_XXXXXX.html".
    static QString fileNamePattern();

    explicit WebLoginPages(QObject *parent = nullptr);
    ~WebLoginPages() override;

    // The path of the new page; fails with the reason when it cannot be written (nothing is
    // left behind then).
    Result<QString> write(const QString &html);
    // The pages not removed yet.
    const QStringList &paths() const { return m_paths; }
    void removeAll();

    // Removes the pages of this profile that an earlier run could not remove (it was killed,
    // or the machine went down); the number removed. Called once at start, when no other copy
    // runs on the profile: the pages of other profiles, running or not, are left alone.
    static int removeLeftovers();

private:
    void remove(const QString &path);

    QStringList m_paths;
};
