/*
 * Lets the user pick waiting files from a sorted grid and hands back the marked ones. The grid
 * holds both the rows and the marks, so the form keeps no list of its own. tamb4220 runs the form
 * and asks for the marks only when it was closed by accept(), which readMarked() calls.
 */
#include "exchange/screens/file_choice.h"

#include "frame/screens/blmgrid.h"
#include "frame/screens/buttons.h"
#include "platform/text.h"

#include <QBoxLayout>

namespace tambu {
namespace {

// Markert takes place 0 and has no entry in columns(), so Senddato is 5 though its entry there has
// index 4. The two lists must change together, or the sort below uses the wrong columns.
enum Column { Markert, Orgnr, Avdnr, Navn, Oppgjnr, Senddato, Refusjon };

std::vector<ListGrid<WaitingFile>::Column> columns()
{
    return {
        {{"Org.nr. *", 10}, [](const WaitingFile& file) { return file.orgnummer; }},
        {{"Avd.nr *", 5}, [](const WaitingFile& file) { return leadingNumber(file.avdelingsnr); }},
        {{"Navn *", 45, true},
         [](const WaitingFile& file) {
             // Cut to the column's 45 characters: a name of 30 leaves 13 for the department after
             // the comma and blank.
             return (trimBlanks(file.navn) + ", " + trimBlanks(file.avdelingsnavn)).left(45);
         }},
        {{"Oppgjørsnr *", 9}, [](const WaitingFile& file) { return file.oppgjoernr; }},
        {{"Dato Sendt *", 9}, [](const WaitingFile& file) { return compactDateText(file.senddato); }},
        {{"Refusjon *", 13}, [](const WaitingFile& file) { return file.sumrefusjon; }},
    };
}

class FileChoice : public blmform {
public:
    FileChoice(TAMBUApp& application, const std::vector<WaitingFile>& files)
        : blmform(application, "TAMBU4220", "Velg oppgjør")
        , m_grdOppgjoer(new ListGrid<WaitingFile>(columns(), true))
    {
        auto* cmdLesInn = new blmcommandbutton("Les inn markerte oppgjør", [this] { readMarked(); });
        cmdLesInn->setEnabled(!goApp.BareLese);
        auto* layout = new QVBoxLayout(this);
        layout->addWidget(m_grdOppgjoer);
        layout->addLayout(buttonRow({cmdLesInn, blmbtnavslutt(*this, [this] { reject(); })}));

        m_grdOppgjoer->setVisibleRows(16);
        m_grdOppgjoer->ignoreLongPresses();
        // Activating a row only turns its mark on or off; reading starts from the button.
        m_grdOppgjoer->onActivate = [this](int row, int) { m_grdOppgjoer->toggleMark(row); };
        m_grdOppgjoer->DataTilGrid(files);
        m_grdOppgjoer->setSortColumns(Senddato, Oppgjnr);
        m_grdOppgjoer->sortRows(m_grdOppgjoer->sortKeys());
    }

    std::vector<WaitingFile> marked() const { return m_grdOppgjoer->marked(); }

private:
    // With nothing marked the form stays open, so an accepted screen has at least one file to
    // return.
    void readMarked()
    {
        if (marked().empty())
            goApp.ui().message("Ingen oppgjør er markert");
        else
            accept();
    }

    // Owned by the form through its layout, so it is not deleted here.
    ListGrid<WaitingFile>* m_grdOppgjoer;
};

} // namespace

std::vector<WaitingFile> tamb4220(TAMBUApp& goApp, const std::vector<WaitingFile>& inntab2)
{
    FileChoice screen(goApp, inntab2);
    return screen.run() ? screen.marked() : std::vector<WaitingFile>();
}

} // namespace tambu
