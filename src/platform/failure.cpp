#include "platform/failure.h"

#include <QStringList>

namespace tambu {

// Spelt in full, it is like "bool tambu::Store::save<int>(int) const::<lambda()>".
QString Location::routine() const
{
    const QString spelt = QString::fromUtf8(function).remove("(anonymous namespace)");
    QString qualified;
    int depth = 0;
    for (const QChar character : spelt) {
        if (depth == 0 && character == u'(')
            break;
        depth += character == u'<';
        if (depth == 0)
            qualified += character == u':' ? u' ' : character;
        depth -= character == u'>';
    }
    QStringList names = qualified.split(u' ', Qt::SkipEmptyParts);
    // An operator goes by the name of its class.
    if (names.size() > 1 && names.last().startsWith(u"operator"))
        names.removeLast();
    return names.value(names.size() - 1);
}

} // namespace tambu
