#pragma once

#include "ui/controls/state_views.h"

#include <QAbstractButton>

#include <functional>

namespace tarlex::home {

// A card of the dashboard: a tinted disc with the icon, the title, an optional element and
// message under it, and a chevron; a tap runs its action.
class HomeStatusCard final : public QAbstractButton {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(HomeStatusCard)

public:
    struct Options {
        char32_t icon = 0;
        ui::StatusTone tone = ui::StatusTone::info;
        QString title {};
        QWidget* extra = nullptr;
        QString message {};
        std::function<void()> onTap {};
    };
    explicit HomeStatusCard(Options options, QWidget* parent = nullptr);
    ui::StatusTone tone() const { return m_tone; }
    QString message() const { return m_message; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    ui::StatusTone m_tone {};
    QString m_message {};
};

} // namespace tarlex::home
