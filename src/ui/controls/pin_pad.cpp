#include "ui/controls/pin_pad.h"

#include "core/typed_text.h"
#include "ui/autofocus.h"
#include "ui/catalogue.h"
#include "ui/controls/num_pad.h"
#include "ui/motion.h"
#include "ui/theme_scope.h"

#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <exception>
#include <memory>

namespace tarlex::ui {

namespace {

// The row of dots, always left to right.
class PinDots final : public QWidget {
public:
    explicit PinDots(const PinPad& pad, QWidget* parent)
        : QWidget(parent)
        , m_pad(pad)
    {
        setObjectName(QStringLiteral("pin-dots"));
        setLayoutDirection(Qt::LeftToRight);
        setFixedHeight(20);
    }

    QSize sizeHint() const override { return { m_pad.dotCount() * 32, 20 }; }

protected:
    void paintEvent(QPaintEvent*) override
    {
        const TarlexPalette& p = paletteOf(this);
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const int count = m_pad.dotCount();
        double x = (width() - count * 32) / 2.0 + 8;
        for (int i = 0; i < count; ++i) {
            const QRectF dot(x + 1, 3, 14, 14);
            // Between empty and filled the ring blends towards the foreground as the fill fades in.
            const double fill = m_pad.dotFill(i);
            painter.setPen(QPen(mixColors(p.mutedForeground, p.foreground, fill), 2));
            painter.setBrush(
                fill > 0 ? QBrush(withAlpha(p.foreground, p.foreground.alphaF() * fill)) : QBrush(Qt::NoBrush));
            painter.drawEllipse(dot);
            x += 32;
        }
    }

private:
    const PinPad& m_pad;
};

// The pad's column, asked for its height at the width the pad really gets: a layout above
// measures the pad at its own, wider width, where the title wraps into fewer lines, and then
// gives it that height in the narrower column, which cut the last row of keys.
class CappedColumn final : public QVBoxLayout {
public:
    CappedColumn(QWidget* pad, int widest)
        : QVBoxLayout(pad)
        , m_widest(widest)
    {
    }
    int heightForWidth(int width) const override { return QVBoxLayout::heightForWidth(std::min(width, m_widest)); }
    int minimumHeightForWidth(int width) const override
    {
        return QVBoxLayout::minimumHeightForWidth(std::min(width, m_widest));
    }

private:
    int m_widest;
};

} // namespace

int pinDotCount(int entered, int minLength, int maxLength)
{
    return std::clamp(entered + 1, minLength, maxLength);
}

PinPad::PinPad(PinPadOptions options, QWidget* parent)
    : QWidget(parent)
    , m_options(std::move(options))
{
    setObjectName(QStringLiteral("PinPad"));
    setFocusPolicy(Qt::StrongFocus);
    constexpr int kWidest = 360;
    setMaximumWidth(kWidest);
    const TarlexTheme& theme = themeOf(parent);
    const TarlexPalette& p = theme.palette();
    auto* column = new CappedColumn(this, kWidest);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    auto* title = new QLabel(m_options.title, this);
    title->setObjectName(QStringLiteral("pin-title"));
    title->setTextFormat(Qt::PlainText);
    title->setAlignment(Qt::AlignCenter);
    title->setWordWrap(true);
    title->setFont(theme.text().titleMedium.font());
    column->addWidget(title);
    for (MotionValue*& fill : m_dotFills) {
        fill = new MotionValue(*this, std::chrono::milliseconds(140));
        connect(fill, &MotionValue::changed, this, [this] { m_dots->update(); });
    }
    m_dots = new PinDots(*this, this);
    column->addWidget(m_dots);
    m_error = new QLabel(this);
    m_error->setObjectName(QStringLiteral("pin-error"));
    m_error->setTextFormat(Qt::PlainText);
    m_error->setAlignment(Qt::AlignCenter);
    m_error->setWordWrap(true);
    m_error->setFixedHeight(44);
    m_error->setFont(theme.text().bodySmall.withWeight(500).font());
    QPalette palette = m_error->palette();
    palette.setColor(QPalette::WindowText, p.dangerForeground);
    m_error->setPalette(palette);
    column->addWidget(m_error);
    m_pad = new NumPad({ .onKey = [this](const QString& d) { input(d); },
                           .onBackspace = [this] { backspace(); },
                           .onClear = [this] { clear(); },
                           .onExtra = [this] { submit(); },
                           .extraKey = NumPadExtraKey::submit,
                           .keyHeight = 56 },
        this);
    column->addWidget(m_pad);
    setError(m_options.error);
    refresh();
}

double PinPad::dotFill(int index) const
{
    return index >= 0 && index < int(m_dotFills.size()) ? m_dotFills[size_t(index)]->value() : 0;
}

MotionValue* PinPad::dotMotion(int index) const
{
    return index >= 0 && index < int(m_dotFills.size()) ? m_dotFills[size_t(index)] : nullptr;
}

void PinPad::setError(const QString& error)
{
    m_options.error = error;
    m_error->setAccessibleName(error);
    showError();
}

// At most two lines: cut to what two lines of the present width hold, again on each resize
// (a text cut for the width before the first layout would lose most of its words).
void PinPad::showError()
{
    const QFontMetrics metrics(m_error->font());
    const int width = std::max(1, m_error->width() - 8);
    m_error->setText(metrics.elidedText(m_options.error, Qt::ElideRight, width * 2));
}

QSize PinPad::sizeHint() const
{
    const QSize natural = QWidget::sizeHint();
    return { std::min(maximumWidth(), std::max(360, natural.width())), natural.height() };
}

void PinPad::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    showError();
}

