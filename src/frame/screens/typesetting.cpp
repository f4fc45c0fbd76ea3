/*
 * Lays out the blocks, heading and footer of a report as lines with slots, fonts and rules.
 * typeset() picks the typesetBlock() for the kind of block, which settles sizes and widths, builds
 * a SetLine as a pattern and has addRow() make the lines from it, directly or through addText().
 * The lines of a pattern share its slots and typefaces, and with them the character widths already
 * measured. ReportPages later breaks the lines into pages, guided by keepWithNext and by the split
 * into head and body.
 */
#include "frame/screens/typesetting.h"

#include <numeric>

namespace tambu {

namespace {

using Style = Typeface::Style;
using Slots = std::shared_ptr<const std::vector<Slot>>;
using Face = std::shared_ptr<const Typeface>;

constexpr int titleSize = 150;
constexpr int headingSize = 100;
constexpr int textSize = 90;
constexpr int smallestSize = 65;
constexpr int footerSize = 75;
constexpr double rowSpacing = 1.5; ///< times the size of the font
constexpr double listingSpacing = 1.2;
constexpr double padding = 35; ///< at each side of a text

Face face(Style style, int size)
{
    return std::make_shared<const Typeface>(style, size);
}

Slots share(std::vector<Slot> slots)
{
    return std::make_shared<const std::vector<Slot>>(std::move(slots));
}

// Takes the width with the padding and stores it without: a column of 900 leaves 830 for text.
Slot slotIn(double left, double width, Face typeface, bool rightAligned = false)
{
    return {left + padding, width - 2 * padding, std::move(typeface), rightAligned};
}

/// The room that a text needs, with a little to spare for rounding.
double roomFor(const QString& text, const Typeface& typeface)
{
    // Must add at least the padding that slotIn() takes away, or a text would be wrapped in the
    // very column measured for it.
    return typeface.widthOf(text) + 2 * padding + 1;
}

double sumOf(const std::vector<double>& widths)
{
    return std::accumulate(widths.begin(), widths.end(), 0.0);
}

/// Adds a row as one line, or as several when a text must be wrapped. `look` gives the slots, height and rules.
void addRow(std::vector<SetLine>& lines, const SetLine& look, const QStringList& texts)
{
    // The slots decide the number of cells: a missing text becomes an empty cell, and texts beyond
    // the last slot are dropped.
    const std::vector<Slot>& slots = *look.slots;
    std::vector<QStringList> wrapped;
    qsizetype count = 1;
    for (std::size_t i = 0; i < slots.size(); ++i) {
        wrapped.push_back(slots[i].face->wrap(texts.value(static_cast<qsizetype>(i)), slots[i].width));
        count = std::max(count, wrapped.back().size());
    }
    for (qsizetype n = 0; n < count; ++n) {
        SetLine& line = lines.emplace_back(look);
        line.texts.reserve(std::ssize(wrapped));
        for (const QStringList& cell : wrapped)
            line.texts.append(cell.value(n));
        const bool isLast = n == count - 1;
        line.ruleAbove = look.ruleAbove && n == 0;
        line.ruleBelow = look.ruleBelow && isLast;
        // Keeps the lines of one row on the same page. If the cells wrap to one and three lines,
        // the row becomes three lines, the first two of them kept with the next.
        line.keepWithNext = look.keepWithNext || !isLast;
    }
}

void addText(std::vector<SetLine>& lines, const QString& text, Face typeface, double width)
{
    if (text.isEmpty())
        return;
    // Must be read before the typeface is moved from below.
    const double height = typeface->size() * rowSpacing;
    addRow(lines, {.slots = share({slotIn(0, width, std::move(typeface))}), .height = height}, {text});
}

std::vector<double> naturalWidths(const Report::Table& table, const Typeface& regular, const Typeface& bold)
{
    std::vector<double> widths;
    for (const Report::Column& column : table.columns)
        widths.push_back(roomFor(column.heading, bold));
    for (const Report::Row& row : table.rows) {
        // Cells beyond the last column have no width to add to, and a short row leaves the other
        // columns as they are.
        for (qsizetype i = 0; i < std::min(row.cells.size(), qsizetype(widths.size())); ++i) {
            double& width = widths[static_cast<std::size_t>(i)];
            width = std::max(width, roomFor(row.cells[i], row.isTotal ? bold : regular));
        }
    }
    return widths;
}

/// Takes the room from the widest columns, so that dates and amounts stay on one line.
void narrow(std::vector<double>& widths, double room)
{
    std::vector<double> ascending = widths;
    std::sort(ascending.begin(), ascending.end());
    double limit = room;
    // Going from the narrowest up, a column that needs less than an equal share leaves the
    // remainder to the wider ones. Widths of 500, 1000 and 4000 in a room of 3000 give limits of
    // 1000, 1250 and then 1500, so just the last is cut, to 1500.
    for (std::size_t i = 0; i < ascending.size(); ++i) {
        limit = room / static_cast<double>(ascending.size() - i);
        if (ascending[i] > limit)
            break;
        room -= ascending[i];
    }
    for (double& width : widths)
        width = std::min(width, limit);
}

/// Amounts get one width where there is room, so that the tables of a page line up; the texts share the rest.
void widen(std::vector<double>& widths, const std::vector<Report::Column>& columns, double room)
{
    constexpr double amountWidth = 900;
    // The widths must not exceed the room, since std::clamp() needs an upper bound that is not
    // below 0. For texts of 1000 and 500 and an amount of 600 in a room of 3900, the share is 600
    // and the amount grows to 900. The 1500 left are divided in proportion, giving the texts 2000
    // and 1000.
    const double share = (room - sumOf(widths)) / static_cast<double>(widths.size());
    double textWidth = 0;
    for (std::size_t i = 0; i < widths.size(); ++i) {
        if (columns[i].numeric)
            widths[i] += std::clamp(amountWidth - widths[i], 0.0, share);
        else
            textWidth += widths[i];
    }
    const double spare = room - sumOf(widths);
    for (std::size_t i = 0; i < widths.size(); ++i) {
        // A table with numeric columns alone skips this, so textWidth is not used as a divisor
        // when it is 0, and the table may stay narrower than the page.
        if (!columns[i].numeric)
            widths[i] += spare * widths[i] / textWidth;
    }
}

SetBlock typesetBlock(const Report::Table& table, double width)
{
    SetBlock block;
    addText(block.head, table.heading, face(Style::Bold, headingSize), width);
    // The widths below are divided by the number of columns, so a table without any ends here with
    // its heading.
    if (table.columns.empty())
        return block;

    int size = textSize;
    std::vector<double> widths = naturalWidths(table, {Style::Regular, size}, {Style::Bold, size});
    if (sumOf(widths) > width) {
        const double paddings = (2 * padding + 1) * static_cast<double>(widths.size());
        // Padding does not shrink with the font, so it is left out of the ratio. Four columns that
        // need 5800 in a width of 5010 have 284 of padding: 90 * 4726 / 5516 gives 77, and the
        // size becomes 76. If the smallest size is still too wide, narrow() makes texts wrap
        // instead.
        size = std::max(smallestSize, static_cast<int>(size * (width - paddings) / (sumOf(widths) - paddings)) - 1);
        widths = naturalWidths(table, {Style::Regular, size}, {Style::Bold, size});
    }
    if (sumOf(widths) > width)
        narrow(widths, width);
    else
        widen(widths, table.columns, width);

    const auto slotsIn = [&](const Face& typeface) {
        std::vector<Slot> slots;
        double left = 0;
        for (std::size_t i = 0; i < widths.size(); left += widths[i++])
            slots.push_back(slotIn(left, widths[i], typeface, table.columns[i].numeric));
        return share(std::move(slots));
    };
    const Slots bold = slotsIn(face(Style::Bold, size));
    const double height = size * rowSpacing;
    const SetLine plain{.slots = slotsIn(face(Style::Regular, size)), .height = height};
    const SetLine total{.slots = bold, .height = height * 1.15, .ruleAbove = true};

    QStringList headings;
    for (const Report::Column& column : table.columns)
        headings.append(column.heading);
    // Placed in the head, so that the column headings come again when the table goes on to another
    // page.
    addRow(block.head, {.slots = bold, .height = height * 1.1, .shaded = true, .ruleBelow = true}, headings);
    for (const Report::Row& row : table.rows) {
        // Ties a total to the last line of the row before it, so that a page break does not part
        // them where a page can hold both.
        if (row.isTotal && !block.body.empty())
            block.body.back().keepWithNext = true;
        addRow(block.body, row.isTotal ? total : plain, row.cells);
    }
    return block;
}

SetBlock typesetBlock(const Report::Fields& fields, double width)
{
    SetBlock block;
    addText(block.head, fields.heading, face(Style::Bold, headingSize), width);
    if (!block.head.empty())
        block.head.back().ruleBelow = true;

    const Face regular = face(Style::Regular, textSize);
    const Face bold = face(Style::Bold, textSize);
    const auto columns = static_cast<std::size_t>(std::max(fields.columns, 1));
    // Rounds up, and the fields run down the columns: seven fields in two columns make four rows,
    // where the first row has fields 0 and 4 and the last has field 3 alone.
    const std::size_t rows = (fields.fields.size() + columns - 1) / columns;
    const double columnWidth = width / static_cast<double>(columns);

    // Short labels get the same room in every block, so that the values of a page line up.
    double labelWidth = std::min(1050.0, columnWidth * 0.4);
    // Longer labels widen the column up to 60 percent, so that the values keep at least 40; a
    // label beyond that is wrapped.
    for (const Report::Field& field : fields.fields)
        labelWidth = std::max(labelWidth, std::min(roomFor(field.label, *regular), columnWidth * 0.6));

    std::vector<Slot> slots;
    for (std::size_t column = 0; column < columns; ++column) {
        const double left = columnWidth * static_cast<double>(column);
        slots.push_back(slotIn(left, labelWidth, regular));
        slots.push_back(slotIn(left + labelWidth, columnWidth - labelWidth, bold));
    }
    // Every row is kept with the next, which makes the whole body one group that moves to a new
    // page together if it fits there.
    const SetLine look{.slots = share(std::move(slots)), .height = textSize * rowSpacing, .keepWithNext = true};
    for (std::size_t row = 0; row < rows; ++row) {
        QStringList texts;
        for (std::size_t i = row; i < fields.fields.size(); i += rows)
            texts << fields.fields[i].label << fields.fields[i].value;
        addRow(block.body, look, texts);
    }
    return block;
}

SetBlock typesetBlock(const Report::Listing& listing, double width)
{
    // Measured at headingSize and scaled down from there, never up. If an M is 60 wide, 132
    // characters take 7920, and a width of 5010 gives size 62.
    const double lineWidth = Typeface(Style::Fixed, headingSize).widthOf(QString(std::max(listing.width, 1), u'M'));
    const double room = (width - 2 * padding) * 0.995; // widths are rounded a little differently at each size
    const int size = std::min(headingSize, static_cast<int>(headingSize * room / lineWidth));
    const auto addLines = [&](std::vector<SetLine>& lines, const QStringList& texts, Style style) {
        const SetLine look{.slots = share({slotIn(0, width, face(style, size))}), .height = size * listingSpacing};
        // An empty text still gives a blank line here, unlike in addText().
        for (const QString& text : texts)
            addRow(lines, look, {text});
    };
    SetBlock block;
    addLines(block.head, listing.head, Style::FixedBold);
    addLines(block.body, listing.lines, Style::Fixed);
    return block;
}

SetBlock typesetBlock(const Report::Paragraph& paragraph, double width)
{
    SetBlock block;
    // The text goes in the body, since a head would be repeated after a page break.
    addText(block.body, paragraph.text, face(Style::Regular, textSize), width);
    return block;
}

} // namespace

SetBlock typeset(const Report::Block& block, double width)
{
    // Overloading chooses by the type held in the block, so a new kind of block needs its own
    // typesetBlock() to compile.
    return std::visit([width](const auto& content) { return typesetBlock(content, width); }, block);
}

std::vector<SetLine> typesetHeading(const Report& report, double width)
{
    std::vector<SetLine> lines;
    addText(lines, report.title, face(Style::Bold, titleSize), width);
    addText(lines, report.subtitle, face(Style::Regular, headingSize), width);
    // Set afterwards, because either text may be missing and the rule belongs under the last line
    // there is.
    if (!lines.empty())
        lines.back().ruleBelow = true;
    return lines;
}

SetLine typesetFooter(const QString& left, const QString& right, double width)
{
    const Face small = face(Style::Regular, footerSize);
    // Both slots span the full width and differ in alignment. The texts are not wrapped, so
    // together they must be short enough not to meet.
    return {.slots = share({slotIn(0, width, small), slotIn(0, width, small, true)}),
            .texts = {left, right},
            .height = 2 * footerSize,
            .ruleAbove = true};
}

} // namespace tambu
