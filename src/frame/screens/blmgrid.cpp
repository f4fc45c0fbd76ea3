/*
 * Draws a table that can be sorted and marked, fetching its values through cell() when they are
 * painted or sorted. The model keeps an order, which maps positions on screen to row numbers, and
 * one mark for each row number; callbacks and marks speak of row numbers, so a position goes
 * through rowAt() first. resetRows() sizes both, and must be called when the number of rows
 * changes. A click on a heading updates the sort keys and then either sorts here or leaves that to
 * onHeadingClick. Callbacks run through answerUser(), which keeps their exceptions out of Qt's
 * event loop.
 */
#include "frame/screens/blmgrid.h"

#include "platform/text.h"

#include <QElapsedTimer>
#include <QFontDatabase>
#include <QHeaderView>
#include <QKeyEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyledItemDelegate>

#include <numeric>

namespace tambu {
namespace {

constexpr QColor stripeColour(210, 255, 210);
// Mostly transparent, so that the rule shows over the stripes and the highlight alike.
constexpr QColor ruleColour(0, 0, 0, 40);
constexpr qint64 longestClickMs = 300;

bool isStarred(const Heading& heading)
{
    return heading.caption.endsWith(u'*');
}

// A star at the end of the caption decides unless the heading says otherwise; headerData() uses
// the same star for the blue colour.
bool sorts(const Heading& heading)
{
    return heading.sorts.value_or(isStarred(heading));
}

struct CellText {
    QString operator()(const QString& text) const { return text; }
    QString operator()(std::int64_t number) const { return QString::number(number); }
    QString operator()(Amount amount) const { return amount.groupedText(); }
    QString operator()(QDate date) const { return dateText(date); }
    // A bool has no text, since data() shows it as a check box.
    QString operator()(bool) const { return {}; }
};

int alignmentOf(const Cell& cell)
{
    const bool isNumber = std::holds_alternative<std::int64_t>(cell) || std::holds_alternative<Amount>(cell);
    return static_cast<int>(Qt::AlignVCenter | (isNumber ? Qt::AlignRight : Qt::AlignLeft));
}

// Texts follow the Norwegian alphabet. Other cells use the variant's own comparison, which looks
// at the type first, so a column that is sorted should hold one type.
bool comesBefore(const Cell& a, const Cell& b)
{
    const auto* textA = std::get_if<QString>(&a);
    const auto* textB = std::get_if<QString>(&b);
    return textA && textB ? std::is_lt(compareNorwegian(*textA, *textB)) : a < b;
}

QFont fixedWidthFont(const QFont& usual)
{
    QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    font.setStyleHint(QFont::Monospace);
    font.setPointSizeF(usual.pointSizeF());
    return font;
}

/// Highlights the whole row, and rules off the columns, so that a number does not run into the text after it.
class CellDelegate : public QStyledItemDelegate {
public:
    CellDelegate(blmgrid& grid, bool hasMarks)
        : QStyledItemDelegate(&grid)
        , m_grid(grid)
        , m_hasMarks(hasMarks)
    {
    }

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        // Qt gets a copy without the focus, so that the style draws no frame of its own; `option`
        // still has the focus for the test below.
        QStyleOptionViewItem unfocused = option;
        unfocused.state.setFlag(QStyle::State_HasFocus, false);
        QStyledItemDelegate::paint(painter, unfocused, index);

        painter->save();
        painter->setPen(ruleColour);
        painter->drawLine(option.rect.topRight(), option.rect.bottomRight());
        // Only where the space bar does one thing or another by the column does the user need to see the cell.
        if (option.state.testFlag(QStyle::State_HasFocus) && m_hasMarks && m_grid.onClick) {
            painter->setPen(QPen(option.palette.highlightedText(), 1, Qt::DotLine));
            painter->drawRect(option.rect.adjusted(1, 1, -2, -2));
        }
        painter->restore();
    }

private:
    const blmgrid& m_grid;
    bool m_hasMarks;
};

} // namespace

/// Holds the order and the marks; the values stay with the grid. A "position" is a place on screen.
class blmgrid::Model : public QAbstractTableModel {
public:
    Model(blmgrid& grid, std::vector<Heading> headings, bool hasMarks)
        : QAbstractTableModel(&grid)
        , m_grid(grid)
        , m_headings(std::move(headings))
        , m_hasMarks(hasMarks)
    {
        // From here on the column numbers of headings, sort keys and callbacks count the mark
        // column: the first column of cell() is column 1 of the grid. Only value() shifts back.
        if (hasMarks)
            m_headings.insert(m_headings.begin(), {"Markert", 3});
    }

