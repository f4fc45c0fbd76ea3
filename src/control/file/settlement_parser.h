#pragma once

#include "control/file/field_reader.h"
#include "control/file/line_reader.h"

#include <vector>

namespace tambu {

/// Invoices and lines in the order of the file, with everything but the settlement's id.
struct InvoiceRows {
    std::vector<Regning> invoices;
    std::vector<Varelinj> lines;
};

/// Turns the records of a settlement file into rows; it knows no database. A copy goes on by itself from the same
/// place, which lets a transaction start over.
class SettlementParser {
public:
    /// Few enough to stay in the processor's cache, and to fit in the memory that the rows before them gave back.
    static constexpr std::size_t maxRowsAtOnce = 300;

    /// `onInvoice` is told the number of invoices read so far.
    SettlementParser(LineReader lines, Edition edition, std::function<void(int)> onInvoice);

    /// Reads on to the end of the file, or until there are `maxRowsAtOnce` rows.
    InvoiceRows readRows();
    bool atEnd() const { return m_atEnd; }

    /// Nothing before an "SA" record. The settlement's sums, count and range of invoice ids are complete at the end.
    const std::optional<SettlementHeader>& header() const { return m_header; }
    const QString& errorText() const { return m_errors.text(); }

private:
    void readRecord(FieldReader& fields);
    void les_SA(FieldReader& fields);
    void les_L1(FieldReader& fields) { les_L1L2(fields, Part::One); }
    void les_L2(FieldReader& fields) { les_L1L2(fields, Part::Two); }
    void les_L1L2(FieldReader& fields, Part part);
    void les_BK(FieldReader& fields);
    void les_RE(FieldReader& fields);
    void les_VA(FieldReader& fields);
    void addLine(Varelinj line);
    void finishInvoice();
    void countInSettlement(const Regning& invoice);

    LineReader m_lines;
    bool m_isWorkshop;
    std::function<void(int)> m_onInvoice;

    std::int64_t m_lineNumber = 0;
    bool m_atEnd = false;
    QStringView m_previousType = u"xx";
    ErrorText m_errors;
    std::optional<SettlementHeader> m_header;
    bool m_firstIdGiven = false;
    bool m_lastIdGiven = false;
    std::optional<Regning> m_invoice; ///< held back until its last line has been added to `sumegenbet`
    int m_lineCount = 0;
    InvoiceRows m_rows;
};

} // namespace tambu
