#pragma once

// The quick list's bar at the foot: the summary of the changes (or the save's progress), how
// many rows need fixing, and the one button that saves them all.

#include <QWidget>

class QLabel;

namespace tarlex::ui {
class AppButton;
}

namespace tarlex::quick_list {

struct QuickListUi;
class QuickSaveBar final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(QuickSaveBar)

public:
    explicit QuickSaveBar(QWidget* parent);

    void update(const QuickListUi& ui);

Q_SIGNALS:
    void savePressed();

private:
    QLabel* m_summary;
    QLabel* m_needsFix;
    ui::AppButton* m_save;
};

} // namespace tarlex::quick_list
