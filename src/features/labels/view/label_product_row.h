#pragma once

// One product of the label print screen: a tap toggles its pick; once chosen it shows the
// copies stepper, "By stock", piece or pack, and the no-barcode hint with its two ways out.

#include "features/labels/view/label_rows.h"

#include <QWidget>

class QLineEdit;
class QToolButton;

namespace tarlex::labels {

class LabelProductRow final : public QWidget {
    Q_DISABLE_COPY_MOVE(LabelProductRow)

public:
    LabelProductRow(
        const LabelProduct& product, const LabelPick* pick, const LabelRowContext& context, QWidget* parent = nullptr);

    // What the row is built for, but the copies, which it follows in place.
    const QString& shape() const { return m_shape; }
    static QString shapeOf(const LabelProduct& product, const LabelPick* pick, const LabelRowContext& context);
    void setCopies(int qty);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    QWidget* buildStepper(int qty);
    QWidget* buildBarcodeChoices(const LabelPick& pick);

    QString m_id;
    QString m_shape;
    bool m_chosen = false;
    LabelRowContext m_context;
    QLineEdit* m_qty = nullptr;
    QToolButton* m_minus = nullptr;
    QToolButton* m_plus = nullptr;
};

} // namespace tarlex::labels