    const Heading& heading(int column) const { return m_headings.at(column); }
    bool hasMarks() const { return m_hasMarks; }
    bool isMarkColumn(int column) const { return m_hasMarks && column == 0; }
    const std::vector<int>& order() const { return m_order; }
    int rowAt(const QModelIndex& index) const { return m_order.at(index.row()); }
    bool isMarked(int row) const { return m_marks.at(row); }

    void setMarked(int row, bool marked)
    {
        m_marks.at(row) = marked;
        // The whole mark column is announced, because `row` is a row number and its position on
        // screen is not known without a search.
        Q_EMIT dataChanged(index(0, 0), index(rowCount() - 1, 0), {Qt::CheckStateRole});
    }

    // Three rows give the order 0, 1, 2. Any earlier sorting and all marks are dropped.
    void reset(int count)
    {
        beginResetModel();
        m_order.resize(count);
        std::iota(m_order.begin(), m_order.end(), 0);
        m_marks.assign(count, false);
        endResetModel();
    }

    // Starts from the order of the row numbers, so rows that are equal under all keys do not
    // depend on earlier sortings. Marks are kept by row number and follow their rows.
    void sortBy(const std::vector<SortKey>& keys)
    {
        beginResetModel();
        std::iota(m_order.begin(), m_order.end(), 0);
        // Stable sorts from the last key to the first give the order of all the keys together.
        std::for_each(keys.rbegin(), keys.rend(), [this](SortKey key) { sortByOne(key); });
        endResetModel();
    }

    int rowCount(const QModelIndex& parent = {}) const override
    {
        return parent.isValid() ? 0 : static_cast<int>(m_order.size());
    }

    int columnCount(const QModelIndex& parent = {}) const override
    {
        return parent.isValid() ? 0 : static_cast<int>(m_headings.size());
    }

    QVariant data(const QModelIndex& index, int role) const override
    {
        if (!index.isValid())
            return {};
        switch (role) {
        case Qt::DisplayRole:
            return std::visit(CellText(), value(rowAt(index), index.column()));
        case Qt::TextAlignmentRole:
            return alignmentOf(value(rowAt(index), index.column()));
        case Qt::CheckStateRole:
            // Other cells must give nothing here, since Qt draws a check box wherever this role
            // has a value.
            if (const Cell cell = value(rowAt(index), index.column()); std::holds_alternative<bool>(cell))
                return std::get<bool>(cell) ? Qt::Checked : Qt::Unchecked;
            return {};
        case Qt::FontRole:
            return heading(index.column()).positional ? fixedWidthFont(m_grid.font()) : QVariant();
        case Qt::BackgroundRole:
            // Goes by position, so the stripes still alternate after a sorting.
            return QBrush(index.row() % 2 == 0 ? stripeColour : QColor(Qt::white));
        case Qt::ForegroundRole:
            return QBrush(Qt::black);
        default:
            return {};
        }
    }

    bool setData(const QModelIndex& index, const QVariant& state, int role) override
    {
        if (role != Qt::CheckStateRole || !isMarkColumn(index.column()))
            return false;
        setMarked(rowAt(index), state.toInt() == Qt::Checked);
        return true;
    }

    QVariant headerData(int column, Qt::Orientation orientation, int role) const override
    {
        if (orientation != Qt::Horizontal || column < 0 || column >= columnCount())
            return {};
        const Heading& shown = heading(column);
        switch (role) {
        case Qt::DisplayRole:
            return shown.caption;
        case Qt::ForegroundRole:
            return QBrush(shown.blue.value_or(isStarred(shown)) ? Qt::blue : Qt::black);
        case Qt::TextAlignmentRole:
            if (shown.positional)
                return Qt::Alignment(Qt::AlignCenter).toInt();
            // The heading is aligned like the value in row 0, whatever row is shown on top.
            // Without rows there is no value to ask for, and an empty Cell decides.
            return alignmentOf(m_order.empty() ? Cell() : value(0, column));
        default:
            return {};
        }
    }

private:
    // Takes a row number, not a position. With marks, column 3 of the grid is column 2 of cell().
    Cell value(int row, int column) const
    {
        return isMarkColumn(column) ? Cell(isMarked(row)) : m_grid.cell(row, m_hasMarks ? column - 1 : column);
    }

    // Cells are fetched once for each row, and `values` is indexed by the row numbers that the
    // order holds. Descending swaps the operands instead of reversing the result, so equal rows
    // keep their order, which sortBy() relies on: values 5, 2, 5 give the order 1, 0, 2 ascending
    // and 0, 2, 1 descending.
    void sortByOne(SortKey key)
    {
        std::vector<Cell> values;
        values.reserve(m_order.size());
        for (int row = 0; row < rowCount(); ++row)
            values.push_back(value(row, key.column));
        std::ranges::stable_sort(m_order, [&](int a, int b) {
            return key.descending ? comesBefore(values[b], values[a]) : comesBefore(values[a], values[b]);
        });
    }

