#include "features/settings/view/currency/rate_sheet.h"

#include "app_state/session/app_session.h"
#include "core/money/input.h"
#include "core/state/provider_container.h"
#include "features/settings/flow/currency/currency_flow.h"
#include "features/settings/state/currency/rate_logic.h"
#include "features/settings/view/store/store_settings_frame.h"
#include "ui/catalogue.h"
#include "ui/controls/adaptive_sheet.h"
#include "ui/controls/app_button.h"
#include "ui/controls/num_pad.h"
#include "ui/controls/sheet_submit.h"
#include "ui/forms/unsaved_input.h"
#include "ui/styled_label.h"
#include "ui/tarlex_theme.h"
#include "ui/theme_scope.h"

#include <QAccessible>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QVBoxLayout>

#include <exception>

namespace tarlex::store_settings {

namespace {

constexpr int kRateMessageHeight = 40;

} // namespace

RateSheetBody::RateSheetBody(state::ProviderContainer& container, ui::AdaptiveSheet* sheet,
    std::optional<ExchangeRateRow> current, QString quoteCode, QString baseCode, QWidget* parent)
    : QWidget(parent)
    , m_container(container)
    , m_sheet(sheet)
    , m_current(std::move(current))
    , m_quote(std::move(quoteCode))
    , m_base(std::move(baseCode))
    , m_text(m_current ? rateToInput(m_current->rateMicros) : QString())
    , m_fresh(m_current.has_value())
{
    setObjectName(QStringLiteral("rate-sheet"));
    setFocusPolicy(Qt::StrongFocus);
    const AppLocalizations l = ui::catalogueOf(this);
    const ui::TarlexTheme& theme = ui::themeOf(this);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);

    QLabel* question = ui::plainTextLabel(l.settingsRateQuestion(m_quote, m_base),
        theme.text().bodyMedium.withColor(theme.palette().mutedForeground), this);
    question->setObjectName(QStringLiteral("rate-question"));
    question->setWordWrap(true);
    column->addWidget(question);

    // The panel reads left to right in every language: "1 USD =" then the amount.
    auto* panel = new QWidget(this);
    panel->setObjectName(QStringLiteral("rate-panel"));
    panel->setLayoutDirection(Qt::LeftToRight);
    panel->setAutoFillBackground(true);
    QPalette colours = panel->palette();
    colours.setColor(QPalette::Window, theme.palette().muted);
    panel->setPalette(colours);
    auto* row = new QHBoxLayout(panel);
    row->setContentsMargins(16, 12, 16, 12);
    row->addWidget(ui::plainTextLabel(QStringLiteral("1 ") + m_base + QStringLiteral(" ="),
        theme.text().titleMedium.withColor(theme.palette().mutedForeground), panel));
    m_amount = ui::plainTextLabel(QString(), theme.text().headlineMedium.withWeight(QFont::Bold), panel);
    m_amount->setObjectName(QStringLiteral("rate-amount"));
    m_amount->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    row->addWidget(m_amount, 1);
    column->addWidget(panel);

    m_message = ui::plainTextLabel(QString(), theme.text().bodySmall, this);
    m_message->setObjectName(QStringLiteral("rate-message"));
    m_message->setWordWrap(true);
    m_message->setMinimumHeight(kRateMessageHeight);
    column->addWidget(m_message);

    m_pad = new ui::NumPad({ .onKey = [this](const QString& key) { input(key); },
                               .onBackspace = [this] { backspace(); },
                               .onClear = [this] { clear(); },
                               .extraKey = ui::NumPadExtraKey::decimal },
        this);
    column->addWidget(m_pad);

    m_saveButton = new ui::AppButton(
        { .label = l.commonSave(), .onPressed = [this] { save(); }, .size = ui::AppButtonSize::pos, .expand = true },
        this);
    m_saveButton->setObjectName(QStringLiteral("rate-save"));
    column->addWidget(m_saveButton);
    refresh();
    ui::declareUnsavedInput(
        *this, ui::unsaved_input::exchangeRate, [this, opened = m_text] { return m_text != opened; });
}

bool RateSheetBody::jump() const
{
    const std::optional<int64_t> typed = parseRateMicros(m_text);
    if (!typed || m_fresh)
        return false;
    return isRateJump(m_current ? std::optional<int64_t>(m_current->rateMicros) : std::nullopt, *typed);
}

