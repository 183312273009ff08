#pragma once

// The till's quick look at its running shift: how long it has been open, who opened it, what
// was sold and what the drawer should hold, leading to the shift's details or its closing.

#include <QString>
#include <QWidget>

#include <functional>
#include <memory>

namespace tarlex::state {
class ProviderContainer;
}

namespace tarlex::app_state {
class Router;
}

namespace tarlex::ui {
class ProviderSubscriber;
}

namespace tarlex::shifts {

struct SalesEnv;
struct ShiftFigures;

struct StatusShown;

class ShiftStatusSheet final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ShiftStatusSheet)

public:
    // `onClose` gets the figures and environment the sheet showed; `onDetails` opens the details.
    ShiftStatusSheet(state::ProviderContainer& container, QString shiftId,
        std::function<void(const SalesEnv&, const ShiftFigures&)> onClose, std::function<void()> onDetails,
        QWidget* parent = nullptr);

    void rebuild();

private:
    state::ProviderContainer& m_container;
    QString m_shiftId;
    std::function<void(const SalesEnv&, const ShiftFigures&)> m_onClose;
    std::function<void()> m_onDetails;
    QWidget* m_content = nullptr;
    // What the shown body was made from; its close action reads the figures from here.
    std::shared_ptr<StatusShown> m_shown;
    ui::ProviderSubscriber* m_subscriber = nullptr;
};

// Shows the sheet; after it closes runs the close flow or opens the details while `context`
// is still there.
void showShiftStatusSheet(
    QWidget* context, state::ProviderContainer& container, app_state::Router* router, const QString& shiftId);

} // namespace tarlex::shifts
