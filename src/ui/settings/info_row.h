#pragma once

// One read-only fact of a settings page: a label and its value, side by side on a wide row
// and stacked on a narrow one, with an optional button that copies the value.

#include <QString>
#include <QWidget>

class QLabel;
class QToolButton;

namespace tarlex::ui {

struct InfoRowOptions {
    QString label {};
    QString value {};
    // The value reads left to right in every language (versions, numbers, e-mail addresses).
    bool ltr = false;
    // The value is an identifier: left to right, monospaced at 15, shrunk (never wrapped) to
    // fit the row. Wins over `ltr`.
    bool code = false;
    // A copy button follows the value.
    bool copyable = false;
    // The value in the secondary colour at normal weight.
    bool muted = false;
};

// A one-line text drawn at its style's size, or scaled down to the width it gets.
class FittedText final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(FittedText)

public:
    FittedText(QString text, QFont font, QColor color, QWidget* parent = nullptr);
    const QString& text() const { return m_text; }
    // The factor the text is drawn at in the present width: at most 1.
    double scale() const;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_text;
    QFont m_font;
    QColor m_color;
};

class InfoRow final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(InfoRow)

public:
    static constexpr int kSideBySideWidth = 520;
    static constexpr int kMinHeight = 44;

    explicit InfoRow(InfoRowOptions options, QWidget* parent = nullptr);

    const QString& label() const { return m_options.label; }
    const QString& value() const { return m_options.value; }
    const InfoRowOptions& options() const { return m_options; }
    // Whether label and value stand side by side in the present width.
    bool sideBySide() const { return width() >= kSideBySideWidth; }
    QLabel* labelWidget() const { return m_label; }
    QWidget* valueWidget() const { return m_value; }
    QToolButton* copyButton() const { return m_copy; }

    // Puts the value on the clipboard and, while the row is still shown, says so.
    void copy();

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    int arrange(int width, bool apply);

    InfoRowOptions m_options;
    QLabel* m_label;
    QWidget* m_value;
    QToolButton* m_copy = nullptr;
};

} // namespace tarlex::ui
