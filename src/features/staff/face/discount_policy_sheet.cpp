/*
 * Shows a member's discount rule as one line of text and edits it in a sheet. Percentages travel
 * as whole basis points, hundredths of a percent, so 1250 is 12.5 %. While the sheet is open the
 * controller holds the limits as typed text: the fields write each change into it and are built
 * anew from it when the right is switched, and saving parses that text back into a rule. A save
 * runs from the body through its store function to the staff actions, and the answer returns by
 * callback. That answer may find the sheet gone, so the callbacks hold guarded pointers.
 */
#include "features/staff/face/discount_policy_sheet.h"

#include "core/format/number.h"
#include "core/state/provider_container.h"
#include "features/staff/face/pin_sheets.h"
#include "features/staff/flow/staff_actions.h"
#include "ui/body_swap.h"
#include "ui/catalogue.h"
#include "ui/controls/adaptive_sheet.h"
#include "ui/controls/app_button.h"
#include "ui/controls/text_field.h"
#include "ui/fonts.h"
#include "ui/forms/field_validation.h"
#include "ui/forms/unsaved_input.h"
#include "ui/staff/staff_widgets.h"
#include "ui/styled_label.h"
#include "ui/theme_scope.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPalette>
#include <QPointer>
#include <QRegularExpression>
#include <QRegularExpressionValidator>
#include <QResizeEvent>
#include <QVBoxLayout>

#include <algorithm>

namespace tarlex::staff {

namespace {

constexpr char32_t kDiscountLineIcon = 0xE479; // badge-percent
constexpr char32_t kDiscountNoteIcon = 0xE0F9; // info
constexpr char32_t kDiscountEditIcon = 0xE1F9; // pencil

// Stands in when the right is on but the typed limits do not parse: allowed, up to 1000 basis
// points (10 %), three times a day.
const DiscountPolicy kDiscountFallbackRule { true, 1000, 3 };

// A word-wrapped label asks for a quarter of eighty characters, so a row that has the room
// still breaks a short rule in two. This one asks for its text on one line and wraps only
// in the width the row really gives it.
class RuleLineLabel final : public QLabel {
public:
    RuleLineLabel(const QString& text, const ui::TarlexTextStyle& style, QWidget* parent)
        : QLabel(text, parent)
    {
        // Plain text keeps Qt from guessing at markup, so the rule is measured and drawn as the
        // same characters.
        setTextFormat(Qt::PlainText);
        setFont(style.font());
        QPalette colours = palette();
        colours.setColor(QPalette::WindowText, style.color);
        setPalette(colours);
        setWordWrap(true);
    }

