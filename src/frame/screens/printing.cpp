#include "frame/screens/printing.h"

#include "frame/directories.h"
#include "frame/screens/blmform.h"
#include "frame/screens/print_preview.h"
#include "frame/screens/report_pages.h"
#include "platform/file_claim.h"
#include "platform/files.h"
#include "platform/print_queue.h"

#include <QBuffer>
#include <QDialogButtonBox>
#include <QPainter>
#include <QPdfWriter>
#include <QPrintDialog>
#include <QPrintEngine>
#include <QPrinter>
#include <QPrinterInfo>
#include <QPushButton>

#include <cerrno>

#include <unistd.h>

namespace tambu {

namespace {

/// Under this key, which has no public name, Qt's dialog leaves the options that it has no other place for.
constexpr auto cupsOptions = static_cast<QPrintEngine::PrintEnginePropertyKey>(0xfe00);

bool paintPages(const Report& report, const TAMBUApp& goApp, QPagedPaintDevice& device)
{
    const ReportPages pages(report, goApp.now());
    device.setPageSize(QPageSize(QPageSize::A4));
    device.setPageOrientation(report.landscape ? QPageLayout::Landscape : QPageLayout::Portrait);
    QPainter painter;
    if (!painter.begin(&device))
        return false;
    for (int page = 0; page < pages.count(); ++page) {
        if (page > 0 && !device.newPage())
            return false;
        pages.paint(painter, page, QRectF(0, 0, device.width(), device.height()));
        goApp.ui().keepAlive();
    }
    return painter.end();
}

/// It is made in memory, because Qt notices neither a write that fails nor a queue that refuses.
std::optional<QByteArray> pdfOf(const Report& report, const TAMBUApp& goApp)
{
    QBuffer pdf;
    pdf.open(QIODevice::WriteOnly);
    QPdfWriter writer(&pdf);
    writer.setTitle(report.title);
    writer.setCreator(gcSystem + ' ' + gcVersjon);
    writer.setPageMargins({});
    return paintPages(report, goApp, writer) ? std::optional(pdf.data()) : std::nullopt;
}

/// What the system said of the call that has just failed, or nothing.
QString systemAnswer()
{
    return errno == 0 ? QString() : qt_error_string(errno);
}

/// Leaves in errno what the system said of the file, if it was the file that failed.
bool savePdf(const Report& report, const TAMBUApp& goApp, const QString& path)
{
    const auto pdf = pdfOf(report, goApp);
    errno = 0;
    return pdf && saveFile(path, *pdf);
}

PrintResult failedPdf(const QString& place, const QString& answer)
{
    return {.destination = place, .refusal = answer};
}

QString sidesOf(QPrinter::DuplexMode duplex, bool landscape)
{
    if (duplex == QPrinter::DuplexNone)
        return "one-sided";
    const bool shortEdge = duplex == QPrinter::DuplexShortSide || (duplex == QPrinter::DuplexAuto && landscape);
    return shortEdge ? "two-sided-short-edge" : "two-sided-long-edge";
}

std::shared_ptr<QPrinter> copyOf(const QPrinter& setUp)
{
    auto copy = std::make_shared<QPrinter>(QPrinter::HighResolution);
    copy->setPrinterName(setUp.printerName());
    copy->setCopyCount(setUp.copyCount());
    copy->setCollateCopies(setUp.collateCopies());
    copy->setDuplex(setUp.duplex());
    copy->setColorMode(setUp.colorMode());
    copy->printEngine()->setProperty(cupsOptions, setUp.printEngine()->property(cupsOptions));
    return copy;
}

/// With what the user chose in the set-up.
PrintJob jobFor(const Report& report, const QPrinter& setUp)
{
    PrintJob job{setUp.printerName(), report.title.isEmpty() ? report.layout : report.title};
    const QStringList namesAndValues = setUp.printEngine()->property(cupsOptions).toStringList();
    for (qsizetype name = 0; name + 1 < namesAndValues.size(); name += 2)
        job.options[namesAndValues[name]] = namesAndValues[name + 1];

    job.options["media"] = "A4";
    job.options["copies"] = QString::number(setUp.copyCount());
    job.options["Collate"] = setUp.collateCopies() ? "True" : "False";
    job.options["sides"] = sidesOf(setUp.duplex(), report.landscape);
    if (setUp.colorMode() == QPrinter::GrayScale)
        job.options["print-color-mode"] = "monochrome";
    return job;
}

/// Leaves in errno what the system said, when that failed.
bool writeWhole(const QString& path, const QByteArray& bytes)
{
    QFile file;
    if (!openFile(file, path, QIODevice::WriteOnly))
        return false;
    return file.write(bytes) == bytes.size() && file.flush() && ::fsync(file.handle()) == 0;
}

/// The first name of the stem that no other print, from this workstation or another, has.
bool giveNewName(const QString& draft, const QString& directory, const QString& stem, QString& path)
{
    for (int number = 1;; ++number) {
        path = joinPath(directory, stem + (number == 1 ? "" : '_' + QString::number(number)) + ".pdf");
        errno = 0;
        if (renameFile(draft, path))
            return true;
        if (!fileExists(path))
            return false;
    }
}

} // namespace

PrintResult printToNewPdf(const Report& report, const TAMBUApp& goApp)
{
    const QString directory = joinPath(goApp.DirStd, printDirectoryName);
    std::ignore = makeDirectory(directory);
    removeForgottenPrintDrafts(directory);
    const auto pdf = pdfOf(report, goApp);
    if (!pdf)
        return failedPdf("Katalog: " + directory, {});

    const QString stem = report.layout + goApp.now().toString("_yyyyMMdd_hhmmss");
    // It gets its own name only when it is whole and on disk.
    const QString draft = joinPath(directory, printDraftName(stem + ".pdf"));
    errno = 0;
    if (!createNewFile(draft))
        return failedPdf("Katalog: " + directory, systemAnswer());
    // Held until it has its name, so that no other workstation takes it for one that a dead workstation left.
    const std::optional<FileClaim> claim = FileClaim::take(draft);
    QString path = joinPath(directory, stem + ".pdf");
    errno = 0;
    if (claim && writeWhole(draft, *pdf) && giveNewName(draft, directory, stem, path))
        return {true, path};
    const QString answer = systemAnswer();
    removeFile(draft);
    return failedPdf("Fil: " + path, answer);
}

bool Printing::goesToPrinter() const
{
    return m_hasPrinted || printServerIsInUse();
}

QPrinter& Printing::printer()
{
    // One made while the print server could not be reached has no printer, and would keep none.
    if (!m_printer || m_printer->printerName().isEmpty()) {
        m_printer = std::make_shared<QPrinter>(QPrinter::HighResolution);
        if (m_printer->printerName().isEmpty())
            m_printer->setPrinterName(QPrinterInfo::availablePrinterNames().value(0));
    }
    return *m_printer;
}

std::optional<QString> Printing::setUp()
{
    if (!goesToPrinter())
        return std::nullopt;
    if (auto fault = printServerFault())
        return fault;
    // The dialog changes its printer also when it is cancelled.
    const auto candidate = copyOf(printer());
    QPrintDialog dialog(candidate.get(), topWindow());
    // The choice serves every later print, so it can name neither a file nor certain pages.
    dialog.setOptions(QAbstractPrintDialog::PrintCollateCopies);
    // Qt has only a dialog for printing. Here nothing is printed, or held back, by either button.
    dialog.setObjectName("Skriveroppsett");
    dialog.setWindowTitle("Skriveroppsett");
    if (auto* buttons = dialog.findChild<QDialogButtonBox*>({}, Qt::FindDirectChildrenOnly)) {
        for (const auto& [which, caption] :
             {std::pair(QDialogButtonBox::Ok, "OK"), {QDialogButtonBox::Cancel, "Behold oppsettet"}}) {
            buttons->button(which)->setText(caption);
            buttons->button(which)->setIcon({});
        }
    }
    if (dialog.exec() == QDialog::Accepted)
        m_printer = candidate;
    return std::nullopt;
}

PrintResult Printing::print(const Report& report, const TAMBUApp& goApp)
{
    if (!goesToPrinter())
        return printToNewPdf(report, goApp);
    const QPrinter& chosen = printer();
    // A server that cannot be reached names no printer.
    const QString destination = chosen.printerName().isEmpty() ? QString() : "Skriver: " + chosen.printerName();
    const auto pdf = pdfOf(report, goApp);
    if (!pdf)
        return {.destination = destination};
    const auto refusal = submitToQueue(jobFor(report, chosen), *pdf);
    m_hasPrinted = m_hasPrinted || !refusal;
    return {.made = !refusal, .destination = refusal ? destination : QString(), .refusal = refusal.value_or(QString())};
}

bool Printing::printToFile(const Report& report, const TAMBUApp& goApp, const QString& path)
{
    return savePdf(report, goApp, path);
}

void Printing::preview(const Report& report, TAMBUApp& goApp)
{
    showPreview(goApp, report);
}

} // namespace tambu
