/*
 * Asks for a directory and a file name in a small dialog and joins them into a path once both are
 * filled in.
 */
#include "invoices/screens/export_dialog.h"

#include "frame/screens/buttons.h"
#include "frame/screens/controls.h"
#include "platform/files.h"

#include <QBoxLayout>

namespace tambu {
namespace {

class ExportDialog : public blmform {
public:
    ExportDialog(TAMBUApp& application, const QString& directory, const QString& fileName)
        : blmform(application, "TAMB3201", "Rapportering til fil", {.logsUsage = false})
    {
        m_directory->setText(directory);
        m_fileName->setText(fileName);

        auto* form = new QFormLayout;
        form->addRow(labelFor("Katalog for rapportering til fil", m_directory),
                     inRow({m_directory, directoryButton(goApp, m_directory)}));
        addField(form, "Filnavn", m_fileName);
        auto* layout = new QVBoxLayout(this);
        layout->addLayout(form);
        layout->addLayout(buttonRow({defaultButton("Fortsett", [this] { proceed(); }), blmbtnavbryt(*this)}));
    }

    QString path() const { return joinPath(m_directory->trimmedText(), m_fileName->trimmedText()); }

private:
    static constexpr int longestPath = 254;

    // accept() is reached only when both parts have text, and blanks alone don't count because
    // path() trims them away. Otherwise the dialog stays open with what was typed.
    void proceed()
    {
        if (m_directory->trimmedText().isEmpty() || m_fileName->trimmedText().isEmpty())
            goApp.ui().message("Både katalog og filnavn må være utfylt!");
        else
            accept();
    }

    blmtextbox* m_directory = new blmtextbox(longestPath);
    blmtextbox* m_fileName = new blmtextbox(longestPath);
};

} // namespace

std::optional<QString> tamb3201(TAMBUApp& goApp, const QString& directory, const QString& fileName)
{
    ExportDialog dialog(goApp, directory, fileName);
    // The dialog object is still alive after run() has ended, so its boxes can be read here; a
    // cancelled run never reads them.
    return dialog.run() ? std::optional(dialog.path()) : std::nullopt;
}

} // namespace tambu
