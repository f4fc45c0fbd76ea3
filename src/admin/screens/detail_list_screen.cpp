/*
 * Asks how the detail list is to be sorted and where it is to go, and hands both answers to
 * makeDetailList. The screen is opened only when a settlement is current, which an id other than 0
 * shows.
 */
#include "admin/screens/detail_list_screen.h"

#include "admin/detail_list.h"
#include "frame/screens/buttons.h"
#include "frame/screens/controls.h"

#include <QBoxLayout>

namespace tambu {
namespace {

blmcontainer* framedOptions(const QString& title, blmoptiongroup* options)
{
    auto* content = new QVBoxLayout;
    content->addWidget(options, 0, Qt::AlignTop);
    return framed(title, content);
}

class DetailListScreen : public blmform {
public:
    explicit DetailListScreen(TAMBUApp& application)
        : blmform(application, "KIRU4510", "Liste over rekvisisjoner")
    {
        auto* layout = new QVBoxLayout(this);
        layout->addLayout(
            inRow({framedOptions("Sortering på :", m_order), framedOptions("Sende utskrift til :", m_output)}));
        layout->addLayout(buttonRow({blmbtnok(*this, [this] { makeList(); }), blmbtnavbryt(*this)}));
    }

private:
    void makeList()
    {
        // The screen stays open when no list was made, so that the user can choose again.
        if (makeDetailList(goApp, static_cast<DetailOrder>(m_order->value()), static_cast<Output>(m_output->value())))
            accept();
    }

    // Options are numbered from 1 in the order written, and makeList casts the number straight to
    // the enumeration. "Pasientens navn" is 3, so captions here and below must keep the order of
    // DetailOrder and Output.
    blmoptiongroup* m_order = new blmoptiongroup({"Løpenr", "Pasientens fødelsnr", "Pasientens navn", "Leveringsdato"});
    blmoptiongroup* m_output = new blmoptiongroup({"Skjerm", "Skriver", "Fil"});
};

} // namespace

void tamb4510(TAMBUApp& goApp)
{
    if (goApp.CurrOppgjoerId == 0)
        goApp.ui().okmeld("Du må velge et oppgjør først");
    else
        DetailListScreen(goApp).run();
}

} // namespace tambu