    QSize sizeHint() const override
    {
        const QMargins margins = contentsMargins();
        const QFontMetrics metrics = fontMetrics();
        // The wrap counts the room a glyph reaches past its advance, and the advance is
        // rounded: both are added so that the text the row has room for stays on one line.
        const int oneLine = metrics.horizontalAdvance(text()) + std::max(0, -metrics.minRightBearing()) + 1
            + 2 * margin() + margins.left() + margins.right();
        // With an advance of 120, a right bearing of -1 and no margins the width is 120 + 1 + 1 =
        // 122. The height is asked for at that same width, so the two halves of the hint agree.
        return { oneLine, heightForWidth(oneLine) };
    }
};

} // namespace

// Gives the text the percent field starts with, always with a point and no trailing zeros, in a
// form parsePercent reads back: 1000 gives "10", 1250 gives "12.5", 1205 gives "12.05".
QString percentTextOfBp(int64_t basisPoints)
{
    const bool negative = basisPoints < 0;
    const int64_t magnitude = negative ? -basisPoints : basisPoints;
    QString text = QString::number(magnitude / 100);
    if (const int64_t rest = magnitude % 100; rest != 0) {
        // Padded to two digits before the zeros are cut, because a rest of 5 means five
        // hundredths: it has to become "05", not "5", which would read as a half.
        QString fraction = QStringLiteral("%1").arg(rest, 2, 10, QLatin1Char('0'));
        while (fraction.endsWith(QLatin1Char('0'))) {
            fraction.chop(1);
        }
        text += QLatin1Char('.') + fraction;
    }
    return negative ? QLatin1Char('-') + text : text;
}

// The form for reading, not for the input field: the number follows the locale and the sign is set
// apart for locale names that start with "de". percentTextOfBp is the counterpart for editing.
QString formatPercentBp(int64_t basisPoints, const QString& localeName)
{
    const QString number = formatDecimal(static_cast<double>(basisPoints) / 100.0, localeName,
        DecimalFormat { .grouping = false, .maxFractionDigits = 2 });
    return number + (localeName.startsWith(QLatin1String("de")) ? QStringLiteral(" %") : QStringLiteral("%"));
}

QString discountRuleText(const AppLocalizations& texts, const MemberRow& member, const QString& localeName)
{
    const DiscountPolicy rule = effectiveDiscountPolicy(member.roleKey, member.discountPolicy);
    QString text;
    // An absent daily count means no daily limit, while a count of zero leaves no discount to
    // give. Comparing with an optional holding 0 keeps the two apart, and testing it first lets
    // zero win even over a limit of 100 %.
    if (!rule.allowed || rule.maxPerDay == std::optional<int64_t>(0)) {
        // Reached only for at least 100 % (10000) with no daily count. A rule of 100 % three times
        // a day goes to the branch below, so that its count is shown.
        text = texts.staffDiscountNone();
    } else if (rule.maxPercentBp >= 10000 && !rule.maxPerDay) {
        text = texts.staffDiscountUnlimited();
    } else {
        text = texts.staffDiscountUpTo(formatPercentBp(rule.maxPercentBp, localeName));
        if (rule.maxPerDay) {
            text += QStringLiteral(" · ") + texts.staffDiscountPerDay(static_cast<int>(*rule.maxPerDay));
        }
    }
    // A member without a rule of their own is shown the one resolved for the role, and the suffix
    // marks it as the default.
    if (!member.discountPolicy) {
        text += QStringLiteral(" (") + texts.staffDiscountDefault() + QLatin1Char(')');
    }
    return text;
}

// An absent daily count becomes an empty text, which parsePerDay reads back as no limit, so
// opening and saving without a change keeps that meaning.
DiscountPolicyController::DiscountPolicyController(const DiscountPolicy& start)
    : m_allowed(start.allowed)
    , m_percent(percentTextOfBp(start.maxPercentBp))
    , m_perDay(start.maxPerDay ? QString::number(*start.maxPerDay) : QString())
{
}

// Turns typed text into basis points, or nothing when it is not a percentage from 0 to 100. Comma
// and point both serve as the decimal sign and a percent sign is dropped, so " 12,5 % " becomes
// "12.5" and then 1250.
std::optional<int64_t> DiscountPolicyController::parsePercent(const QString& text)
{
    QString clean = text.trimmed();
    clean.replace(QLatin1Char(','), QLatin1Char('.'));
    clean.remove(QLatin1Char('%'));
    // Trimmed a second time because removing the percent sign can leave the space that stood
    // before it.
    clean = clean.trimmed();
    static const QRegularExpression shape(
        QRegularExpression::anchoredPattern(QStringLiteral("([0-9]{1,3})(?:\\.([0-9]{1,2}))?")));
    const QRegularExpressionMatch match = shape.match(clean);
    if (!match.hasMatch()) {
        return std::nullopt;
    }
    int64_t basisPoints = match.captured(1).toLongLong() * 100;
    if (const QString fraction = match.captured(2); !fraction.isEmpty()) {
        // A single fraction digit counts tenths, so it is worth ten basis points each: "7.5" gives
        // 700 + 50 = 750, while "7.05" gives 700 + 5 = 705.
        basisPoints += fraction.size() == 1 ? fraction.toLongLong() * 10 : fraction.toLongLong();
    }
    // The pattern lets through three whole digits, so the upper bound is checked here: "100" gives
    // 10000 and passes, "100.01" gives 10001 and is refused.
    if (basisPoints > 10000) {
        return std::nullopt;
    }
    return basisPoints;
}

// Validity and count are separate answers, because an empty text is a valid entry that carries no
// count. "0" is valid too and gives a count of zero, which is not the same as no limit.
PerDayInput DiscountPolicyController::parsePerDay(const QString& text)
{
    const QString clean = text.trimmed();
    if (clean.isEmpty()) {
        return { true, std::nullopt };
    }
    // The whole text must be one to three digits, which rules out signs and keeps the number at
    // 999 or below, far from any overflow in the conversion.
    static const QRegularExpression digits(QRegularExpression::anchoredPattern(QStringLiteral("[0-9]{1,3}")));
    if (!digits.match(clean).hasMatch()) {
        return { false, std::nullopt };
    }
    return { true, clean.toLongLong() };
}

// Both texts must parse; one unreadable limit gives no rule at all rather than a half-filled one.
// The caller supplies the allowed flag, so the limits can be read while the right is off.
std::optional<DiscountPolicy> DiscountPolicyController::typedRule(bool allowed) const
{
    const std::optional<int64_t> percent = parsePercent(m_percent);
    const PerDayInput perDay = parsePerDay(m_perDay);
    if (!percent || !perDay.valid) {
        return std::nullopt;
    }
    return DiscountPolicy { allowed, *percent, perDay.count };
}

// Always yields a rule, whatever the texts hold. With the right off, the limits pass through the
// same prefill that setAllowed uses and are kept in the rule with the flag cleared, so hidden,
// unreadable text cannot block switching the right off.
DiscountPolicy DiscountPolicyController::value() const
{
    if (m_allowed) {
        return typedRule(true).value_or(kDiscountFallbackRule);
    }
    return discountPrefillOnEnable(typedRule(false)).copyWith(false);
}

void DiscountPolicyController::setAllowed(bool allowed)
{
    // Only the step from off to on rewrites the texts. Setting it on again leaves what the user is
    // typing alone, and switching off keeps the texts for a later return.
    if (allowed && !m_allowed) {
        const DiscountPolicy prefill = discountPrefillOnEnable(typedRule(false));
        m_percent = percentTextOfBp(prefill.maxPercentBp);
        m_perDay = prefill.maxPerDay ? QString::number(*prefill.maxPerDay) : QString();
    }
    m_allowed = allowed;
}

// Keeps a reference to the controller, which must therefore outlive this widget. The switch, the
// limits box, the note and both filters have to exist before the closing refresh, which uses them
// all.
DiscountPolicyFields::DiscountPolicyFields(
    DiscountPolicyController& controller, std::function<void()> onSubmit, QWidget* parent)
    : QWidget(parent)
    , m_controller(controller)
    , m_onSubmit(std::move(onSubmit))
{
    const AppLocalizations texts = ui::catalogueOf(parent ? static_cast<QObject*>(parent) : this);
    const ui::TarlexTheme& theme = ui::themeOf(parent ? parent : this);
    // The filters belong to this widget, not to the fields, because refresh replaces the fields
    // and hands the same filters to the new ones. They only limit characters and length, so that a
    // half-typed "12," stays possible; the parsers judge the finished text.
    m_percentFilter = new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9.,]{0,6}")), this);
    m_perDayFilter = new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]{0,3}")), this);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto* row = new ToggleRow(texts.staffDiscountAllowed(), this);
    row->setObjectName(QStringLiteral("discount-allowed-row"));
    m_switch = row->toggle();
    m_switch->setObjectName(QStringLiteral("discount-allowed"));
    connect(row, &QAbstractButton::clicked, this, [this] { toggle(); });
    // The row and its switch are both clickable and lead to the same step. The controller decides
    // the new state and refresh copies it to the switch, so whatever the click did to the switch
    // itself does not count.
    connect(m_switch, &QAbstractButton::clicked, this, [this] { toggle(); });
    column->addWidget(row);

    m_limits = new QWidget(this);
    auto* limits = new QVBoxLayout(m_limits);
    limits->setContentsMargins(0, 16, 0, 16);
    limits->setSpacing(16);
    column->addWidget(m_limits);

    auto* note = new QWidget(this);
    auto* noteRow = new QHBoxLayout(note);
    noteRow->setContentsMargins(0, 0, 0, 0);
    noteRow->setSpacing(8);
    QLabel* icon = ui::plainTextLabel(
        ui::iconText(kDiscountNoteIcon), theme.text().bodySmall.withColor(theme.palette().mutedForeground), note);
    icon->setFont(ui::iconFont(14));
    noteRow->addWidget(icon, 0, Qt::AlignTop);
    m_note = ui::plainTextLabel(QString(), theme.text().bodySmall.withColor(theme.palette().mutedForeground), note);
    m_note->setObjectName(QStringLiteral("discount-note"));
    m_note->setWordWrap(true);
    noteRow->addWidget(m_note, 1);
    column->addWidget(note);
    refresh();
}

