#pragma once

// The grid's two kinds of editable cell: a text cell and a choice cell. Each knows its row key
// and field, takes the focus when the hub asks for its address, reports the navigation keys
// (Enter, Tab, the arrows at the text's edge) to the hub instead of handling them, and changes
// data only through its commit or pick callback.

#include "features/quick_list/view/quick_hub.h"

#include <QColor>
#include <QComboBox>
#include <QLineEdit>
#include <QPointer>

#include <functional>
#include <utility>
#include <vector>

namespace tarlex::ui {
struct TarlexPalette;
}

namespace tarlex::quick_list {

struct CellDecoration {
    QColor fill;
    QColor border;
    int width = 1;
};
CellDecoration quickCellDecoration(const ui::TarlexPalette& palette, bool changed, bool issue, bool focused,
    bool enabled = true, bool required = false);
// Lays `colour` at `amount` (0 … 1) over `under`.
QColor tintOver(const QColor& under, const QColor& colour, double amount);

inline constexpr int kCellHeight = 44;

struct TextCellOptions {
    QString hint;
    QString label;
    bool changed = false;
    bool issue = false;
    bool required = false;
    bool enabled = true;
    bool numeric = false;
    bool leftToRight = false;
    bool centred = false;
};

class QuickTextCell final : public QLineEdit {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(QuickTextCell)

public:
    using Commit = std::function<void(const QString&)>;

    QuickTextCell(QuickHub* hub, QString key, QuickField field, QString value, Commit commit, TextCellOptions options,
        QWidget* parent);
    ~QuickTextCell() override;

    const QString& rowKey() const { return m_key; }
    QuickField field() const { return m_field; }
    const QString& committed() const { return m_value; }
    // A rebuild with new properties: a value changed from outside replaces the text unless
    // the user is typing in this cell.
    void refresh(const QString& value, const TextCellOptions& options);
    void setCommit(Commit commit) { m_commit = std::move(commit); }

protected:
    bool event(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void commit();
    void showBeginning();
    void report(NavKey nav);
    void onRequest();
    // Whether Left or Right leaves the cell, and to where.
    std::optional<NavKey> edgeMove(int key) const;
    void applyOptions();

    QPointer<QuickHub> m_hub;
    QString m_key;
    QuickField m_field;
    QString m_value;
    Commit m_commit;
    TextCellOptions m_options;
    bool m_checked = false;
};

struct PickCellOptions {
    QString label;
    bool changed = false;
    bool issue = false;
};

class QuickPickCell final : public QComboBox {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(QuickPickCell)

public:
    using Pick = std::function<void(const QString&)>;
    using Choices = std::vector<std::pair<QString, QString>>; // key → shown label

    QuickPickCell(QuickHub* hub, QString key, QuickField field, QString value, Choices choices, Pick pick,
        PickCellOptions options, QWidget* parent);
    ~QuickPickCell() override;

    const QString& rowKey() const { return m_key; }
    QuickField field() const { return m_field; }
    const QString& value() const { return m_value; }
    void refresh(const QString& value, const Choices& choices, const PickCellOptions& options);
    void setPick(Pick pick) { m_pick = std::move(pick); }
    // The choice as the user makes it: another key than the current one goes to the callback.
    void choose(const QString& key);

protected:
    bool event(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void fill(const Choices& choices);
    void showValue();
    void onRequest();

    QPointer<QuickHub> m_hub;
    QString m_key;
    QuickField m_field;
    QString m_value;
    Choices m_choices;
    Pick m_pick;
    PickCellOptions m_options;
    bool m_filling = false;
    bool m_checked = false;
};

} // namespace tarlex::quick_list
