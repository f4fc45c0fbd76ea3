/*
 * Shows a report on screen one page at a time, with zoom and a button to print it. PrintPreview
 * holds the pages and Sheet paints the current one at its own size. Buttons and keys lead to
 * turnTo() and zoomTo(), which keep page and zoom in range and update the labels. The current page
 * is kept in the sheet, the zoom step in m_zoom.
 */
#include "frame/screens/print_preview.h"

#include "frame/screens/buttons.h"
#include "frame/screens/controls.h"
#include "frame/screens/report_pages.h"

#include <QBoxLayout>
#include <QPainter>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QShortcut>

namespace tambu {

namespace {

// In percent and ascending. m_zoom is an index into this list, and actualSize must remain the
// index of 100.
constexpr std::array zoomSteps = {35, 50, 75, 100, 125, 150, 200, 300};
constexpr int actualSize = 3;

// Keeps a reference to the pages, which must be there whenever it paints.
class Sheet : public QWidget {
public:
    explicit Sheet(const ReportPages& pages)
        : m_pages(pages)
    {
    }

    int page() const { return m_page; }

    void setPage(int page)
    {
        m_page = page;
        update();
    }

    void setZoom(int percent)
    {
        constexpr double pointsPerInch = 72;
        // A page 595 points wide is about 793 pixels at 96 dots per inch, and about 1190 at 150 %.
        // One resolution serves both directions, which keeps the proportions. The size is fixed,
        // so the scroll area scrolls the sheet instead of squeezing it.
        setFixedSize((m_pages.sizeInPoints() * logicalDpiX() / pointsPerInch * percent / 100).toSize());
    }

private:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), Qt::white);
        // The page is fitted to the widget, so the zoom needs no other handling than the widget's
        // size.
        m_pages.paint(painter, m_page, rect());
    }

    const ReportPages& m_pages;
    int m_page = 0;
};

class PrintPreview : public blmform {
public:
    PrintPreview(TAMBUApp& app, const Report& report)
        : blmform(app, "Forhaandsvisning", "Forhåndsvisning", {.logsUsage = false, .maximisable = true})
        , m_pages(report, app.now())
    {
        m_desk->setWidget(m_sheet);
        m_desk->setAlignment(Qt::AlignCenter);
        m_desk->setBackgroundRole(QPalette::Dark);

        // Holds the report by reference, so the report must outlive the window. The wait text
        // lasts until print() returns.
        auto* print = new blmcommandbutton("Skriv ut", [this, &report] {
            const WaitText wait(goApp.ui(), printingText);
            goApp.ui().print(report);
        });
        auto* close = defaultButton("Lukk", [this] { accept(); });
        auto* layout = new QVBoxLayout(this);
        layout->addWidget(m_desk);
        layout->addLayout(inRow({m_first, m_previous, m_position, m_next, m_last, nullptr, m_smaller, m_percent,
                                 m_larger, nullptr, print, close}));

        // As shortcuts of the window these keys work whichever button has the focus, and come
        // before the scroll area's own use of them.
        addKey(Qt::Key_PageUp, [this] { scrollBy(-1); });
        addKey(Qt::Key_PageDown, [this] { scrollBy(1); });
        addKey(Qt::Key_Home, [this] { blaknapper(Direction::Forste); });
        addKey(Qt::Key_End, [this] { blaknapper(Direction::Siste); });
        addKey(Qt::Key_Minus, [this] { zoomTo(m_zoom - 1); });
        addKey(Qt::Key_Plus, [this] { zoomTo(m_zoom + 1); });

        // The sheet gets its size here, and resize() below reads it.
        zoomTo(actualSize);
        turnTo(0);
        const QSize room = screen()->availableSize() - QSize(40, 70);
        resize((m_sheet->size() + QSize(90, 90)).boundedTo(room));
        m_desk->setFocus();
    }

    // Needs no check of its own: Forrige on the first page asks for page -1, and turnTo() makes it
    // 0.
    void blaknapper(Direction direction) override
    {
        switch (direction) {
        case Direction::Forste:
            return turnTo(0);
        case Direction::Forrige:
            return turnTo(m_sheet->page() - 1);
        case Direction::Neste:
            return turnTo(m_sheet->page() + 1);
        case Direction::Siste:
            return turnTo(m_pages.count() - 1);
        }
    }

private:
    void addKey(Qt::Key key, std::function<void()> action)
    {
        on(new QShortcut(key, this), &QShortcut::activated, std::move(action));
    }

    void turnTo(int wanted)
    {
        const int page = std::clamp(wanted, 0, m_pages.count() - 1);
        // Compared before the sheet gets the new page. A new page starts at its top, also when
        // paging backwards; asking for the page already shown keeps the place.
        if (page != m_sheet->page())
            m_desk->verticalScrollBar()->setValue(0);
        m_sheet->setPage(page);
        m_position->setText(QString("Side %1 av %2").arg(page + 1).arg(m_pages.count()));
        // Before the buttons are disabled, since disabling the one with the focus would send the
        // focus on to another control.
        m_desk->setFocus();
        for (QWidget* button : {m_first, m_previous})
            button->setEnabled(page > 0);
        for (QWidget* button : {m_next, m_last})
            button->setEnabled(page < m_pages.count() - 1);
    }

    /// A screenful down or up, and on to the next or previous page at the edge of the sheet.
    void scrollBy(int direction)
    {
        QScrollBar* bar = m_desk->verticalScrollBar();
        // A sheet that fits has equal minimum and maximum, so each key press turns the page. With
        // a maximum of 900 and steps of 400, Page Down goes to 400, 800 and 900, and then to the
        // next page.
        if (bar->value() == (direction > 0 ? bar->maximum() : bar->minimum()))
            turnTo(m_sheet->page() + direction);
        else
            bar->setValue(bar->value() + direction * bar->pageStep());
    }

    void zoomTo(int step)
    {
        // At either end a further step changes nothing: above 300 % it stays at 300 %.
        m_zoom = std::clamp(step, 0, static_cast<int>(zoomSteps.size()) - 1);
        const int percent = zoomSteps[static_cast<std::size_t>(m_zoom)];
        m_sheet->setZoom(percent);
        m_percent->setText(QString("%1 %").arg(percent));
    }

    // Stands before m_sheet, whose initialiser takes a reference to it. Members are initialised in
    // the order in which they are declared.
    ReportPages m_pages;
    int m_zoom = actualSize;
    Sheet* m_sheet = new Sheet(m_pages);
    QScrollArea* m_desk = new QScrollArea;
    QWidget* m_first = blmbtnforste(*this);
    QWidget* m_previous = blmbtnforrige(*this);
    blmlabel* m_position = new blmlabel;
    QWidget* m_next = blmbtnneste(*this);
    QWidget* m_last = blmbtnsiste(*this);
    QWidget* m_smaller = new blmcommandbutton("Forminsk", [this] { zoomTo(m_zoom - 1); });
    blmlabel* m_percent = new blmlabel;
    QWidget* m_larger = new blmcommandbutton("Forstørr", [this] { zoomTo(m_zoom + 1); });
};

} // namespace

void showPreview(TAMBUApp& goApp, const Report& report)
{
    // The window is a temporary that lives until run() returns, and uses the caller's report all
    // that time.
    PrintPreview(goApp, report).run();
}

} // namespace tambu