void DiscountPolicyFields::toggle()
{
    // The controller changes first, because switching on may rewrite the texts and the new fields
    // take them as their initial values.
    m_controller.setAllowed(!m_controller.allowed());
    refresh();
}

// Brings the widgets in line with the controller. Existing fields are dropped and new ones made,
// yet typed text survives, since each change has already been stored in the controller.
void DiscountPolicyFields::refresh()
{
    const AppLocalizations texts = ui::catalogueOf(this);
    // Setting the check state in code does not emit clicked, so this does not come back to toggle.
    m_switch->setChecked(m_controller.allowed());
    m_switch->update();
    // The limit fields exist only while the right is on, so that a form validation never
    // stops at a field the user cannot see.
    for (ui::KTextField** field : { &m_percentField, &m_perDayField }) {
        if (*field) {
            // Out of the form at once, so that a validation of the form never reaches it.
            (*field)->setParent(nullptr);
            ui::retireWidget(*field, ui::Retire::nameless);
            *field = nullptr;
        }
    }
    m_limits->setVisible(m_controller.allowed());
    if (m_controller.allowed()) {
        const ui::TarlexTheme& theme = ui::themeOf(this);
        QLabel* percentSign = ui::plainTextLabel(
            QStringLiteral("%"), theme.text().bodyMedium.withColor(theme.palette().mutedForeground), nullptr);
        percentSign->setAccessibleName(QString());
        percentSign->setContentsMargins(0, 0, 12, 0);
        m_percentField
            = new ui::KTextField({ .label = texts.staffDiscountMaxPercent(),
                                     .initialValue = m_controller.percentText(),
                                     .helperText = texts.staffDiscountMaxPercentHelp(),
                                     .validator = [texts](const QString& text) -> std::optional<QString> {
                                         // The same parser that later builds the rule judges the
                                         // input, so a text accepted here is one that typedRule
                                         // can read.
                                         if (DiscountPolicyController::parsePercent(text)) {
                                             return std::nullopt;
                                         }
                                         return texts.staffDiscountPercentInvalid();
                                     },
                                     .onChanged = [this](const QString& text) { m_controller.setPercentText(text); },
                                     .textInputAction = ui::TextInputAction::next,
                                     .keyboardType = ui::KeyboardType::decimal,
                                     .inputFilter = m_percentFilter,
                                     .ltr = true,
                                     .maxLength = 6,
                                     .suffix = percentSign },
                m_limits);
        m_percentField->setObjectName(QStringLiteral("discount-percent"));
        m_limits->layout()->addWidget(m_percentField);
        // After a toggle on screen the parent is already visible; showing the field here makes it
        // appear at once rather than on a later turn of the event loop.
        m_percentField->show();
        m_perDayField
            = new ui::KTextField({ .label = texts.staffDiscountMaxPerDay(),
                                     .initialValue = m_controller.perDayText(),
                                     .helperText = texts.staffDiscountMaxPerDayHelp(),
                                     .validator = [texts](const QString& text) -> std::optional<QString> {
                                         if (DiscountPolicyController::parsePerDay(text).valid) {
                                             return std::nullopt;
                                         }
                                         return texts.staffDiscountPerDayInvalid();
                                     },
                                     .onChanged = [this](const QString& text) { m_controller.setPerDayText(text); },
                                     .onSubmitted =
                                         [this](const QString&) {
                                             // Enter in the last field acts like the save button.
                                             // The callback may be empty, in which case nothing
                                             // happens.
                                             if (m_onSubmit) {
                                                 m_onSubmit();
                                             }
                                         },
                                     .textInputAction = ui::TextInputAction::done,
                                     .keyboardType = ui::KeyboardType::number,
                                     .inputFilter = m_perDayFilter,
                                     .optional = true,
                                     .ltr = true,
                                     .maxLength = 3 },
                m_limits);
        m_perDayField->setObjectName(QStringLiteral("discount-per-day"));
        m_limits->layout()->addWidget(m_perDayField);
        m_perDayField->show();
    }
    m_note->setText(m_controller.allowed() ? texts.staffDiscountApprovalNote() : texts.staffDiscountAllowedOff());
}

