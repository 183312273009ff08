#pragma once

#include <QAbstractButton>
#include <QWidget>

#include <functional>
#include <vector>

class QKeyEvent;
class QLabel;

namespace tarlex::ui {
class ChoiceMark;
class MotionValue;
}

namespace tarlex::ui {

// The icon of a business type's profile; an unlisted key gives the supermarket's cart.
char32_t businessTypeIcon(const QString& key);

// One tile of the grid: icon, name, hint and a choice mark, or the "Current" badge for the
// store's present type, which cannot be picked.
class BusinessTypeTile final : public QAbstractButton {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(BusinessTypeTile)

public:
    BusinessTypeTile(const QString& key, bool selected, bool current, QWidget* parent = nullptr);

    const QString& key() const { return m_key; }
    bool selected() const { return m_selected; }
    bool current() const { return m_current; }
    // The current type never becomes selected.
    void setSelected(bool selected);
    // How far the fill and border have moved towards the selected look (0 to 1).
    const ui::MotionValue& selection() const { return *m_selection; }

    QSize sizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

Q_SIGNALS:
    // Return or Enter on the tile: it is picked and the choice is meant to go on.
    void confirmed();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void place();
    int textWidth(int width) const;
    void styleTexts();

    QString m_key;
    bool m_selected;
    bool m_current;
    QLabel* m_name = nullptr;
    QLabel* m_hint = nullptr;
    QLabel* m_badge = nullptr;
    ui::ChoiceMark* m_mark = nullptr;
    ui::MotionValue* m_selection = nullptr;
};

struct BusinessTypeGridOptions {
    QString selected {};
    std::function<void(const QString&)> onPick {};
    // Return or Enter on a tile, after its pick: the page goes on as its own button would.
    std::function<void()> onConfirm {};
    // The store's present type; only the store settings pass one.
    QString current {};
};

// The business types two to a row, in the profiles' order. The grid keeps no selection of
// its own: the caller passes the new `selected` back, and the tiles ease to it.
class BusinessTypeGrid final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(BusinessTypeGrid)

public:
    explicit BusinessTypeGrid(BusinessTypeGridOptions options, QWidget* parent = nullptr);

    const std::vector<BusinessTypeTile*>& tiles() const { return m_tiles; }
    void setSelected(const QString& key);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void build();
    // The arrows walk the tiles by where they stand: up and down a column, along a row.
    bool moveFocus(const BusinessTypeTile& from, int key);
    // The grid is one stop of Tab, as a group of choices is: the tile the keys were last on,
    // or the picked one, or the first; the arrows reach the others.
    void setTabStop(const BusinessTypeTile* stop);

    BusinessTypeGridOptions m_options;
    std::vector<BusinessTypeTile*> m_tiles;
};

} // namespace tarlex::ui
