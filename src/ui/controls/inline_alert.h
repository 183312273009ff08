#pragma once

#include "ui/controls/state_views.h"

#include <QWidget>

#include <optional>

class QLabel;

namespace tarlex::ui {

struct InlineAlertOptions {
    ui::StatusTone tone = ui::StatusTone::info;
    QString title {};
    QString message {};
    // The tone's own icon when none is given.
    std::optional<char32_t> icon {};
    // Placed below the message; the alert takes it over.
    QWidget* action = nullptr;
};

// A tinted box with the tone's icon, an optional title, the message and an optional action;
// screen readers read it out when it shows.
class InlineAlert final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(InlineAlert)

public:
    explicit InlineAlert(InlineAlertOptions options, QWidget* parent = nullptr);

    QString message() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    InlineAlertOptions m_options;
    QLabel* m_message = nullptr;
};

} // namespace tarlex::ui
