/*
 * Asks for the answer to a small random sum and tells its owner whether the answer is right. Each
 * edit by the user goes through edited, which strips what is not a digit, compares the rest with
 * the task and, when the result flips, starts the check mark's motion and calls onChanged. Enter
 * in the field calls onSubmit while the answer is right. The control holds back no action itself;
 * that is left to the owner's callbacks.
 */
#include "ui/controls/confirm_challenge.h"

#include "ui/catalogue.h"
#include "ui/fonts.h"
#include "ui/kit_icons.h"
#include "ui/motion.h"
#include "ui/theme_scope.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QRegularExpression>
#include <QVBoxLayout>

namespace tarlex::ui {

namespace {

// The check mark: invisible and at three quarters of its size while the answer is wrong; it
// fades in and grows to full size together as the answer turns right.
class ChallengeCheck final : public QWidget {
public:
    ChallengeCheck(QColor color, QWidget* parent)
        : QWidget(parent)
        , m_color(std::move(color))
    {
        setFixedSize(24, 24);
        m_shown = new MotionValue(*this, std::chrono::milliseconds(220));
    }

    MotionValue* shown() const { return m_shown; }

protected:
    void paintEvent(QPaintEvent*) override
    {
        const double shown = m_shown->value();
        if (shown <= 0) {
            return;
        }
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setOpacity(shown);
        // The appearance value drives opacity and size together: 0.5 gives half opacity and 0.75 +
        // 0.125 = 0.875 of full size. Translating to the middle and back makes the mark grow about
        // its centre, not its top left corner.
        const double scale = 0.75 + 0.25 * shown;
        painter.translate(width() / 2.0, height() / 2.0);
        painter.scale(scale, scale);
        painter.translate(-width() / 2.0, -height() / 2.0);
        painter.setPen(m_color);
        painter.setFont(iconFont(24));
        painter.drawText(rect(), Qt::AlignCenter, iconText(icons::check.codePoint));
    }

private:
    QColor m_color;
    MotionValue* m_shown = nullptr;
};

} // namespace

QString challengeDigits(const QString& text)
{
    static const QRegularExpression digit(QStringLiteral("[0-9\\x{0660}-\\x{0669}\\x{06F0}-\\x{06F9}]"));
    QString kept;
    // Each character is tested alone and kept as typed, without conversion to ASCII digits:
    // "1a234" gives "123".
    for (const QChar c : text) {
        if (kept.size() < 3 && digit.match(QString(c)).hasMatch()) {
            kept += c;
        }
    }
    return kept;
}

// The task is drawn from m_options.source, so m_options must stay declared before m_task: members
// are initialised in the order of their declaration.
ConfirmChallenge::ConfirmChallenge(ConfirmChallengeOptions options, QWidget* parent)
    : QWidget(parent)
    , m_options(std::move(options))
    , m_task(confirm_challenge::randomChallenge(m_options.source))
{
    setObjectName(QStringLiteral("confirm-challenge"));
    const TarlexTheme& theme = themeOf(parent);
    const TarlexPalette& p = theme.palette();
    const AppLocalizations texts = catalogueOf(parent);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(12, 12, 12, 12);
    column->setSpacing(0);
    auto* prompt = new QLabel(texts.confirmChallengePrompt(), this);
    prompt->setTextFormat(Qt::PlainText);
    prompt->setWordWrap(true);
    prompt->setFont(theme.text().bodyMedium.withWeight(600).font());
    column->addWidget(prompt);
    column->addSpacing(8);

    auto* rowHolder = new QWidget(this);
    // The row keeps its order in right-to-left languages too, so the sum stands before the field
    // and the check mark after it.
    rowHolder->setLayoutDirection(Qt::LeftToRight);
    auto* row = new QHBoxLayout(rowHolder);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    const QString first = QString::number(m_task.first);
    const QString second = QString::number(m_task.second);
    auto* task = new QLabel(first + QStringLiteral(" + ") + second + QStringLiteral(" ="), rowHolder);
    task->setObjectName(QStringLiteral("confirm-challenge-task"));
    task->setTextFormat(Qt::PlainText);
    task->setFont(tarlexNumericStyle(theme.text().headlineSmall).withWeight(700).font());
    row->addWidget(task);
    row->addSpacing(12);
    m_input = new QLineEdit(rowHolder);
    m_input->setObjectName(QStringLiteral("confirm-challenge-input"));
    m_input->setFixedWidth(88);
    m_input->setMinimumHeight(48);
    m_input->setAlignment(Qt::AlignCenter);
    m_input->setFont(tarlexNumericStyle(theme.text().titleLarge).font());
    // The hints just suggest a keyboard; the digits are enforced in edited.
    m_input->setInputMethodHints(Qt::ImhDigitsOnly | Qt::ImhNoPredictiveText | Qt::ImhNoAutoUppercase);
    m_input->setAccessibleName(texts.confirmChallengeField(first, second));
    m_input->setEnabled(m_options.enabled);
    m_input->setStyleSheet(QStringLiteral("QLineEdit { background: %1; color: %2; border: 1px solid %3;"
                                          " border-radius: 6px; } QLineEdit:focus { border: 2px solid %4; }")
                               .arg(theme.components().fieldFill().name(QColor::HexArgb), p.foreground.name(),
                                   p.input.name(QColor::HexArgb), p.ring.name(QColor::HexArgb)));
    row->addWidget(m_input);
    row->addSpacing(12);
    auto* check = new ChallengeCheck(p.successForeground, rowHolder);
    check->setObjectName(QStringLiteral("confirm-challenge-ok"));
    m_check = check;
    m_shown = check->shown();
    row->addWidget(m_check);
    row->addStretch(1);
    column->addWidget(rowHolder);

    // textEdited fires for the user's edits and not for setText, so the rewriting in edited does
    // not call it again; a text set by code is likewise not compared.
    connect(m_input, &QLineEdit::textEdited, this, &ConfirmChallenge::edited);
    connect(m_input, &QLineEdit::returnPressed, this, [this] {
        if (m_matched && m_options.onSubmit) {
            m_options.onSubmit();
        }
    });
}

void ConfirmChallenge::setEnabledInput(bool enabled)
{
    m_options.enabled = enabled;
    m_input->setEnabled(enabled);
}

void ConfirmChallenge::edited()
{
    const QString filtered = challengeDigits(m_input->text());
    // Rewritten only if something was dropped, because setText clears the undo history and moves
    // the cursor to the end.
    if (filtered != m_input->text()) {
        m_input->setText(filtered);
        m_input->setCursorPosition(int(filtered.size()));
    }
    const bool right = confirm_challenge::challengeMatches(filtered, m_task.first, m_task.second);
    // Only a flip is passed on. For a task of 12 + 7, "1" reports nothing, "19" reports true,
    // "190" reports false, and "1900" is cut back to "190" and reports nothing.
    if (right == m_matched) {
        return;
    }
    // Set before onChanged, so that matched() already gives the new answer inside the callback.
    m_matched = right;
    m_check->setAccessibleName(right ? catalogueOf(this).confirmChallengeCorrect() : QString());
    m_shown->setTarget(right ? 1 : 0);
    if (m_options.onChanged) {
        m_options.onChanged(right);
    }
}

void ConfirmChallenge::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    shape.addRoundedRect(QRectF(rect()), 12, 12);
    painter.fillPath(shape, paletteOf(this).muted);
}

} // namespace tarlex::ui
