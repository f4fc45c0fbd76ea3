/*
 * Collects the certificate id and password for a sending, checks them and hands them with the list
 * of settlements to sendSettlements(). That function is also given a callback, which opens a
 * second dialog where the invoice number can be changed. Both dialogs use passes() to keep
 * themselves open, with the focus in the offending box, until the input is accepted.
 */
#include "exchange/screens/send_dialog.h"

#include "exchange/sending.h"
#include "frame/screens/buttons.h"
#include "frame/screens/controls.h"

#include <QBoxLayout>

namespace tambu {
namespace {

/// True when there is no error; otherwise the user is told, and put back in the box.
bool passes(blmtextbox* box, const QString& error)
{
    if (!error.isEmpty()) {
        // The form is found from the box, so the same function serves both dialogs.
        blmform::of(*box).app().ui().message(error);
        box->setFocus();
    }
    return error.isEmpty();
}

// Shows which workshop and settlement the number belongs to, taken from the current values in
// goApp. These must therefore be set before the dialog is made.
class InvoiceNumberDialog : public blmform {
public:
    InvoiceNumberDialog(TAMBUApp& application, const QString& fakturanr)
        : blmform(application, "KIRU4620", "Registrere fakturanummer")
    {
        const QString workshop =
            QStringList{goApp.CurrOrgNummer, goApp.CurrLeverandoerNavn, goApp.CurrAvdelingsNr, goApp.CurrAvdelingsNavn}
                .join(u' ');
        auto* form = new QFormLayout;
        blmtextbox* name = addField(form, "Ortopedisk verksted :", blmtextbox::display(workshop));
        // Two wide letters are added to the measured text as a margin, so that the whole line
        // shows within the frame of the box.
        name->setMinimumWidth(fontMetrics().horizontalAdvance(workshop + "MM"));
        name->setToolTip(plainToolTip(workshop));
        addField(form, "Oppgjørsnr :", blmtextbox::display(goApp.CurrOppgjoerNr, 9));
        m_number = addField(form, "Fakturanr :", new blmtextbox(invoiceNumberWidth));
        m_number->setText(fakturanr);

        auto* layout = new QVBoxLayout(this);
        layout->addLayout(form);
        layout->addLayout(buttonRow({defaultButton("Lagre", [this] { save(); }), blmbtnavbryt(*this)}));
        m_number->setFocus();
    }

    QString number() const { return m_number->trimmedText(); }

private:
    // The dialog is accepted only with a number that passed the check, so number() needs no new
    // check after a successful run().
    void save()
    {
        if (passes(m_number, invoiceNumberError(number())))
            accept();
    }

    blmtextbox* m_number;
};

/// "Avbryt" and the close box keep the number as it was, and the sending goes on. Only Esc stops it.
QString tamb4620(TAMBUApp& goApp, const QString& fakturanr)
{
    InvoiceNumberDialog dialog(goApp, fakturanr);
    // The number is read while the dialog, and with it the text box, still exists.
    return dialog.run() ? dialog.number() : fakturanr;
}

// Keeps the ids until the user continues, and then sends them in the order they were given.
class SendDialog : public blmform {
public:
    SendDialog(TAMBUApp& application, std::vector<int> oppgjoerids)
        : blmform(application, "TAMB4600", "Sende oppggjør til HUX")
        , m_laOppgjoerliste(std::move(oppgjoerids))
    {
        auto* form = new QFormLayout;
        addField(form, "Brukerid :", blmtextbox::display(goApp.BrukerId, 8));
        m_certificateId = addField(form, "EDI sertifikat id :", new blmtextbox);
        m_certificateId->setMaxLength(EdiCredentials::longestCertificateId);
        m_certificateId->setMinimumWidth(fontMetrics().averageCharWidth() * 60);
        // A stored id moves the first focus to the password, since that is then the only box left
        // to fill in.
        m_certificateId->setText(storedCertificateId(goApp));
        m_password = addField(form, "Passord", new blmtextbox);
        m_password->setEchoMode(QLineEdit::Password);
        // The style sheet wants the character as a code and not as a sign: '*' becomes 42.
        m_password->setStyleSheet(QString("lineedit-password-character: %1").arg(int('*')));

        auto* layout = new QVBoxLayout(this);
        layout->addLayout(form);
        layout->addLayout(buttonRow({defaultButton("Fortsett", [this] { send(); }), blmbtnavbryt(*this)}));
        (m_certificateId->text().isEmpty() ? m_certificateId : m_password)->setFocus();
    }

private:
    void send()
    {
        // Read once, so that the values checked are the very ones sent. Blanks around them are
        // dropped, in the password too.
        const EdiCredentials credentials{m_certificateId->trimmedText(), m_password->trimmedText()};
        // The password is looked at only when the id has passed, so the user gets one message at a
        // time and the focus stays in the first box that is wrong.
        if (!passes(m_certificateId, certificateIdError(credentials.certificateId))
            || !passes(m_password, passwordError(credentials.password)))
            return;
        // The callback uses this dialog, so it must not be called after the dialog is gone. The
        // dialog stays open during the call, and is closed afterwards whatever came of the
        // sending.
        sendSettlements(goApp, m_laOppgjoerliste, credentials,
                        [this](const QString& fakturanr) { return tamb4620(goApp, fakturanr); });
        accept();
    }

    std::vector<int> m_laOppgjoerliste;
    blmtextbox* m_certificateId;
    blmtextbox* m_password;
};

} // namespace

void tamb4600(TAMBUApp& goApp, std::vector<int> oppgjoerids)
{
    SendDialog(goApp, std::move(oppgjoerids)).run();
}

} // namespace tambu
