#pragma once

#include "ui/controls/state_views.h"

#include <QString>
#include <QWidget>

#include <optional>

class QLabel;

namespace tarlex::ui {

// A short explanatory note in a status tone: the icon (the tone's own unless given) beside
// the wrapping text, in a tinted box, or plain and muted without one when quiet.
class NoteBox final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(NoteBox)

public:
    struct Options {
        QString text {};
        ui::StatusTone tone = ui::StatusTone::info;
        std::optional<char32_t> icon {};
        bool quiet = false;
    };
    explicit NoteBox(Options options, QWidget* parent = nullptr);

    const Options& options() const { return m_options; }
    char32_t icon() const { return m_options.icon.value_or(ui::statusToneIcon(m_options.tone)); }
    QLabel* textLabel() const { return m_text; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Options m_options;
    QLabel* m_text = nullptr;
};

} // namespace tarlex::ui
