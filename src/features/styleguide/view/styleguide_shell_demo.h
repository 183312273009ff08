#pragma once

#include <QWidget>

namespace tarlex::ui {
class AdaptiveShell;
}

namespace tarlex::styleguide {

// The adaptive shell with sample destinations and one demo page, shown over the whole window
// in the application's own theme and language. Escape closes it.
class StyleguideShellDemo final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(StyleguideShellDemo)

public:
    explicit StyleguideShellDemo(QWidget& window);

    ui::AdaptiveShell* shell() const { return m_shell; }
    int selectedIndex() const { return m_selected; }

protected:
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    ui::AdaptiveShell* m_shell = nullptr;
    int m_selected = 3;
};

} // namespace tarlex::styleguide
