#pragma once

#include <QAbstractButton>
#include <QColor>

#include <optional>

namespace tarlex::pos {

// A square icon button of the till's bars: one glyph per state (on and off for a toggle),
// a tooltip that doubles as its accessible name, and an optional colour per state. A
// selected toggle draws a soft fill behind its glyph.
struct PosToolButtonOptions {
    char32_t icon = 0;
    std::optional<char32_t> iconOn {};
    QString tooltip {};
    bool toggle = false;
    bool selected = false;
    std::optional<QColor> color {};
    std::optional<QColor> colorOn {};
    int side = 44;
    int iconSize = 20;
};

class PosToolButton final : public QAbstractButton {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(PosToolButton)

public:
    explicit PosToolButton(PosToolButtonOptions options, QWidget* parent = nullptr);

    const PosToolButtonOptions& options() const { return m_options; }
    char32_t currentIcon() const;
    QColor currentColor() const;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    PosToolButtonOptions m_options;
};

} // namespace tarlex::pos
