#pragma once

// The quick list's top section: the way back, the title with discard and undo, the mode
// switch with its hint, the search field with the camera, the category filter, "only
// changed", the add button and the keys' hint. Below the compact width the filters take a
// row of their own and the hints and the add button give way.

#include <QPointer>
#include <QWidget>

#include <optional>
#include <utility>
#include <vector>

class QComboBox;
class QHBoxLayout;
class QLabel;
class QLineEdit;

namespace tarlex::ui {
class AppButton;
class KChoicePill;
class SearchField;
class SegmentedChoice;
}

namespace tarlex::quick_list {

struct QuickListUi;
class QuickHub;

class QuickListTop final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(QuickListTop)

public:
    // The hub hears when the search field takes and loses the keyboard, as it does of a cell.
    QuickListTop(QuickHub* hub, QWidget* parent);
    ~QuickListTop() override;

    ui::SearchField* search() const { return m_search; }
    // The buttons, mode, filter and category as the list stands; categoryNames as the rows
    // name them (the "no category" entry first, which the filter leaves out).
    void update(const QuickListUi& ui, const std::vector<std::pair<QString, QString>>& categoryNames);
    void setCompact(bool compact);
    // The search line stops telling the hub of its focus (before this section goes).
    void releaseSearchLine();

Q_SIGNALS:
    void backPressed();
    void discardPressed();
    void undoPressed();
    void modeChosen(bool inventory);
    void searchChanged(const QString& text);
    void searchSubmitted(const QString& text);
    void searchCleared();
    void cameraPressed();
    void categoryChosen(const std::optional<QString>& id);
    void onlyChangedToggled(bool on);
    void addRowPressed();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QuickHub* m_hub;
    QLabel* m_title = nullptr;
    ui::AppButton* m_discard = nullptr;
    ui::AppButton* m_undo = nullptr;
    QLabel* m_subtitle = nullptr;
    ui::SegmentedChoice* m_mode = nullptr;
    QLabel* m_modeHint = nullptr;
    ui::SearchField* m_search = nullptr;
    // The search field's line, which the event filter watches; the filter lets go of it before
    // the line goes with this section.
    QPointer<QLineEdit> m_searchLine;
    QWidget* m_camera = nullptr;
    QComboBox* m_category = nullptr;
    ui::KChoicePill* m_onlyChanged = nullptr;
    ui::AppButton* m_addTop = nullptr;
    QLabel* m_keysHint = nullptr;
    QHBoxLayout* m_searchRow = nullptr;
    QHBoxLayout* m_filterRow = nullptr;
    std::optional<bool> m_compact;
};

} // namespace tarlex::quick_list
