#pragma once

#include <QWidget>

#include <functional>

namespace tarlex::ui {

struct ErasedList;

// The parts of a responsive list that its plain and its lazily built forms share.
namespace list_rows {

// A rounded card surface; with a tap callback the whole of it reacts to clicks.
class CardFrame final : public QWidget {
public:
    CardFrame(QWidget* parent, std::function<void()> onTap);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    std::function<void()> m_onTap;
};

// The table's heading row, with the divider under it.
QWidget* tableHeader(QWidget& parent, const ErasedList& list);
// One table row, at least 48 high, with a divider under it unless it is the last.
QWidget* tableRow(QWidget& parent, const ErasedList& list, int row);
// One card: the headline with the first numeric column at its end, then label/value rows.
QWidget* card(QWidget& parent, const ErasedList& list, int row);

} // namespace list_rows

} // namespace tarlex::ui
