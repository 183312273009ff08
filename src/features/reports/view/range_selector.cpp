/*
 * Lets the user choose the range of a report and passes the choice to onChanged as a
 * ReportRequest. The constructor builds one of two layouts: a single button that opens a sheet of
 * rows, or a wrapping set of pills. Both lead to choose for a named range and to pickDates for own
 * dates. A sheet answers later through a callback, with a key or with a list of two days, and the
 * callback first checks that the selector still exists. The choice is not stored here: what is
 * marked as selected comes from the options.
 */
#include "features/reports/view/range_selector.h"

#include "l10n/gen/app_localizations.h"
#include "ui/catalogue.h"
#include "ui/controls/adaptive_sheet.h"
#include "ui/controls/app_button.h"
#include "ui/controls/choice_pill.h"
#include "ui/controls/wrap_layout.h"
#include "ui/fonts.h"
#include "ui/forms/date_field.h"
#include "ui/forms/date_segments.h"
#include "ui/forms/text_controller.h"
#include "ui/styled_label.h"
#include "ui/theme_scope.h"

#include <QAbstractButton>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QVBoxLayout>

namespace tarlex::reports {

namespace {

// These code points lie in the private use area and have a shape only in the icon font, so the
// labels below that show them also set ui::iconFont.
constexpr char32_t kCalendarIcon = 0xE063; // calendar
constexpr char32_t kChevronDownIcon = 0xE06D; // chevron-down
constexpr char32_t kCheckIcon = 0xE06C; // check

// A row of the sheet: the icon, the label (semi-bold when selected) and a check mark.
class RangeRow final : public QAbstractButton {
public:
    RangeRow(const QString& label, bool selected, std::optional<char32_t> icon, QWidget* parent)
        : QAbstractButton(parent)
    {
        const ui::TarlexTheme& theme = ui::themeOf(parent);
        // Checkable so that the button itself carries the selected state, and not just the bold
        // text and the check mark drawn by its labels.
        setCheckable(true);
        setChecked(selected);
        // The visible text sits in a child label and the button's own text stays empty, so the
        // name for screen readers has to be set by hand.
        setAccessibleName(label);
        setMinimumHeight(48);
        setCursor(Qt::PointingHandCursor);
        auto* line = new QHBoxLayout(this);
        line->setContentsMargins(12, 0, 12, 0);
        line->setSpacing(12);
        if (icon) {
            QLabel* mark = ui::plainTextLabel(
                ui::iconText(*icon), theme.text().bodyLarge.withColor(theme.palette().mutedForeground), this);
            mark->setFont(ui::iconFont(20));
            // The labels cover most of the row; letting the mouse through them makes a press on
            // the icon or the text land on the button.
            mark->setAttribute(Qt::WA_TransparentForMouseEvents);
            line->addWidget(mark);
        }
        QLabel* text = ui::plainTextLabel(
            label, selected ? theme.text().bodyLarge.withWeight(600) : theme.text().bodyLarge, this);
        text->setAttribute(Qt::WA_TransparentForMouseEvents);
        line->addWidget(text, 1);
        if (selected) {
            QLabel* check = ui::plainTextLabel(
                ui::iconText(kCheckIcon), theme.text().bodyLarge.withColor(theme.palette().primary), this);
            check->setFont(ui::iconFont(20));
            check->setObjectName(QStringLiteral("range-check"));
            check->setAttribute(Qt::WA_TransparentForMouseEvents);
            line->addWidget(check);
        }
    }
    // A click would otherwise flip the checked state of a checkable button, while the weight of
    // the text and the check mark are fixed at construction. Doing nothing here keeps them in
    // agreement; the click still sends its signal.
    void nextCheckState() override { }

protected:
    void paintEvent(QPaintEvent*) override
    {
        // The child labels draw the content, so just the background under the pointer or the focus
        // is painted, and an idle row stays transparent.
        if (!underMouse() && !hasFocus())
            return;
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath shape;
        shape.addRoundedRect(QRectF(rect()), 10, 10);
        painter.fillPath(shape, ui::paletteOf(this).muted);
    }
};

// The compact layout's outlined button: calendar icon, the range's label and a chevron.
class SelectButton final : public QAbstractButton {
public:
    // Takes two texts: the label is shown, while the spoken one also says what is being chosen,
    // since the button shows the range alone.
    SelectButton(const QString& label, const QString& spoken, QWidget* parent)
        : QAbstractButton(parent)
    {
        const ui::TarlexTheme& theme = ui::themeOf(parent);
        setAccessibleName(spoken);
        setMinimumHeight(48);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        setCursor(Qt::PointingHandCursor);
        auto* line = new QHBoxLayout(this);
        line->setContentsMargins(14, 0, 14, 0);
        line->setSpacing(10);
        QLabel* mark = ui::plainTextLabel(ui::iconText(kCalendarIcon), theme.text().bodyLarge, this);
        mark->setFont(ui::iconFont(20));
        line->addWidget(mark);
        QLabel* text = ui::plainTextLabel(label, theme.text().bodyLarge.withWeight(500), this);
        // With its width hint ignored, a long label cannot widen the button; the stretch below
        // gives it whatever space the two icons leave.
        text->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        text->setObjectName(QStringLiteral("range-button-label"));
        line->addWidget(text, 1);
        QLabel* chevron = ui::plainTextLabel(
            ui::iconText(kChevronDownIcon), theme.text().bodyLarge.withColor(theme.palette().mutedForeground), this);
        chevron->setFont(ui::iconFont(18));
        line->addWidget(chevron);
        for (QLabel* label : { mark, text, chevron })
            label->setAttribute(Qt::WA_TransparentForMouseEvents);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        const ui::TarlexPalette& p = ui::paletteOf(this);
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath shape;
        // A pen one pixel wide is centred on its path, so the half pixel inset keeps the outline
        // inside the widget and on whole pixels. At a width of 200 the sides run at 0.5 and 199.5
        // and fill the first and the last pixel column.
        shape.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 12, 12);
        if (underMouse())
            painter.fillPath(shape, p.muted);
        painter.setPen(QPen(hasFocus() ? p.primary : p.border, 1));
        painter.drawPath(shape);
    }
};

} // namespace

