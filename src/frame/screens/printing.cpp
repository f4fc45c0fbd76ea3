#include "frame/screens/printing.h"

#include "frame/screens/blmform.h"
#include "frame/screens/print_preview.h"
#include "frame/screens/report_pages.h"
#include "platform/files.h"

#include <QBuffer>
#include <QDir>
#include <QPainter>
#include <QPdfWriter>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>

namespace tambu {

namespace {

bool systemHasPrinter()
{
    return !QPrinterInfo::availablePrinterNames().isEmpty();
}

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

/// The PDF is made in memory, because Qt does not notice a write to its file that fails.
bool savePdf(const Report& report, const TAMBUApp& goApp, const QString& path)
{
    QBuffer pdf;
    pdf.open(QIODevice::WriteOnly);
    QPdfWriter writer(&pdf);
    writer.setTitle(report.title);
    writer.setCreator(gcSystem + ' ' + gcVersjon);
    writer.setPageMargins({});
    return paintPages(report, goApp, writer) && saveFile(path, pdf.data());
}

/// Takes a name that no other print, from this workstation or another, has or will get. Empty when that fails.
QString reserveName(const QString& directory, const QString& stem)
{
    for (int number = 1;; ++number) {
        const QString path = joinPath(directory, stem + (number == 1 ? "" : '_' + QString::number(number)) + ".pdf");
        if (createNewFile(path))
            return path;
        if (!fileExists(path))
            return {};
    }
}

} // namespace

PrintResult printToNewPdf(const Report& report, const TAMBUApp& goApp)
{
    const QString directory = joinPath(goApp.DirStd, "utskrift");
    QDir().mkdir(resolvePath(directory));
    const QString path = reserveName(directory, report.layout + goApp.now().toString("_yyyyMMdd_hhmmss"));
    if (path.isEmpty())
        return {};
    if (savePdf(report, goApp, path))
        return {true, path};
    removeFile(path);
    return {};
}

QPrinter& Printing::printer()
{
    if (!m_printer) {
        m_printer = std::make_shared<QPrinter>(QPrinter::HighResolution);
        if (m_printer->printerName().isEmpty())
            m_printer->setPrinterName(QPrinterInfo::availablePrinterNames().value(0));
    }
    return *m_printer;
}

void Printing::setUp()
{
    if (!systemHasPrinter())
        return;
    QPrintDialog dialog(&printer(), topWindow());
    // The choice serves every later print, so it can name neither a file nor certain pages.
    dialog.setOptions(QAbstractPrintDialog::PrintCollateCopies);
    dialog.exec();
}

PrintResult Printing::print(const Report& report, const TAMBUApp& goApp)
{
    if (!systemHasPrinter())
        return printToNewPdf(report, goApp);
    QPrinter& device = printer();
    device.setDocName(report.title.isEmpty() ? report.layout : report.title);
    device.setFullPage(true);
    return {paintPages(report, goApp, device) && device.printerState() != QPrinter::Error, {}};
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
