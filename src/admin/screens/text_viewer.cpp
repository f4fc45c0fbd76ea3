/*
 * Breaks a text into lines, at blanks where possible, and shows them in a list box; an empty text
 * gives a single line saying so.
 */
#include "admin/screens/text_viewer.h"

#include "frame/screens/buttons.h"
#include "frame/screens/controls.h"
#include "platform/text.h"

#include <QBoxLayout>

namespace tambu {
namespace {

constexpr int lineWidth = 50;

QStringList wrappedLines(const QString& text)
{
    QStringList lines;
    for (QString rest : splitLines(text)) {
        while (withoutTrailingBlanks(rest).size() > lineWidth) {
            // Position 50 is searched too, so a word ending exactly there stays whole. A blank at
            // 47 gives a line of 47 characters and is itself dropped; without a usable blank the
            // cut falls at 50.
            const qsizetype blank = rest.lastIndexOf(u' ', lineWidth);
            lines.append(rest.left(blank > 0 ? blank : lineWidth));
            rest.remove(0, blank > 0 ? blank + 1 : lineWidth);
        }
        lines.append(rest.left(lineWidth));
    }
    return lines;
}

} // namespace

void tamb6510(TAMBUApp& goApp, const QString& text)
{
    const QStringList lines = text.isEmpty() ? QStringList{"Ingen data registrert"} : wrappedLines(text);
    blmform form(goApp, "TAMB6510", "Vis refpunkt tekst");
    auto* layout = new QVBoxLayout(&form);
    layout->addWidget(new blmlistbox(lines, lineWidth, 16));
    layout->addLayout(buttonRow({blmbtnavslutt(form)}));
    form.run();
}

} // namespace tambu
