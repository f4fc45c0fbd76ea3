/*
 * Breaks a report into pages once, in the constructor, and paints them later by number.
 * beginPage() opens a page with the heading, add() decides where a block is broken, and append()
 * puts a line on the last page and takes its height from m_roomLeft. All of this is measured in
 * tenths of a point on a fixed sheet. The size of the device matters first in paint(), which
 * scales to it, so it cannot move a page break.
 */
#include "frame/screens/report_pages.h"

#include "frame/system.h"

#include <QPainter>

namespace tambu {

namespace {

constexpr double unitsPerPoint = 10;
constexpr QSizeF a4(5950, 8420);
// In the order left, top, right, bottom, which leaves 5010 by 7440 for the content. The bottom
// margin also holds the footer.
constexpr QMarginsF portraitMargins(540, 420, 400, 560); // the wider one is for the punch holes
constexpr QMarginsF landscapeMargins(400, 500, 400, 560);
constexpr double blockGap = 130;
constexpr double footerGap = 80;

double heightOf(const std::vector<SetLine>& lines)
{
    double height = 0;
    for (const SetLine& line : lines)
        height += line.height;
    return height;
}

/// The height of the lines from `first` on that should stay on one page.
double heightOfGroup(const std::vector<SetLine>& lines, std::size_t first)
{
    double height = 0;
    for (std::size_t i = first; i < lines.size(); ++i) {
        height += lines[i].height;
        if (!lines[i].keepWithNext)
            break;
    }
    return height;
}

void paintLine(QPainter& painter, const SetLine& line, const QRectF& area)
{
    constexpr double rule = 5;
    if (line.shaded)
        painter.fillRect(area, QColor(234, 234, 234));
    if (line.ruleAbove)
        painter.fillRect(QRectF(area.left(), area.top(), area.width(), rule), Qt::black);
    if (line.ruleBelow)
        painter.fillRect(QRectF(area.left(), area.bottom() - rule, area.width(), rule), Qt::black);

    // A gap between blocks has neither texts nor slots, so the slots may be looked up only inside
    // this loop.
    for (qsizetype i = 0; i < line.texts.size(); ++i) {
        const QString& text = line.texts[i];
        if (text.isEmpty())
            continue;
        const Slot& slot = (*line.slots)[static_cast<std::size_t>(i)];
        if (painter.font() != slot.face->font())
            painter.setFont(slot.face->font());
        const double indent = slot.rightAligned ? slot.width - slot.face->widthOf(text) : 0;
        const double baseline = area.center().y() + slot.face->size() * 0.35;
        painter.drawText(QPointF(area.left() + slot.left + indent, baseline), text);
    }
}

} // namespace

// The order of the members in the class matters: m_content is computed from m_size, and m_heading
// from m_content. The first page is begun before any block, since append() and add() rely on
// m_pages.back().
ReportPages::ReportPages(const Report& report, const QDateTime& printed)
    : m_size(report.landscape ? a4.transposed() : a4)
    , m_content(QRectF({}, m_size).marginsRemoved(report.landscape ? landscapeMargins : portraitMargins))
    , m_origin(gcSystem + ' ' + gcVersjon + "  ·  Utskriftsdato " + printed.toString("dd.MM.yyyy 'kl.' hh:mm"))
    , m_heading(typesetHeading(report, m_content.width()))
{
    beginPage();
    for (const Report::Block& block : report.blocks)
        add(typeset(block, m_content.width()));
}

QSizeF ReportPages::sizeInPoints() const
{
    return m_size / unitsPerPoint;
}

void ReportPages::beginPage()
{
    m_pages.emplace_back();
    m_roomLeft = m_content.height();
    for (const SetLine& line : m_heading)
        append(line);
}

// Does not look at whether the line fits; add() has to do that first.
void ReportPages::append(SetLine line)
{
    m_roomLeft -= line.height;
    m_pages.back().push_back(std::move(line));
}

void ReportPages::add(SetBlock block)
{
    const auto beginBlock = [&] {
        if (!m_pages.back().empty())
            append({.height = blockGap});
        for (const SetLine& line : block.head)
            append(line);
    };
    const double headHeight = blockGap + heightOf(block.head);
    const double wholePage = m_content.height() - heightOf(m_heading) - headHeight;
    // A group that no page can hold is broken wherever a page ends.
    const auto roomNeededAt = [&](std::size_t i) {
        // The first line of a group asks for room for the whole group, the later ones just for
        // themselves. A row of 135 kept with a total of 155.25 asks for 290.25, so both move when
        // less is left.
        const bool beginsGroup = i == 0 || !block.body[i - 1].keepWithNext;
        const double group = beginsGroup ? heightOfGroup(block.body, i) : 0;
        return beginsGroup && group <= wholePage ? group : block.body[i].height;
    };

    // A page with nothing but the heading is used as it is: a new one would have no more room, and
    // this one would stay blank.
    if (headHeight + roomNeededAt(0) > m_roomLeft && m_pages.back().size() > m_heading.size())
        beginPage();
    beginBlock();
    for (std::size_t i = 0; i < block.body.size(); ++i) {
        if (i > 0 && roomNeededAt(i) > m_roomLeft) {
            beginPage();
            beginBlock();
        }
        append(block.body[i]);
    }
}

void ReportPages::paint(QPainter& painter, int page, const QRectF& paper) const
{
    painter.save();
    painter.translate(paper.topLeft());
    // The smaller ratio keeps the whole sheet inside the paper. Paper of 595 by 1000 gives 0.1,
    // and the rest stays empty at the bottom.
    const double scale = std::min(paper.width() / m_size.width(), paper.height() / m_size.height());
    painter.scale(scale, scale);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);
    painter.setPen(Qt::black);

    double top = m_content.top();
    const auto paintNext = [&](const SetLine& line) {
        paintLine(painter, line, {m_content.left(), top, m_content.width(), line.height});
        top += line.height;
    };
    for (const SetLine& line : m_pages.at(static_cast<std::size_t>(page)))
        paintNext(line);
    top = m_content.bottom() + footerGap;
    paintNext(typesetFooter(m_origin, QString("Side %1 av %2").arg(page + 1).arg(count()), m_content.width()));
    painter.restore();
}

} // namespace tambu
