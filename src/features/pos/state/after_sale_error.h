#pragma once

// What the till's after-sale action (kitchen tickets, the customer display) raises when one
// of its steps failed. The sale is already booked by then, so the payment sheet reports the
// sale as recorded and names the step; any other exception from that action counts as both.

#include "core/errors.h"

#include <QString>

#include <vector>

namespace tarlex::pos {

enum class AfterSaleStep { kitchen, display };

class AfterSaleError : public TarlexError {
public:
    explicit AfterSaleError(
        std::vector<AfterSaleStep> steps, QString message = QStringLiteral("Nach dem Verkauf fehlgeschlagen"))
        : TarlexError(std::move(message))
        , m_steps(std::move(steps))
    {
    }
    const std::vector<AfterSaleStep>& steps() const noexcept { return m_steps; }

private:
    std::vector<AfterSaleStep> m_steps;
};

} // namespace tarlex::pos
