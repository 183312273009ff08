#pragma once

#include <QMargins>
#include <QWidget>

#include <functional>
#include <optional>

class QLabel;

namespace tarlex::ui {

struct SectionCardOptions {
    QString title {};
    QString subtitle {};
    std::optional<char32_t> icon {};
    // Usually an AppButton or a status badge; the card takes it over.
    QWidget* trailing = nullptr;
    QMargins padding { 16, 16, 16, 16 };
    std::function<void()> onTap {};
};

// The titled card that groups a settings or detail section. The header (icon, title and a
// trailing element at the end of the same line, or under the title when they do not fit)
// is shown only with a title or a trailing element.
class SectionCard final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(SectionCard)

public:
    SectionCard(SectionCardOptions options, QWidget* child, QWidget* parent = nullptr);

    bool headerShown() const { return m_headerShown; }
    // Whether the trailing element stands under the title now.
    bool trailingWrapped() const { return m_wrapped; }
    QWidget* child() const { return m_child; }
    QLabel* titleLabel() const { return m_title; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    bool event(QEvent* event) override;

private:
    // Lays everything out for `width` (when `apply`) and returns the height it needs.
    int arrange(int width, bool apply);

    SectionCardOptions m_options;
    QWidget* m_child;
    QLabel* m_icon = nullptr;
    QLabel* m_title = nullptr;
    QLabel* m_subtitle = nullptr;
    bool m_headerShown = false;
    bool m_wrapped = false;
};

} // namespace tarlex::ui