// Whether a tap handler was given decides the whole form of the line: with one it is a button with
// a pencil and a minimum height of 44, without one it is plain text in the same style.
DiscountPolicyLine::DiscountPolicyLine(const MemberRow& member, std::function<void()> onTap, QWidget* parent)
    : QAbstractButton(parent)
    , m_tappable(static_cast<bool>(onTap))
{
    const AppLocalizations texts = ui::catalogueOf(parent ? static_cast<QObject*>(parent) : this);
    const ui::TarlexTheme& theme = ui::themeOf(parent ? parent : this);
    const QColor muted = theme.palette().mutedForeground;
    m_text = discountRuleText(texts, member, texts.localeName());
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    QLabel* icon = ui::plainTextLabel(ui::iconText(kDiscountLineIcon), theme.text().bodySmall.withColor(muted), this);
    icon->setFont(ui::iconFont(16));
    // Lets clicks on the icon reach the button underneath; the label and the pencil are set the
    // same way.
    icon->setAttribute(Qt::WA_TransparentForMouseEvents);
    row->addWidget(icon);
    row->addSpacing(4);
    m_label = new RuleLineLabel(m_text, theme.text().bodySmall.withColor(muted), this);
    m_label->setObjectName(QStringLiteral("discount-line-text"));
    // Caps the rule at two lines; resizeEvent uses this same cap when it works out the height.
    m_label->setMaximumHeight(m_label->fontMetrics().lineSpacing() * 2);
    m_label->setAttribute(Qt::WA_TransparentForMouseEvents);
    // On a tappable line the label keeps to its own width and the stretch at the end takes the
    // spare room, so the pencil stands right after the text. Without a pencil the label takes the
    // full width.
    row->addWidget(m_label, m_tappable ? 0 : 1);
    if (m_tappable) {
        row->addSpacing(8);
        QLabel* edit
            = ui::plainTextLabel(ui::iconText(kDiscountEditIcon), theme.text().bodySmall.withColor(muted), this);
        edit->setFont(ui::iconFont(14));
        edit->setAttribute(Qt::WA_TransparentForMouseEvents);
        row->addWidget(edit);
        row->addStretch(1);
        setMinimumHeight(44);
        setCursor(Qt::PointingHandCursor);
        setAccessibleName(texts.staffDiscountEditFor(member.name));
        connect(this, &QAbstractButton::clicked, this, std::move(onTap));
    } else {
        // Shown, not offered: it takes neither clicks nor the focus.
        setFocusPolicy(Qt::NoFocus);
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }
}

