#pragma once

// A column of rows of one page that are built only while they are in view of the page that
// scrolls them (and a margin around it), as the list rows of compact screens and the
// selection mode are; each row is a keyboard list item with its index and identity.

#include <QPointer>
#include <QVariant>
#include <QWidget>

#include <functional>
#include <map>
#include <vector>

namespace tarlex::product_list {

class LazyRowColumn final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(LazyRowColumn)

public:
    struct Rows {
        int count = 0;
        std::function<QWidget*(QWidget& parent, int row)> build;
        std::function<QVariant(int row)> identity;
        std::function<void(int row)> activate;
        int spacing = 2;
    };
    explicit LazyRowColumn(Rows rows, QWidget* parent = nullptr);

    // The rows built now, by index.
    std::vector<int> builtRows() const;
    QWidget* builtRow(int row) const;

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;

    // Builds the rows now in view and lets go of the others.
    void refresh();

protected:
    bool event(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void followScrolling();
    QWidget* build(int row);
    int totalHeight() const;

    Rows m_rows;
    int m_width = -1;
    int m_estimate = 64;
    std::vector<int> m_heights;
    std::map<int, QWidget*> m_built;
    std::vector<QPointer<QObject>> m_followed;
};

} // namespace tarlex::product_list
