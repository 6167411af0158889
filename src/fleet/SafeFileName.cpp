#include "SafeFileName.h"

QString SafeFileName::reduce(QString name)
{
    for (QChar &c : name) {
        if (!c.isLetterOrNumber() && c != u' ' && c != u'-' && c != u'_' && c != u'.')
            c = u'_';
    }
    return name;
}
