#pragma once

// The editor of a member's discount rule and its one-line summary: the controller that turns
// the two typed texts into a rule, the fields shared by the discount sheet and the add-member
// sheet, the sheet opened from a member's row and the line shown on every active member.

#include "core/sale/discount_policy.h"
#include "data/db/generated/store_tables.g.h"

#include <QAbstractButton>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

class QLabel;
class QValidator;

namespace tarlex {
class AppLocalizations;
}

namespace tarlex::state {
class ProviderContainer;
}

namespace tarlex::ui {
class AppButton;
class KTextField;
} // namespace tarlex::ui

namespace tarlex::staff {

// The basis points as the percent text the field starts with: the whole number for a
// multiple of 100, else at most two decimals without trailing zeros (1250 gives "12.5").
QString percentTextOfBp(int64_t basisPoints);

// The percentage for the locale, at most two decimals and no grouping, then "%" (" %" in
// German).
QString formatPercentBp(int64_t basisPoints, const QString& localeName);

// The summary of the member's effective rule, marked as the role's default when the member
// has no rule of their own.
QString discountRuleText(const AppLocalizations& texts, const MemberRow& member, const QString& localeName);

struct PerDayInput {
    bool valid = false;
    std::optional<int64_t> count; // none: no daily limit
    bool operator==(const PerDayInput&) const = default;
};

// The editing state of a rule: the switch and the two texts as typed.
class DiscountPolicyController {
public:
    explicit DiscountPolicyController(const DiscountPolicy& start);

    // Basis points for "12,5", "12.5 %" or "100"; none for more than two decimals, more
    // than 100 or anything that is not a number.
    static std::optional<int64_t> parsePercent(const QString& text);
    // Empty is valid and means no limit; 1 to 3 digits are a count; anything else is invalid.
    static PerDayInput parsePerDay(const QString& text);

    bool allowed() const { return m_allowed; }
    const QString& percentText() const { return m_percent; }
    const QString& perDayText() const { return m_perDay; }
    void setPercentText(const QString& text) { m_percent = text; }
    void setPerDayText(const QString& text) { m_perDay = text; }

    // The rule of the typed texts with the given flag, none when a text does not parse.
    std::optional<DiscountPolicy> typedRule(bool allowed) const;
    // The rule to store. Switched off, the typed limits are kept for a later switch-on when
    // they are usable, and otherwise replaced by 10 % and 3 a day.
    DiscountPolicy value() const;
    // Switching on from off refills the texts with the limits proposed for the typed rule.
    void setAllowed(bool allowed);

private:
    bool m_allowed;
    QString m_percent;
    QString m_perDay;
};

// The switch "May give discounts" and, while it is on, the percentage and daily-count
// fields, then a note on what needs approval. `onSubmit` runs on the Done key of the
// daily-count field.
class DiscountPolicyFields final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DiscountPolicyFields)

public:
    DiscountPolicyFields(
        DiscountPolicyController& controller, std::function<void()> onSubmit = {}, QWidget* parent = nullptr);

    ui::KTextField* percentField() const { return m_percentField; }
    ui::KTextField* perDayField() const { return m_perDayField; }
    QAbstractButton* allowedSwitch() const { return m_switch; }

private:
    void toggle();
    void refresh();

    DiscountPolicyController& m_controller;
    std::function<void()> m_onSubmit;
    QAbstractButton* m_switch = nullptr;
    QWidget* m_limits = nullptr;
    ui::KTextField* m_percentField = nullptr;
    ui::KTextField* m_perDayField = nullptr;
    QLabel* m_note = nullptr;
    QValidator* m_percentFilter = nullptr;
    QValidator* m_perDayFilter = nullptr;
};

// The summary line of a member's rule; a tap target that opens the editor when `onTap` is
// given.
class DiscountPolicyLine final : public QAbstractButton {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DiscountPolicyLine)

public:
    DiscountPolicyLine(const MemberRow& member, std::function<void()> onTap = {}, QWidget* parent = nullptr);

    QString text() const { return m_text; }
    bool tappable() const { return m_tappable; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QString m_text;
    bool m_tappable;
    QLabel* m_label = nullptr;
};

// The body of the discount sheet: the fields over the save button.
class DiscountPolicyBody final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DiscountPolicyBody)

public:
    // Stores the rule and answers whether it was stored.
    using Save = std::function<void(const DiscountPolicy& rule, std::function<void(bool stored)> answer)>;
    // `saved` closes the sheet once a rule was stored.
    DiscountPolicyBody(const MemberRow& member, Save save, std::function<void()> saved, QWidget* parent = nullptr);
    ~DiscountPolicyBody() override;

    DiscountPolicyController& controller() { return m_controller; }
    ui::AppButton* saveButton() const { return m_save; }
    DiscountPolicyFields* fields() const { return m_fields; }
    bool busy() const { return m_busy; }
    void runSave();

private:
    DiscountPolicyController m_controller;
    Save m_store;
    std::function<void()> m_saved;
    DiscountPolicyFields* m_fields = nullptr;
    ui::AppButton* m_save = nullptr;
    bool m_busy = false;
};

// Opens the discount sheet of `member`; `done` gets true once a rule was saved, false when
// the sheet was dismissed.
void showDiscountPolicySheet(
    QWidget* context, state::ProviderContainer& container, const MemberRow& member, std::function<void(bool)> done);

} // namespace tarlex::staff
