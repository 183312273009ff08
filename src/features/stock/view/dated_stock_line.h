#pragma once

// The product's stock with expiry days, under the stock figure of the product overview: its
// lots with stock in first-expiry order ("{quantity} until {date}", expired ones marked),
// the stock without a date, and, when the member may change the product, the sheets that
// date undated stock and change, delete or write off one lot.

#include <QString>
#include <QWidget>

#include <functional>

namespace tarlex::state {
class ProviderContainer;
}

namespace tarlex::ui {
class ProviderSubscriber;
}

namespace tarlex::stock {

// The line lays its entries out as rows.
enum class DatedLayout { rows };
// "DatedLayout." followed by the value's name.
QString toString(DatedLayout layout);

// The text enclosed in the left-to-right isolates, so that quantities, units and dates keep
// their order inside right-to-left sentences.
QString isoText(const QString& text);

class DatedStockLine final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DatedStockLine)

public:
    DatedStockLine(state::ProviderContainer& container, DatedLayout layout, QString productId, QString unitKey,
        bool editable, QWidget* parent = nullptr);

private:
    void rebuild();

    state::ProviderContainer& m_container;
    DatedLayout m_layout;
    QString m_productId;
    QString m_unitKey;
    bool m_editable;
    QWidget* m_body = nullptr;
    ui::ProviderSubscriber* m_subscriber = nullptr;
};

// One row of the line: its text, semi-bold, in the danger colour when expired, with a
// forward chevron and a tap when it opens the lot's sheet.
class DatedEntryRow final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DatedEntryRow)

public:
    DatedEntryRow(const QString& text, bool expired, const QString& expiredMark, std::function<void()> onTap,
        QWidget* parent = nullptr);
    QString text() const { return m_text; }
    bool expired() const { return m_expired; }
    bool tappable() const { return static_cast<bool>(m_onTap); }

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    QString m_text;
    bool m_expired;
    std::function<void()> m_onTap;
};

} // namespace tarlex::stock