    blmgrid& m_grid;
    std::vector<Heading> m_headings;
    bool m_hasMarks;
    std::vector<int> m_order;
    std::vector<bool> m_marks;
};

class blmgrid::Header : public QHeaderView {
public:
    explicit Header(QWidget* grid)
        : QHeaderView(Qt::Horizontal, grid)
    {
        setSectionsClickable(true);
    }

    // Qt reports a click on a heading when the button is released, so the time since the press is
    // how long it was held.
    bool wasLongPress() const { return m_press.isValid() && m_press.hasExpired(longestClickMs); }

protected:
    void mousePressEvent(QMouseEvent* event) override
    {
        m_press.start();
        QHeaderView::mousePressEvent(event);
    }

    /// Two quick clicks turn the direction twice.
    void mouseDoubleClickEvent(QMouseEvent* event) override { mousePressEvent(event); }

private:
    QElapsedTimer m_press;
};

// The size of m_descending is read from the model, so m_model must be declared before it in the
// class. It has a place for the mark column too.
blmgrid::blmgrid(std::vector<Heading> headings, bool hasMarks)
    : m_model(new Model(*this, std::move(headings), hasMarks))
    , m_header(new Header(this))
    , m_descending(m_model->columnCount(), false)
{
    setHorizontalHeader(m_header);
    setModel(m_model);
    setItemDelegate(new CellDelegate(*this, hasMarks));
    setEditTriggers(NoEditTriggers);
    setSelectionBehavior(SelectRows);
    setSelectionMode(SingleSelection);
    setTabKeyNavigation(false);
    setShowGrid(false);
    setWordWrap(false);
    setHorizontalScrollMode(ScrollPerPixel);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setToolTip("Dobbelklikk på linje velger ut linjen for videre behandling");
    verticalHeader()->hide();
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->setMinimumSectionSize(0);
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);

    // Runs from right to left, so that the leftmost column that sorts becomes the first key.
    for (int column = m_model->columnCount() - 1; column >= 0; --column) {
        if (sorts(m_model->heading(column)))
            m_firstColumn = column;
    }
    fitColumns();

    connect(m_header, &QHeaderView::sectionClicked, this, [this](int column) { headingClicked(column); });
    connect(this, &QTableView::clicked, this, [this](const QModelIndex& index) { cellClicked(index); });
    connect(this, &QTableView::doubleClicked, this, [this](const QModelIndex& index) {
        // Qt sends doubleClicked instead of a second clicked, so without this the second of two
        // quick clicks on a mark would be lost.
        if (m_model->isMarkColumn(index.column()))
            cellClicked(index);
        else
            answerUser(*this, onActivate, m_model->rowAt(index), index.column());
    });
}

bool blmgrid::isDescending(int column) const
{
    return m_descending.at(column);
}

SortKey blmgrid::firstKey() const
{
    return {m_firstColumn, isDescending(m_firstColumn)};
}

std::vector<SortKey> blmgrid::sortKeys() const
{
    std::vector<SortKey> keys = {firstKey()};
    if (m_secondColumn)
        keys.push_back({*m_secondColumn, isDescending(*m_secondColumn)});
    return keys;
}

// Only notes the columns; the rows stay as they are until sortRows(). An empty `second` drops the
// former second key.
void blmgrid::setSortColumns(int first, std::optional<int> second)
{
    m_firstColumn = first;
    m_secondColumn = second;
}

void blmgrid::sortRows(const std::vector<SortKey>& keys)
{
    m_model->sortBy(keys);
    // The model reset has cleared the current cell and the selection.
    standOn(0);
}

void blmgrid::ignoreLongPresses()
{
    m_ignoresLongPresses = true;
}

void blmgrid::setVisibleRows(int rows)
{
    // Changes only the size that the grid asks for, so the layout must be told.
    m_visibleRows = rows;
    updateGeometry();
}

int blmgrid::rowCount() const
{
    return m_model->rowCount();
}

std::vector<int> blmgrid::shownRows() const
{
    return m_model->order();
}

// In the order on screen, not in the order they were marked.
std::vector<int> blmgrid::markedRows() const
{
    std::vector<int> rows = shownRows();
    std::erase_if(rows, [this](int row) { return !isMarked(row); });
    return rows;
}

bool blmgrid::isMarked(int row) const
{
    return m_model->isMarked(row);
}

void blmgrid::toggleMark(int row)
{
    m_model->setMarked(row, !isMarked(row));
}

