#include "platform/failure.h"

#include <QStringList>

namespace tambu {

// Spelt in full, it is like "bool tambu::Store::save<int>(int) const::<lambda()>".
QString Location::routine() const
{
    QString qualified;
    int depth = 0;
    for (const QChar character : QString::fromUtf8(function).remove("(anonymous namespace)")) {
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