// The order here is the order of the pills and of the sheet's rows. The custom range is absent
// because it needs dates and is added separately by both layouts. A new key also needs its branch
// in reportRangeLabel. The list is static, so the reference stays valid after the call.
const std::vector<QString>& namedReportRanges()
{
    static const std::vector<QString> keys { QStringLiteral("today"), QStringLiteral("7d"), QStringLiteral("30d"),
        QStringLiteral("90d"), QStringLiteral("thisMonth"), QStringLiteral("lastMonth") };
    return keys;
}

QString reportRangeLabel(const AppLocalizations& texts, const QString& key)
{
    if (key == u"today")
        return texts.reportsRangeToday();
    if (key == u"7d")
        return texts.reportsRange7d();
    if (key == u"30d")
        return texts.reportsRange30d();
    if (key == u"90d")
        return texts.reportsRange90d();
    if (key == u"thisMonth")
        return texts.reportsRangeThisMonth();
    if (key == u"lastMonth")
        return texts.reportsRangeLastMonth();
    // Any key without a branch above ends here, so an unknown one is labelled as a custom range
    // and raises no error.
    return texts.reportsRangeCustom();
}

// Gives the two days in order, or none if either is not a day key or lies after today. Days are
// compared as text, which needs keys whose text order is their date order. With today the 20th, a
// range from the 10th to the 3rd comes back as the 3rd to the 10th, while one ending on the 21st
// is refused, not shortened.
std::optional<std::pair<QString, QString>> pickedRange(const QString& from, const QString& to, const QString& today)
{
    const QString first = QString::fromLatin1(kFirstPickableDay);
    QString days[2] = { from, to };
    for (QString& day : days) {
        // A late day is refused but an early one is moved, so the two ends of the allowed span are
        // treated differently. The key check stands first so that only well-formed keys are
        // compared.
        if (!isReportDayKey(day) || QString::compare(day, today) > 0)
            return std::nullopt;
        // Own dates start on the first pickable day at the earliest.
        if (QString::compare(day, first) < 0)
            day = first;
    }
    if (QString::compare(days[0], days[1]) > 0)
        std::swap(days[0], days[1]);
    return std::pair { days[0], days[1] };
}

