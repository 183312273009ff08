#pragma once

// The till's layout designer, opened from the till's header. Beside the products it is a
// floating card at the window's top end corner over a clear barrier, so the whole till
// stays in view as the live preview; otherwise a bottom sheet that can be dragged taller or
// lower. Every change is saved at once; closing keeps them all.

#include "ui/tarlex_theme.h"

#include <QWidget>

#include <functional>

class QScrollArea;

namespace tarlex::state {
class ProviderContainer;
}

namespace tarlex::ui {
class AdaptiveSheet;
}

namespace tarlex::pos {

// The frame of both forms: in the bottom sheet a drag handle, the top corners rounded and
// the bottom inset added; as a popover no handle, all corners rounded, an edge, a shadow and the
// height of its content. At the top the title and a close button, then the panel, all in a
// scrolling list (element key "pos-design-sheet").
class PosDesignSheetFrame final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(PosDesignSheetFrame)

public:
    // Draws itself and everything in it with `theme`.
    PosDesignSheetFrame(state::ProviderContainer& container, bool popover, const ui::TarlexTheme& theme,
        std::function<void()> close, std::function<void()> openKeyHelp, QWidget* parent = nullptr);

    bool popover() const { return m_popover; }
    QScrollArea* list() const { return m_list; }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    bool m_popover;
    QScrollArea* m_list = nullptr;
    QWidget* m_body = nullptr;
};

// The height of the handle strip above the bottom sheet's list.
inline constexpr int kPosDesignHandleStrip = 18;

// Opens the designer over the window of `context`, with the till's theme and inside the
// till's provider container (the one marked at or above `context`). `sideBySide` is the
// till's two-column layout: the popover form with the cart width choice; otherwise the
// bottom sheet. `closed` runs once when the designer goes, also when it cannot open.
void showPosDesignSheet(QWidget* context, bool sideBySide, std::function<void()> closed = {});

} // namespace tarlex::pos