// A step past either end, or in an empty grid, is ignored by standOn(). With no current cell its
// row is -1, so Neste goes to position 0.
void blmgrid::browse(Direction direction)
{
    switch (direction) {
    case Direction::Forste:
        return standOn(0);
    case Direction::Forrige:
        return standOn(currentIndex().row() - 1);
    case Direction::Neste:
        return standOn(currentIndex().row() + 1);
    case Direction::Siste:
        return standOn(rowCount() - 1);
    }
}

// The rows appear in the order of their numbers until sortRows() is called, though the sort
// columns and directions are kept.
void blmgrid::resetRows(int count)
{
    m_model->reset(count);
    standOn(0);
}

QSize blmgrid::sizeHint() const
{
    int width = 2 * frameWidth() + verticalScrollBar()->sizeHint().width();
    for (int column = 0; column < m_model->columnCount(); ++column)
        width += leastWidth(column);
    const int height =
        2 * frameWidth() + m_header->sizeHint().height() + m_visibleRows * verticalHeader()->defaultSectionSize();
    return QSize(width, height).boundedTo(largestList);
}

void blmgrid::keyPressEvent(QKeyEvent* event)
{
    const QModelIndex current = currentIndex();
    // Enter reports column -1, where a double-click reports the column it hit; without onActivate
    // the key goes on to Qt. The space bar turns the row's mark from any column, unless onClick is
    // set: then it acts on the current cell, which CellDelegate frames.
    if (current.isValid() && isEnter(*event) && onActivate)
        answerUser(*this, onActivate, m_model->rowAt(current), -1);
    else if (current.isValid() && event->key() == Qt::Key_Space)
        cellClicked(m_model->hasMarks() && !onClick ? current.siblingAtColumn(0) : current);
    else
        QTableView::keyPressEvent(event);
}

void blmgrid::resizeEvent(QResizeEvent* event)
{
    // A change of height alone leaves the column widths as they are.
    if (event->size().width() != event->oldSize().width())
        fitColumns();
    QTableView::resizeEvent(event);
}

int blmgrid::leastWidth(int column) const
{
    // One character more than asked for, as air: 3 characters get the width of "0000".
    const int cellWidth = fontMetrics().horizontalAdvance(QString(m_model->heading(column).characters + 1, u'0'));
    return std::max(cellWidth, m_header->sectionSizeHint(column));
}

/// Spare room goes to the columns that stretch, or to all when none does. Where the room is short, the columns that
/// stretch give up some of theirs, down to their heading's width, so that the columns after them stay in sight.
void blmgrid::fitColumns()
{
    const int columns = m_model->columnCount();
    int spare = viewport()->width();
    int stretching = 0;
    for (int column = 0; column < columns; ++column) {
        spare -= leastWidth(column);
        stretching += m_model->heading(column).stretches ? 1 : 0;
    }
    // With no room to spare and no column that stretches, all keep their least width and the grid
    // scrolls sideways.
    const bool allTake = stretching == 0 && spare > 0;
    int takers = allTake ? columns : stretching;
    for (int column = 0; column < columns; ++column) {
        const int least = leastWidth(column);
        int share = 0;
        // Dividing what is left by the takers left loses no pixel: 100 over three columns gives
        // 33, 33 and 34. If 60 are lacking and the first of two can give up only 20, the second is
        // asked for 40. Each column that divides was counted in `takers`, so it is never zero
        // here.
        if (allTake || m_model->heading(column).stretches)
            share = std::max(spare / takers--, m_header->sectionSizeHint(column) - least);
        spare -= share;
        setColumnWidth(column, least + share);
    }
}

void blmgrid::standOn(int position)
{
    const QModelIndex index = m_model->index(position, 0);
    if (!index.isValid())
        return;
    selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
}

void blmgrid::headingClicked(int column)
{
    // Comes before the direction is turned, so an ignored press changes nothing.
    if (!sorts(m_model->heading(column)) || (m_ignoresLongPresses && m_header->wasLongPress()))
        return;
    m_descending.at(column).flip();
    // The former first key becomes the second: with column 1 first, a click on 4 sorts by 4, then
    // 1. Another click on 4 only turns its direction and keeps 1 as second.
    if (column != m_firstColumn)
        setSortColumns(column, m_firstColumn);
    // The keys are already updated, so the callback can read them from sortKeys(); the rows are
    // then not sorted here.
    if (onHeadingClick)
        answerUser(*this, onHeadingClick, column);
    else
        sortRows(sortKeys());
}

// Shared by the mouse and the space bar. A click on a mark turns it without calling onClick.
void blmgrid::cellClicked(const QModelIndex& index)
{
    if (m_model->isMarkColumn(index.column()))
        toggleMark(m_model->rowAt(index));
    else
        answerUser(*this, onClick, m_model->rowAt(index), index.column());
}

} // namespace tambu
