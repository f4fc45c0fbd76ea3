#pragma once

#include "frame/screens/controls.h"
#include "invoices/invoice_search.h"

namespace tambu {

class TAMBUApp;

/// The upper half of the invoice search. It opens on the current settlement.
class CriteriaPanel : public QWidget {
public:
    explicit CriteriaPanel(TAMBUApp& goApp);

    /// Asks for this patient in all settlements of the current department.
    void askForPatient(const QString& foedselsnr);

    /// Why the first period or date that is filled in wrongly cannot be used, and its box.
    struct Fault {
        QString message;
        QWidget* box;
    };
    std::optional<Fault> firstFault() const;

    SearchCriteria criteria() const;
    QString departmentText() const { return m_cboApotek->chosenText(); }

private:
    struct DateBoxes {
        DateBox* from = new DateBox;
        DateBox* to = new DateBox;

        void addTo(QFormLayout* form, const QString& label) const;
        DateRange range() const;
    };

    QLayout* settlementFields();
    QLayout* invoiceFields();
    QLayout* lineFields();

    DepartmentBox* m_cboApotek;
    blmcombobox* m_cboOppgjoer = new blmcombobox;
    blmtextbox* m_txFom = new blmtextbox;
    blmtextbox* m_txTom = new blmtextbox;
    blmtextbox* m_txFoedselsnr = new blmtextbox;
    blmtextbox* m_txEtternavn = new blmtextbox;
    blmtextbox* m_txFornavn = new blmtextbox;
    blmtextbox* m_txLegeId = new blmtextbox;
    DateBoxes m_txLeveringsdato;
    DateBoxes m_txOpprTKDato;
    DateBoxes m_txTKVedtakDato;
    blmoptiongroup* m_opgTypeArbeid;
    blmoptiongroup* m_opgTypeSoknad;
    blmoptiongroup* m_opgAarsakBehov;
    blmcheckbox* m_chkYrkesskade = new blmcheckbox("Yrkesskade");
    blmcheckbox* m_chkBareGodkjente = new blmcheckbox("Bare godkjente regninger");
    blmtextbox* m_txEgenbetalingType = new blmtextbox;
    blmtextbox* m_txIso9999 = new blmtextbox;
    blmtextbox* m_txArtikkelnr = new blmtextbox;
};

} // namespace tambu
