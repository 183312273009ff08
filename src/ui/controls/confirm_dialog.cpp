/*
 * Asks a yes-or-no question over a window and reports the answer through a callback, without
 * blocking the caller. showConfirmDialog puts an overlay over the whole window with the dialog in
 * its middle. The dialog's buttons, and Enter in a solved challenge, go through answer to the
 * overlay's finish; Escape, a press outside the dialog and the callback given to ownOverlay reach
 * finish directly as a no. The first call to finish wins: it hides the overlay, gives the focus
 * back, schedules the deletion and then calls the callback.
 */
#include "ui/controls/confirm_dialog.h"

#include "ui/catalogue.h"
#include "ui/controls/app_button.h"
#include "ui/controls/confirm_challenge.h"
#include "ui/focus_return.h"
#include "ui/page_overlays.h"
#include "ui/theme_scope.h"

#include <QApplication>
#include <QBoxLayout>
#include <QEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QScrollArea>
#include <QTimer>

namespace tarlex::ui {

namespace {

constexpr int kContentWidth = 440;

// The scrim over the window with the dialog in its middle.
class ConfirmOverlay final : public QWidget {
public:
    ConfirmOverlay(
        QWidget& window, const QWidget& context, ConfirmDialogOptions options, std::function<void(bool)> done)
        : QWidget(&window)
        , m_done(std::move(done))
        , m_focusReturn(*this)
    {
        setObjectName(QStringLiteral("confirm-dialog-overlay"));
        ownOverlay(*this, &context, [this] { finish(false); });
        m_dialog = new ConfirmDialog(
            std::move(options), [this](bool confirmed) { finish(confirmed); }, this);
        // The filter comes after the dialog exists, as a resize of the window runs place, which
        // uses m_dialog.
        window.installEventFilter(this);
        setGeometry(window.rect());
        place();
        show();
        raise();
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), themeOf(this).components().barrier());
    }

    void mousePressEvent(QMouseEvent* event) override
    {
        // Presses on the dialog's own labels and background that nothing there handles travel up
        // to this parent, so the position decides whether the press was outside.
        if (!m_dialog->geometry().contains(event->position().toPoint())) {
            finish(false);
        }
    }

    void keyPressEvent(QKeyEvent* event) override
    {
        if (event->key() == Qt::Key_Escape) {
            finish(false);
            return;
        }
        QWidget::keyPressEvent(event);
    }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == parent() && event->type() == QEvent::Resize) {
            // The overlay is not in a layout, so it has to follow the window's size itself.
            setGeometry(parentWidget()->rect());
            place();
        }
        return QWidget::eventFilter(watched, event);
    }

private:
    void place()
    {
        // 440 of content plus two 24-pixel margins is the widest, 16 pixels stay free on each
        // side, and 200 is the floor: a window 1000 wide gives 488, one 400 wide 368, one 210 wide
        // 200.
        const int width = std::min(kContentWidth + 48, std::max(200, this->width() - 32));
        // heightForWidth is negative when the height does not depend on the width; the size hint
        // serves then. When the cap cuts the height, the content scrolls.
        const int height = std::min(
            m_dialog->heightForWidth(width) > 0 ? m_dialog->heightForWidth(width) : m_dialog->sizeHint().height(),
            this->height() - 32);
        m_dialog->setGeometry((this->width() - width) / 2, (this->height() - height) / 2, width, height);
    }

    void finish(bool confirmed)
    {
        if (m_finished) {
            return;
        }
        // Set before anything else, since hiding, restoring the focus or the callback may lead
        // back here.
        m_finished = true;
        hide();
        m_focusReturn.restore();
        // The callback is moved to a local so that it survives if it destroys the window and this
        // overlay with it. The overlay goes by deleteLater, not delete, because finish can run
        // inside a signal of one of the dialog's buttons.
        auto done = std::move(m_done);
        deleteLater();
        if (done) {
            done(confirmed);
        }
    }

    ConfirmDialog* m_dialog = nullptr;
    std::function<void(bool)> m_done;
    FocusReturn m_focusReturn;
    bool m_finished = false;
};

} // namespace

