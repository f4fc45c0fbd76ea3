#pragma once

#include "frame/screens/typesetting.h"

#include <QDateTime>
#include <QRectF>

class QPainter;

namespace tambu {

/// A report broken into A4 pages, which are the same on paper, in a PDF and in the preview.
class ReportPages {
public:
    ReportPages(const Report& report, const QDateTime& printed);

    /// At least one.
    int count() const { return static_cast<int>(m_pages.size()); }
    QSizeF sizeInPoints() const;

    /// Paints a page, counted from 0, as large as fits into `paper`.
    void paint(QPainter& painter, int page, const QRectF& paper) const;

private:
    void add(SetBlock block);
    void append(SetLine line);
    void beginPage();

    QSizeF m_size;
    QRectF m_content;
    QString m_origin;
    std::vector<SetLine> m_heading;
    std::vector<std::vector<SetLine>> m_pages;
    double m_roomLeft = 0; ///< on the last page
};

} // namespace tambu
