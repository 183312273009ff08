#pragma once

// An inline notice of the till's sheets: the icon and colours of a status tone beside a
// short text, announced to assistive technology when it appears.

#include "ui/controls/state_views.h"

#include <QString>
#include <QWidget>

class QLabel;

namespace tarlex::pos {

class PosNotice final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(PosNotice)

public:
    PosNotice(ui::StatusTone tone, const QString& text, QWidget* parent = nullptr);

    QString text() const;
    ui::StatusTone tone() const { return m_tone; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    ui::StatusTone m_tone;
    QLabel* m_text = nullptr;
};

} // namespace tarlex::pos
