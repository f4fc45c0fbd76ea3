#pragma once

#include "frame/screens/blmform.h"
#include "platform/amount.h"

#include <QTableView>

#include <functional>
#include <optional>
#include <variant>

namespace tambu {

/// How a value is shown, aligned and sorted follows from its type. A logical is a tick box.
using Cell = std::variant<QString, std::int64_t, Amount, QDate, bool>;

struct SortKey {
    int column = 0;
    bool descending = false;
};

/// A column's heading and room. A heading that ends in "*" is blue and sorts, unless told otherwise.
struct Heading {
    QString caption;
    int characters = 10; ///< the least width; the heading always fits
    bool stretches = false;
    std::optional<bool> blue = {};
    std::optional<bool> sorts = {};
    bool positional = false; ///< a character's place has a meaning, so all are set equally wide
};

/// What every list screen shares: a read-only, striped grid with sortable headings and marks.
/// Rows are named by their place in what the grid was given, however they are sorted on screen.
class blmgrid : public QTableView {
public:
    /// Each sortable column has its own direction, ascending at first. A click on its heading turns the direction
    /// and makes the column the first key; the column that was first becomes the second.
    bool isDescending(int column) const;
    SortKey firstKey() const;
    /// The first key and, when there is one, the second.
    std::vector<SortKey> sortKeys() const;
    void setSortColumns(int first, std::optional<int> second = {});

    /// Sorts the rows as they are; equal rows keep the order they were given in, and marks stay.
    void sortRows(const std::vector<SortKey>& keys);

    /// For screens whose columns the user widens: a press held longer than 0.3 seconds does not sort.
    void ignoreLongPresses();
    /// Asks for room for that many rows.
    void setVisibleRows(int rows);

    int rowCount() const;
    /// In the order shown.
    std::vector<int> shownRows() const;
    std::vector<int> markedRows() const;
    bool isMarked(int row) const;
    void toggleMark(int row);
    void browse(Direction direction);

    /// After a click on a sortable heading has changed the sort keys. Without it the grid sorts its rows itself.
    std::function<void(int column)> onHeadingClick;
    /// A click in a cell, or the space bar. The mark column looks after itself.
    std::function<void(int row, int column)> onClick;
    /// A double click in a cell, or Enter, which gives the column -1.
    std::function<void(int row, int column)> onActivate;

protected:
    /// With marks, column 0 is "Markert" and the headings follow from column 1.
    blmgrid(std::vector<Heading> headings, bool hasMarks);

    /// `column` counts the headings given, so it leaves out the mark column.
    virtual Cell cell(int row, int column) const = 0;
    /// Shows that many rows in their own order, unmarked, and stands on the first.
    void resetRows(int count);

    QSize sizeHint() const override;
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    class Model;
    class Header;

    int leastWidth(int column) const;
    void fitColumns();
    void standOn(int position);
    void headingClicked(int column);
    void cellClicked(const QModelIndex& index);

    Model* m_model;
    Header* m_header;
    std::vector<bool> m_descending;
    int m_firstColumn = 0;
    std::optional<int> m_secondColumn;
    int m_visibleRows = 14;
    bool m_ignoresLongPresses = false;
};

/// A grid over copies of rows: `{{"Navn *", 30}, [](const Hit& hit) { return hit.navn; }}` is a column.
template <class Row>
class ListGrid : public blmgrid {
public:
    struct Column {
        Heading heading;
        std::function<Cell(const Row&)> value;
    };

    explicit ListGrid(std::vector<Column> columns, bool hasMarks = false)
        : blmgrid(headingsOf(columns), hasMarks)
        , m_columns(std::move(columns))
    {
    }

    /// Replaces the rows, clears the marks and returns the number of rows.
    int DataTilGrid(std::vector<Row> rows)
    {
        m_rows = std::move(rows);
        resetRows(static_cast<int>(m_rows.size()));
        return rowCount();
    }

    const Row& row(int index) const { return m_rows.at(static_cast<std::size_t>(index)); }

    void setRow(int index, Row changed)
    {
        m_rows.at(static_cast<std::size_t>(index)) = std::move(changed);
        viewport()->update();
    }

    /// Copies, in the order shown.
    std::vector<Row> shown() const { return copiesOf(shownRows()); }
    std::vector<Row> marked() const { return copiesOf(markedRows()); }

private:
    static std::vector<Heading> headingsOf(const std::vector<Column>& columns)
    {
        std::vector<Heading> headings;
        headings.reserve(columns.size());
        for (const Column& column : columns)
            headings.push_back(column.heading);
        return headings;
    }

    std::vector<Row> copiesOf(const std::vector<int>& indexes) const
    {
        std::vector<Row> rows;
        rows.reserve(indexes.size());
        for (const int index : indexes)
            rows.push_back(row(index));
        return rows;
    }

    Cell cell(int index, int column) const override
    {
        return m_columns[static_cast<std::size_t>(column)].value(row(index));
    }

    std::vector<Column> m_columns;
    std::vector<Row> m_rows;
};

} // namespace tambu