void PinPad::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    // The whole error is the label's accessible name, which the open sheet says again in the
    // new language before the pad hears of the change: the cut text is made from it anew.
    if (event->type() == QEvent::LanguageChange && !m_options.error.isEmpty()) {
        m_options.error = m_error->accessibleName();
        showError();
    }
}

void PinPad::input(const QString& digits)
{
    if (m_busy || m_entry.size() >= m_options.maxLength) {
        return;
    }
    set(m_entry + digits);
    if (m_entry.size() == m_options.maxLength) {
        submit();
    }
}

void PinPad::backspace()
{
    if (m_busy || m_entry.isEmpty()) {
        return;
    }
    set(m_entry.left(m_entry.size() - 1));
}

void PinPad::clear()
{
    if (m_busy) {
        return;
    }
    set(QString());
}

void PinPad::set(const QString& value)
{
    m_entry = value;
    refresh();
    if (m_options.onChanged) {
        m_options.onChanged(value);
    }
}

void PinPad::submit()
{
    if (!maySubmit()) {
        return;
    }
    m_busy = true;
    refresh();
    QPointer<PinPad> self(this);
    auto answered = std::make_shared<bool>(false);
    auto answer = [self, answered](bool accepted) {
        if (*answered) {
            return;
        }
        *answered = true;
        if (!self) {
            return;
        }
        self->m_busy = false;
        if (!accepted) {
            // Emptied directly: the owner's error text stays until the user types again.
            self->m_entry.clear();
        }
        self->refresh();
    };
    try {
        if (!m_options.onSubmit) {
            answer(false);
            return;
        }
        m_options.onSubmit(m_entry, answer);
    } catch (const std::exception& error) {
        qWarning("PinPad: %s", error.what());
        answer(false);
    } catch (...) {
        qWarning("PinPad: unknown error");
        answer(false);
    }
}

void PinPad::refresh()
{
    m_pad->setEnabledPad(!m_busy);
    m_pad->setExtraEnabled(maySubmit());
    const int count = int(m_entry.size());
    for (size_t i = 0; i < m_dotFills.size(); ++i) {
        m_dotFills[i]->setTarget(int(i) < count ? 1 : 0);
    }
    m_dots->setAccessibleName(catalogueOf(this).uiPinProgress(count));
    m_dots->updateGeometry();
    m_dots->update();
}

void PinPad::keyPressEvent(QKeyEvent* event)
{
    // The digits of an Arabic or Persian keyboard count as the ASCII digits they stand for,
    // which is what the PIN is stored and checked as.
    const QString text = event->text();
    if (text.size() == 1) {
        const char32_t digit = latinDigit(text[0].unicode());
        if (digit >= U'0' && digit <= U'9') {
            input(QString(QChar(char16_t(digit))));
            return;
        }
    }
    switch (event->key()) {
    case Qt::Key_Backspace:
        backspace();
        return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        submit();
        return;
    case Qt::Key_Escape:
        // An empty pad passes it on, so that the sheet or dialog around the pad closes.
        if (m_entry.isEmpty()) {
            break;
        }
        clear();
        return;
    default:
        break;
    }
    QWidget::keyPressEvent(event);
}

void PinPad::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (m_options.autofocus && !m_autofocusDone) {
        m_autofocusDone = true;
        autofocusSoon(*this);
    }
}

} // namespace tarlex::ui
