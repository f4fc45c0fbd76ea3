#pragma once

#include <QString>
#include <QStringList>

#include <variant>
#include <vector>

namespace tambu {

/// What a print says, without any measures. A layout is a function that builds one; Ui puts it on A4 pages with the
/// heading, the date and page numbers. All texts are plain.
struct Report {
    struct Field {
        QString label;
        QString value;
    };

    /// Labels with their values, side by side in `columns` columns that are filled from the top.
    struct Fields {
        QString heading;
        std::vector<Field> fields;
        int columns = 2;
    };

    struct Column {
        QString heading;
        bool numeric = false; ///< right-aligned
    };

    struct Row {
        QStringList cells;
        bool isTotal = false; ///< bold, under a rule
    };

    /// The columns are as wide as their contents need, and their headings are repeated on each page.
    struct Table {
        QString heading;
        std::vector<Column> columns;
        std::vector<Row> rows;
    };

    /// Lines whose columns are made with blanks, set in a fixed-width font in which `width` characters fit the page.
    struct Listing {
        QStringList head; ///< bold, and repeated on each page
        QStringList lines;
        int width = 80;
    };

    struct Paragraph {
        QString text;
    };

    using Block = std::variant<Fields, Table, Listing, Paragraph>;

    QString layout; ///< "tamr4400"; also begins the name of a PDF
    QString title;
    QString subtitle;
    bool landscape = false;
    std::vector<Block> blocks;
};

} // namespace tambu