// Raises the layout's hint to the 44 of the tap target, so that a parent going by the hint alone
// also leaves enough room.
QSize DiscountPolicyLine::sizeHint() const
{
    QSize hint = layout()->sizeHint();
    if (m_tappable) {
        hint.setHeight(std::max(hint.height(), 44));
    }
    return hint;
}

void DiscountPolicyLine::resizeEvent(QResizeEvent* event)
{
    QAbstractButton::resizeEvent(event);
    // The pages above a member row size it by its one-line hint; where the row is too
    // narrow for the rule the label wraps, and the row asks for the height of the lines
    // it now has, so that a second pass shows them all.
    const int base = m_tappable ? 44 : 0;
    const int wrapped = std::min(m_label->heightForWidth(m_label->width()), m_label->maximumHeight());
    // Two wrapped lines of 16 need 32: a plain line then asks for 32, a tappable one stays at its
    // base of 44.
    const int needed = std::max(base, wrapped);
    // Changing the minimum can bring another resize. At an unchanged width that pass finds the
    // same height and stops here, so the exchange ends.
    if (needed != minimumHeight()) {
        setMinimumHeight(needed);
        // The new height may arrive inside this resize, before the row's own layout has
        // placed the label for the old one: lay it out again on the next turn.
        layout()->invalidate();
    }
}

// Draws just the rounded tint under the mouse or focus; the text and icons are child labels that
// paint themselves. A line that cannot be tapped gets no tint.
void DiscountPolicyLine::paintEvent(QPaintEvent*)
{
    if (!m_tappable || !(underMouse() || hasFocus())) {
        return;
    }
    const ui::TarlexPalette& p = ui::paletteOf(this);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    shape.addRoundedRect(QRectF(rect()), 6, 6);
    painter.fillPath(shape, p.tint(p.foreground, 0.05));
}