ConfirmDialog::ConfirmDialog(ConfirmDialogOptions options, std::function<void(bool)> onAnswer, QWidget* parent)
    : QWidget(parent)
    , m_options(std::move(options))
    , m_answer(std::move(onAnswer))
{
    setObjectName(QStringLiteral("confirm-dialog"));
    const TarlexTheme& theme = themeOf(parent);
    const TarlexPalette& p = theme.palette();
    const AppLocalizations texts = catalogueOf(parent);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(24, 24, 24, 24);
    column->setSpacing(0);
    auto* title = new QLabel(m_options.title, this);
    title->setObjectName(QStringLiteral("confirm-title"));
    title->setTextFormat(Qt::PlainText);
    title->setWordWrap(true);
    title->setFont(theme.text().headlineSmall.font());
    column->addWidget(title);
    const bool content = !m_options.message.isEmpty() || m_options.extra || m_options.challenge;
    if (content) {
        column->addSpacing(16);
        auto* scroll = new QScrollArea(this);
        scroll->setObjectName(QStringLiteral("confirm-content"));
        scroll->setFrameShape(QFrame::NoFrame);
        scroll->setWidgetResizable(true);
        scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        auto* inner = new QWidget(scroll);
        inner->setMaximumWidth(kContentWidth);
        auto* contentColumn = new QVBoxLayout(inner);
        contentColumn->setContentsMargins(0, 0, 0, 0);
        contentColumn->setSpacing(0);
        if (!m_options.message.isEmpty()) {
            auto* message = new QLabel(m_options.message, inner);
            message->setObjectName(QStringLiteral("confirm-message"));
            message->setTextFormat(Qt::PlainText);
            message->setWordWrap(true);
            message->setFont(theme.text().bodyMedium.font());
            QPalette palette = message->palette();
            palette.setColor(QPalette::WindowText, p.mutedForeground);
            message->setPalette(palette);
            contentColumn->addWidget(message);
        }
        if (m_options.extra) {
            // The factory gets inner to use as the parent; a null result adds nothing.
            if (QWidget* extra = m_options.extra(*inner)) {
                contentColumn->addWidget(extra);
            }
        }
        if (m_options.challenge) {
            contentColumn->addSpacing(16);
            // m_confirm is still null at this point. The handler may use it because the challenge
            // reports only on a user's edit, after the constructor is done. Each flip gives the
            // confirm button its action or takes it away.
            m_challenge = new ConfirmChallenge({ .onChanged =
                                                       [this](bool solved) {
                                                           m_solved = solved;
                                                           m_confirm->setOnPressed(solved
                                                                   ? std::function<void()>([this] { answer(true); })
                                                                   : std::function<void()>());
                                                       },
                                                   .onSubmit = [this] { answer(true); } },
                inner);
            contentColumn->addWidget(m_challenge);
        }
        contentColumn->addStretch(1);
        scroll->setWidget(inner);
        column->addWidget(scroll, 1);
    }
    column->addSpacing(24);
    m_buttons = new QBoxLayout(QBoxLayout::LeftToRight);
    m_buttons->setSpacing(8);
    m_cancel = new AppButton({ .label = m_options.cancelLabel.isEmpty() ? texts.commonCancel() : m_options.cancelLabel,
                                 .onPressed = [this] { answer(false); },
                                 .variant = AppButtonVariant::secondary,
                                 .autofocus = true },
        this);
    m_cancel->setObjectName(QStringLiteral("confirm-cancel"));
    // With a challenge the button starts without an action; onChanged supplies it once the sum is
    // right.
    std::function<void()> confirm;
    if (!m_options.challenge) {
        confirm = [this] { answer(true); };
    }
    m_confirm
        = new AppButton({ .label = m_options.confirmLabel,
                            .onPressed = confirm,
                            .variant = m_options.destructive ? AppButtonVariant::danger : AppButtonVariant::primary },
            this);
    m_confirm->setObjectName(QStringLiteral("confirm-ok"));
    m_buttons->addStretch(1);
    m_buttons->addWidget(m_cancel);
    m_buttons->addWidget(m_confirm);
    column->addLayout(m_buttons);
}

bool ConfirmDialog::buttonsStacked() const
{
    return m_buttons->direction() == QBoxLayout::TopToBottom;
}

void ConfirmDialog::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // Both buttons, the 8-pixel gap and the two 24-pixel margins: hints of 100 and 120 need 100 +
    // 8 + 120 + 48 = 276, so a width of 275 stacks them and 276 does not.
    const int needed = m_cancel->sizeHint().width() + 8 + m_confirm->sizeHint().width() + 48;
    const bool stack = width() < needed;
    // Changed only when the arrangement flips, as a new direction and new size policies make the
    // layout run again.
    if (stack != buttonsStacked()) {
        m_buttons->setDirection(stack ? QBoxLayout::TopToBottom : QBoxLayout::LeftToRight);
        m_cancel->setSizePolicy(stack ? QSizePolicy::Expanding : QSizePolicy::Maximum, QSizePolicy::Fixed);
        m_confirm->setSizePolicy(stack ? QSizePolicy::Expanding : QSizePolicy::Maximum, QSizePolicy::Fixed);
    }
}

void ConfirmDialog::answer(bool confirmed)
{
    if (m_answer) {
        // The answer may delete this dialog; it is the last thing done here.
        auto reply = m_answer;
        // The copy keeps the function alive through the call even if m_answer is destroyed with
        // the dialog.
        reply(confirmed);
    }
}

void ConfirmDialog::paintEvent(QPaintEvent*)
{
    const TarlexTheme& theme = themeOf(this);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    shape.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 12, 12);
    painter.fillPath(shape, theme.palette().popover);
    if (const auto outline = theme.components().dialogOutline()) {
        painter.setPen(QPen(*outline, 1));
        painter.drawPath(shape);
    }
}

// Returns at once; done comes later, except for a null context, which is answered with false
// before null is returned. The overlay deletes itself after the answer, so the returned pointer
// must not be used beyond it.
QWidget* showConfirmDialog(QWidget* context, ConfirmDialogOptions options, std::function<void(bool)> done)
{
    QWidget* window = context ? context->window() : nullptr;
    if (!window) {
        if (done) {
            done(false);
        }
        return nullptr;
    }
    return new ConfirmOverlay(*window, *context, std::move(options), std::move(done));
}

} // namespace tarlex::ui
