#pragma once

#include "frame/system.h"
#include "platform/amount.h"

#include <vector>

namespace tambu {

struct Finding {
    QString text;
    Amount amount;
};

/// What the rules found about one invoice.
class Findings {
public:
    explicit Findings(Edition edition)
        : m_canReject(edition == Edition::Workshop)
    {
    }

    /// A rejection. The offices reject nothing, and get it as a remark.
    void avvisnln(QString text, Amount amount = {})
    {
        (m_canReject ? m_rejections : m_remarks).push_back({std::move(text), amount});
    }

    /// A remark.
    void avviksln(QString text, Amount amount = {}) { m_remarks.push_back({std::move(text), amount}); }

    bool isApproved() const { return m_rejections.empty(); }
    const std::vector<Finding>& rejections() const { return m_rejections; }
    const std::vector<Finding>& remarks() const { return m_remarks; }

private:
    bool m_canReject;
    std::vector<Finding> m_rejections;
    std::vector<Finding> m_remarks;
};

} // namespace tambu