// Starts from the rule in force, so a member without their own rule opens with the limits that
// apply to the role.
DiscountPolicyBody::DiscountPolicyBody(const MemberRow& member, Save save, std::function<void()> saved, QWidget* parent)
    : QWidget(parent)
    , m_controller(effectiveDiscountPolicy(member.roleKey, member.discountPolicy))
    , m_store(std::move(save))
    , m_saved(std::move(saved))
{
    setObjectName(QStringLiteral("discount-sheet-body"));
    const AppLocalizations texts = ui::catalogueOf(parent ? static_cast<QObject*>(parent) : this);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    m_fields = new DiscountPolicyFields(
        m_controller, [this] { runSave(); }, this);
    column->addWidget(m_fields);
    column->addSpacing(20);
    m_save
        = new ui::AppButton({ .label = texts.commonSave(), .onPressed = [this] { runSave(); }, .expand = true }, this);
    m_save->setObjectName(QStringLiteral("discount-save"));
    column->addWidget(m_save);
    const auto values = [this] {
        return QStringList { m_controller.allowed() ? QStringLiteral("allowed") : QString(), m_controller.percentText(),
            m_controller.perDayText() };
    };
    // The state at opening is captured once and compared with the current one on each call. The
    // raw texts are compared, not the parsed rule, so "10" changed to "10.0" counts as unsaved
    // although both mean 1000.
    ui::declareUnsavedInput(
        *this, ui::unsaved_input::discountRule, [values, opened = values()] { return values() != opened; });
}

// The fields hold a reference to the controller, so they go first.
DiscountPolicyBody::~DiscountPolicyBody()
{
    // Without this the base class would delete the child only after the members, the controller
    // among them, had been destroyed. Deleting it here also takes it off the child list, so it is
    // not deleted twice.
    delete m_fields;
}

// Reached from the button and from Enter in the daily field; the busy flag turns away a second
// call while the first has no answer yet.
void DiscountPolicyBody::runSave()
{
    if (m_busy) {
        return;
    }
    // With the right off there are no limit fields to check, and the controller still yields a
    // rule to store.
    if (m_controller.allowed() && !ui::validateForm(*m_fields)) {
        return;
    }
    // Set before the store is called, because an answer that arrives within that call clears the
    // flag; setting it afterwards would leave the body busy for good.
    m_busy = true;
    m_save->setBusy(true);
    QPointer<DiscountPolicyBody> body(this);
    m_store(m_controller.value(), [body](bool stored) {
        if (!body) {
            return;
        }
        // Cleared also after a refusal or a failure, so that the owner can try again.
        body->m_busy = false;
        body->m_save->setBusy(false);
        if (stored && body->m_saved) {
            // Comes last, since this callback may close the sheet and the body with it; nothing
            // here touches the body afterwards.
            body->m_saved();
        }
    });
}

// Reports true through done only when the sheet closes after a stored rule; closing it without a
// value reports false. The member is copied into the callbacks, but the container is held by
// reference and must outlive the sheet.
void showDiscountPolicySheet(
    QWidget* context, state::ProviderContainer& container, const MemberRow& member, std::function<void(bool)> done)
{
    const AppLocalizations texts = ui::catalogueOf(context);
    ui::AdaptiveSheetOptions options;
    options.title = texts.staffDiscountTitle(member.name);
    options.maxWidth = 440;
    options.builder = [&container, member](QWidget& parent, ui::AdaptiveSheet& sheet) -> QWidget* {
        QPointer<ui::AdaptiveSheet> shown(&sheet);
        auto save = [&container, member, shown](const DiscountPolicy& rule, std::function<void(bool)> answer) {
            const std::shared_ptr<StaffActions> actions = container.read(staffActionsProvider);
            actions->setDiscountPolicy(member, rule, [shown, answer](const StaffResult& result) {
                // The notice needs the sheet to still be there, while the answer below is passed
                // on either way, so that a waiting body can leave its busy state.
                if (!result.ok() && shown) {
                    showStaffOutcomeNotice(shown, result);
                }
                answer(result.ok());
            });
        };
        return new DiscountPolicyBody(
            member, std::move(save),
            [shown] {
                if (shown) {
                    // The value true is what the close callback below turns into a success for
                    // done.
                    shown->close(QVariant(true));
                }
            },
            &parent);
    };
    ui::AdaptiveSheet* sheet
        = ui::showAdaptiveSheet(context, std::move(options), [done](std::optional<QVariant> value) {
              if (done) {
                  done(value.has_value() && value->toBool());
              }
          });
    // With no sheet there is none to close, so the caller gets its negative answer here.
    if (!sheet && done) {
        done(false);
    }
}

} // namespace tarlex::staff
