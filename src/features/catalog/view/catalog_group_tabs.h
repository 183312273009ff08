#pragma once

// The tab bar of the categories and brands screen: one segment per list, each with its label
// and, beside it, the number of entries in muted small digits that stay left to right in
// right-to-left text. Drawn like the program's other segmented choices.

#include <QString>
#include <QWidget>

#include <cstdint>
#include <functional>
#include <vector>

namespace tarlex::catalog {

struct CatalogGroupTab {
    QString label;
    int64_t count = 0;
};

class CatalogGroupTabs final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(CatalogGroupTabs)

public:
    CatalogGroupTabs(
        std::vector<CatalogGroupTab> tabs, int selected, std::function<void(int)> onSelect, QWidget* parent = nullptr);

    int selected() const { return m_selected; }
    int count() const { return int(m_tabs.size()); }
    const CatalogGroupTab& tab(int index) const { return m_tabs.at(size_t(index)); }
    // The tab's rectangle, in reading order (mirrored right to left).
    QRect segmentRect(int index) const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void choose(int index);

    std::vector<CatalogGroupTab> m_tabs;
    int m_selected;
    std::function<void(int)> m_onSelect;
};

} // namespace tarlex::catalog