QString RateSheetBody::message() const
{
    if (m_error)
        return *m_error;
    if (jump())
        return ui::catalogueOf(this).settingsRateJump(
            formatRate(m_current->rateMicros, ui::catalogueOf(this).localeName()));
    return {};
}

void RateSheetBody::input(const QString& key)
{
    const QString base = m_fresh ? QString() : m_text;
    const std::optional<QString> next = appendRateKey(base, key);
    if (!next)
        return;
    m_text = *next;
    m_fresh = false;
    m_error.reset();
    refresh();
}

void RateSheetBody::backspace()
{
    if (m_fresh)
        m_text.clear();
    else if (!m_text.isEmpty())
        m_text.chop(1);
    m_fresh = false;
    m_error.reset();
    refresh();
}

void RateSheetBody::clear()
{
    m_text.clear();
    m_fresh = false;
    m_error.reset();
    refresh();
}

void RateSheetBody::save()
{
    if (m_saving)
        return;
    const AppLocalizations l = ui::catalogueOf(this);
    const std::optional<int64_t> typed = parseRateMicros(m_text);
    if (!typed) {
        m_error = l.onboardingRateInvalid();
        refresh();
        return;
    }
    m_saving = true;
    refresh();
    QPointer<RateSheetBody> self(this);
    try {
        CurrencyFlow(settingsPorts(m_container)).setRate(m_base, m_quote, *typed);
        if (self && m_sheet)
            m_sheet->close(QVariant(true));
    } catch (const std::exception& error) {
        qWarning("rate sheet: %s", error.what());
        if (!self)
            return;
        m_saving = false;
        m_error = l.commonErrorGeneric();
        refresh();
    }
}

void RateSheetBody::refresh()
{
    const ui::TarlexTheme& theme = ui::themeOf(this);
    const QString shown = (m_text.isEmpty() ? QStringLiteral("0") : m_text) + QLatin1Char(' ') + m_quote;
    m_amount->setText(shown);
    QPalette amountColours = m_amount->palette();
    amountColours.setColor(
        QPalette::WindowText, m_fresh ? theme.palette().mutedForeground : theme.palette().foreground);
    m_amount->setPalette(amountColours);
    const QString text = message();
    if (m_message->text() != text) {
        m_message->setText(text);
        QPalette colours = m_message->palette();
        colours.setColor(QPalette::WindowText, m_error ? theme.palette().danger : theme.palette().warning);
        m_message->setPalette(colours);
        if (!text.isEmpty()) {
            QAccessibleEvent event(m_message, QAccessible::NameChanged);
            QAccessible::updateAccessibility(&event);
        }
    }
    m_pad->setEnabledPad(!m_saving);
    m_saveButton->setBusy(m_saving);
    m_saveButton->setOnPressed(
        parseRateMicros(m_text) ? std::function<void()>([this] { save(); }) : std::function<void()>());
}

void RateSheetBody::keyPressEvent(QKeyEvent* event)
{
    // An Arabic or Persian keyboard's digits count as the digits they are.
    const QString typed = normalizeDigits(event->text());
    if (typed.size() == 1 && typed.front().unicode() >= u'0' && typed.front().unicode() <= u'9') {
        input(typed);
        return;
    }
    if (typed == u"." || typed == u",") {
        input(QStringLiteral("."));
        return;
    }
    switch (event->key()) {
    case Qt::Key_Backspace:
        backspace();
        return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        save();
        return;
    default:
        QWidget::keyPressEvent(event);
    }
}

void RateSheetBody::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    setFocus(Qt::OtherFocusReason);
}

void showRateSheet(const QWidget* context, const std::optional<ExchangeRateRow>& current, const QString& quoteCode,
    const QString& baseCode, std::function<void(bool saved)> done)
{
    const AppLocalizations l = ui::catalogueOf(context);
    ui::AdaptiveSheetOptions options;
    options.title = l.settingsRateNew() + QStringLiteral(" · ") + baseCode;
    options.maxWidth = 440;
    options.builder = ui::withProviders(context,
        [current, quoteCode, baseCode](state::ProviderContainer& container, QWidget& parent, ui::AdaptiveSheet& sheet)
            -> QWidget* { return new RateSheetBody(container, &sheet, current, quoteCode, baseCode, &parent); });
    ui::showAdaptiveSheet(context, std::move(options), [done = std::move(done)](std::optional<QVariant> value) {
        if (done)
            done(value && value->toBool());
    });
}

} // namespace tarlex::store_settings