RangeSelector::RangeSelector(Options options, QWidget* parent)
    : QWidget(parent)
    , m_options(std::move(options))
{
    setObjectName(QStringLiteral("range-selector"));
    const AppLocalizations t = ui::catalogueOf(parent);
    const QString current = m_options.range.range;
    if (m_options.compact) {
        auto* column = new QVBoxLayout(this);
        column->setContentsMargins(0, 0, 0, 0);
        const QString label = reportRangeLabel(t, current);
        auto* button = new SelectButton(label, t.reportsRangePeriod() + QStringLiteral(": ") + label, this);
        button->setObjectName(QStringLiteral("range-button"));
        QObject::connect(button, &QAbstractButton::clicked, this, [this] { openSheet(); });
        column->addWidget(button);
        // The compact layout ends here; going on would try to give the widget a second layout.
        return;
    }
    auto* wrap = new ui::WrapLayout(this, 8, 8, Qt::AlignLeading);
    for (const QString& key : namedReportRanges()) {
        auto* pill = new ui::KChoicePill({ .selected = key == current,
                                             .onTap = [this, key] { choose(key); },
                                             .label = reportRangeLabel(t, key),
                                             .exclusive = true },
            this);
        pill->setObjectName(QStringLiteral("range-") + key);
        wrap->addWidget(pill);
    }
    // Sits outside the loop because a tap has to ask for dates first, whereas the named pills
    // report their key at once.
    auto* custom = new ui::KChoicePill({ .selected = m_options.range.isCustom(),
                                           .onTap = [this] { pickDates(); },
                                           .label = t.reportsRangeCustom(),
                                           .leadingIcon = kCalendarIcon,
                                           .exclusive = true },
        this);
    custom->setObjectName(QStringLiteral("range-custom"));
    wrap->addWidget(custom);
}

void RangeSelector::choose(const QString& key)
{
    // A named range travels as its key with both days left empty; only the custom range carries
    // days.
    if (m_options.onChanged)
        m_options.onChanged(ReportRequest { key, std::nullopt, std::nullopt });
}

void RangeSelector::openSheet()
{
    const AppLocalizations t = ui::catalogueOf(this);
    const QString current = m_options.range.range;
    ui::AdaptiveSheetOptions sheet;
    sheet.title = t.reportsRangePeriod();
    // The builder holds copies of the key and the texts and not the selector, so it does not
    // depend on the selector's lifetime.
    sheet.builder = [current, t](QWidget& parent, ui::AdaptiveSheet& owner) {
        auto* body = new QWidget(&parent);
        body->setObjectName(QStringLiteral("range-sheet"));
        auto* column = new QVBoxLayout(body);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(2);
        QPointer<ui::AdaptiveSheet> sheetRef(&owner);
        const auto addRow = [&](const QString& key, const QString& label, bool selected, std::optional<char32_t> icon) {
            auto* row = new RangeRow(label, selected, icon, body);
            row->setObjectName(QStringLiteral("range-row-") + key);
            // The body is the context of the connection, so the handler goes away with the rows;
            // the guarded pointer covers a sheet that is destroyed before them.
            QObject::connect(row, &QAbstractButton::clicked, body, [sheetRef, key] {
                if (sheetRef)
                    sheetRef->close(QVariant(key));
            });
            column->addWidget(row);
        };
        for (const QString& key : namedReportRanges())
            addRow(key, reportRangeLabel(t, key), key == current, std::nullopt);
        auto* divider = new QWidget(body);
        divider->setFixedHeight(16);
        column->addWidget(divider);
        addRow(QStringLiteral("custom"), t.reportsRangeCustom(), current == u"custom", kCalendarIcon);
        return body;
    };
    // The answer arrives after this method has returned, when the selector may have been deleted,
    // so the callback holds a guarded pointer instead of this.
    QPointer<RangeSelector> alive(this);
    ui::showAdaptiveSheet(this, std::move(sheet), [alive](std::optional<QVariant> value) {
        if (!alive || !value)
            return;
        const QString key = value->toString();
        // The custom row carries no dates yet, so it leads on to a second sheet, and onChanged is
        // not called until that one is applied.
        if (key == u"custom")
            alive->pickDates();
        else
            alive->choose(key);
    });
}

