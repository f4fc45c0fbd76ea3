/*
 * Shows the EDI message lines of one settlement in a list box.
 */
#include "admin/screens/edi_message.h"

#include "admin/settlement_list.h"
#include "frame/screens/buttons.h"
#include "frame/screens/controls.h"

namespace tambu {

void tamb4010(TAMBUApp& goApp, std::optional<int> oppgjoerid)
{
    blmform form(goApp, "Kiru4010", "EDI melding");
    // The fixed text stands for a missing id. With an id, the list holds just what ediMessageLines
    // returns.
    const QStringList lines =
        oppgjoerid ? ediMessageLines(goApp.db(), *oppgjoerid) : QStringList("Ingen melding registrert");
    auto* layout = new QVBoxLayout(&form);
    layout->addWidget(new blmlistbox(lines, 90, 14));
    layout->addLayout(buttonRow({blmbtnavslutt(form)}));
    form.run();
}

} // namespace tambu