void RangeSelector::pickDates()
{
    const AppLocalizations t = ui::catalogueOf(this);
    const QString today = m_options.range.today;
    const QString first = QString::fromLatin1(kFirstPickableDay);
    // The fields start on the range shown, kept inside the pickable days.
    const auto within = [&](const QString& day) {
        if (QString::compare(day, first) < 0)
            return first;
        if (QString::compare(day, today) > 0)
            return today;
        return day;
    };
    const QString fromDay = within(m_options.range.fromDay);
    const QString toDay = within(m_options.range.toDay);
    ui::AdaptiveSheetOptions sheet;
    sheet.title = t.reportsRangeCustom();
    sheet.maxWidth = 420;
    // Both controllers start without a parent. The builder hands them to the sheet, which then
    // deletes them; if no sheet is shown, the end of this method deletes them instead.
    auto* fromText = new ui::TextController(ui::date_segments::toValue(ui::date_segments::fromDayKey(fromDay, 0)));
    auto* toText = new ui::TextController(ui::date_segments::toValue(ui::date_segments::fromDayKey(toDay, 0)));
    // A field whose segments do not form a day gives an empty string, which is passed on to
    // pickedRange for its check.
    const auto dayOf = [](const ui::TextController* text) {
        return ui::date_segments::toDayKey(ui::date_segments::fromValue(text->text())).value_or(QString());
    };
    sheet.builder = [=](QWidget& parent, ui::AdaptiveSheet& owner) {
        // The texts live as long as the sheet, whichever of its forms builds the fields.
        fromText->setParent(&owner);
        toText->setParent(&owner);
        auto* body = new QWidget(&parent);
        body->setObjectName(QStringLiteral("range-dates"));
        auto* column = new QVBoxLayout(body);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(12);
        // Only a day after today gets an error text. A field that does not yet form a day passes
        // without one, so that the validator does not complain about a date still being typed.
        const auto validator = [today, t](const QString& text) -> std::optional<QString> {
            const std::optional<QString> day = ui::date_segments::toDayKey(ui::date_segments::fromValue(text));
            if (day && QString::compare(*day, today) > 0)
                return t.expensesErrorDate();
            return std::nullopt;
        };
        auto* from = new ui::KDateField(
            { .label = t.reportsRangeFrom(), .controller = fromText, .today = today, .validator = validator }, body);
        from->setObjectName(QStringLiteral("range-from"));
        auto* to = new ui::KDateField(
            { .label = t.reportsRangeTo(), .controller = toText, .today = today, .validator = validator }, body);
        to->setObjectName(QStringLiteral("range-to"));
        column->addWidget(from);
        column->addWidget(to);
        return body;
    };
    sheet.actions.push_back([=](QWidget& parent, ui::AdaptiveSheet& owner) -> QWidget* {
        QPointer<ui::AdaptiveSheet> sheetRef(&owner);
        auto* apply = new ui::AppButton(
            { .label = t.reportsRangeApply(),
                .onPressed =
                    [=] {
                        // The fields are read when the button is pressed, not when it is built. If
                        // pickedRange returns none, the sheet stays open with what was typed;
                        // otherwise it closes with the days already in order, even if they were
                        // entered the wrong way round.
                        const auto picked = pickedRange(dayOf(fromText), dayOf(toText), today);
                        if (picked && sheetRef)
                            sheetRef->close(QVariant(QStringList { picked->first, picked->second }));
                    },
                .expand = true },
            &parent);
        apply->setObjectName(QStringLiteral("range-apply"));
        return apply;
    });
    QPointer<RangeSelector> alive(this);
    const ui::AdaptiveSheet* shown
        = ui::showAdaptiveSheet(this, std::move(sheet), [alive](std::optional<QVariant> value) {
              if (!alive || !value || !alive->m_options.onChanged)
                  return;
              const QStringList days = value->toStringList();
              // The list must hold exactly the two days sent by the apply button, which guards the
              // indexing below.
              if (days.size() == 2)
                  alive->m_options.onChanged(ReportRequest { QStringLiteral("custom"), days[0], days[1] });
          });
    if (!shown) {
        // Without a window there is no sheet to own the fields' texts.
        delete fromText;
        delete toText;
    }
}

} // namespace tarlex::reports
