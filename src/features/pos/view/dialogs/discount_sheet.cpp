/*
 * Builds the sale's discount sheet and turns whatever closes it into one call of `done`. The body
 * hosts either the manual entry or the coupon entry and hands a confirmed result to the sheet's
 * `close` as a QVariant: a string for a code, a list of two numbers for a manual value. The close
 * handler in `showDiscountSheet` tells them apart by that type, so both ends must keep the same
 * encoding. The opening input is copied into the body and never changed, and each tab switch
 * builds a new entry from it.
 */
#include "features/pos/view/dialogs/discount_sheet.h"

#include "features/pos/view/dialogs/coupon_body.h"
#include "features/pos/view/dialogs/discount_dialog.h"
#include "features/pos/view/dialogs/discount_icons.h"
#include "ui/body_swap.h"
#include "ui/catalogue.h"
#include "ui/controls/adaptive_sheet.h"
#include "ui/controls/sheet_row.h"
#include "ui/staff/staff_widgets.h"

#include <QHBoxLayout>
#include <QPointer>
#include <QVBoxLayout>

namespace tarlex::pos {

namespace {

struct DiscountSheetInput {
    DiscountEntryInput entry {};
    std::optional<QString> couponCode {};
    // Only chooses the tab that opens first; the code that the coupon entry shows comes from
    // `couponCode`.
    bool hasCoupon = false;
    bool couponsAllowed = true;
    // May be empty; the remove button then only closes the sheet.
    std::function<void()> removeCoupon {};
};

// The sale dialog: the manual entry alone at a table, otherwise two tabs.
class DiscountSheetBody final : public QWidget {
public:
    DiscountSheetBody(const DiscountSheetInput& input, ui::AdaptiveSheet& sheet, QWidget* parent)
        : QWidget(parent)
        , m_input(input)
        , m_sheet(&sheet)
    {
        setObjectName(QStringLiteral("pos-discount-sheet"));
        auto* column = new QVBoxLayout(this);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(12);
        // Without coupons the two segments are never made and stay null, so this path fills the
        // layout itself: `build` and `switchTo` dereference both.
        if (!m_input.couponsAllowed) {
            m_tab = DiscountTab::manual;
            m_content = manual();
            column->addWidget(m_content);
            return;
        }
        const AppLocalizations texts = ui::catalogueOf(parent);
        auto* tabs = new QWidget(this);
        tabs->setObjectName(QStringLiteral("pos-discount-tabs"));
        auto* segments = new QHBoxLayout(tabs);
        segments->setContentsMargins(0, 0, 0, 0);
        segments->setSpacing(0);
        m_manual = new staff::SegmentButton(texts.posDiscountManual(), discount_icons::rule, true, tabs);
        m_manual->setObjectName(QStringLiteral("pos-discount-tab-manual"));
        // A click on a segment takes no keyboard focus, so typed keys keep going to the entry
        // below.
        m_manual->setFocusPolicy(Qt::NoFocus);
        m_code = new staff::SegmentButton(texts.posCouponButton(), discount_icons::coupon, false, tabs);
        m_code->setObjectName(QStringLiteral("pos-discount-tab-code"));
        m_code->setFocusPolicy(Qt::NoFocus);
        segments->addWidget(m_manual, 1);
        segments->addWidget(m_code, 1);
        connect(m_manual, &QAbstractButton::clicked, this, [this] { switchTo(DiscountTab::manual); });
        connect(m_code, &QAbstractButton::clicked, this, [this] { switchTo(DiscountTab::code); });
        column->addWidget(tabs);
        m_tab = m_input.hasCoupon ? DiscountTab::code : DiscountTab::manual;
        build();
    }

private:
    enum class DiscountTab { manual, code };

    QWidget* manual()
    {
        // The callbacks hold a guarded pointer to the sheet and not this body, so one that fires
        // after the sheet is destroyed finds null and does nothing.
        QPointer<ui::AdaptiveSheet> sheet = m_sheet;
        return new DiscountBody(
            m_input.entry,
            [sheet](const DiscountValue& value) {
                if (sheet) {
                    // The order is basis points, then minor units, and the close handler reads it
                    // back by position: bp 1250 with minor 0 travels as (1250, 0).
                    sheet->close(QVariant::fromValue(QVariantList {
                        QVariant::fromValue<qlonglong>(value.bp), QVariant::fromValue<qlonglong>(value.minor) }));
                }
            },
            this);
    }

    QWidget* code()
    {
        QPointer<ui::AdaptiveSheet> sheet = m_sheet;
        auto remove = [sheet, removeCoupon = m_input.removeCoupon] {
            // The coupon is cleared before the sheet closes, so the cart is already changed when
            // `done` gets none. That result looks the same as a dismissal.
            if (removeCoupon) {
                removeCoupon();
            }
            if (sheet) {
                sheet->close(std::nullopt);
            }
        };
        return new CouponBody(
            m_input.couponCode, std::move(remove),
            [sheet](const QString& code) {
                if (sheet) {
                    sheet->close(QVariant(code));
                }
            },
            this);
    }

    void switchTo(DiscountTab tab)
    {
        // A click on the open tab only sets both checked states again; the body stays, and with it
        // what has been typed.
        if (tab == m_tab) {
            m_manual->setChecked(m_tab == DiscountTab::manual);
            m_code->setChecked(m_tab == DiscountTab::code);
            return;
        }
        m_tab = tab;
        build();
    }

    // Swaps the body for the one `m_tab` names, so `m_tab` must be set first. Text typed on the
    // tab being left is lost, because the new body starts from `m_input`.
    void build()
    {
        if (m_content) {
            ui::retireWidget(m_content, ui::Retire::nameless);
        }
        m_manual->setChecked(m_tab == DiscountTab::manual);
        m_code->setChecked(m_tab == DiscountTab::code);
        m_content = m_tab == DiscountTab::manual ? manual() : code();
        layout()->addWidget(m_content);
        m_content->setFocus();
    }

    DiscountSheetInput m_input;
    QPointer<ui::AdaptiveSheet> m_sheet;
    DiscountTab m_tab = DiscountTab::manual;
    staff::SegmentButton* m_manual = nullptr;
    staff::SegmentButton* m_code = nullptr;
    QWidget* m_content = nullptr;
};

} // namespace

void showDiscountSheet(QWidget* context, std::optional<QString> couponCode, QString currency,
    std::optional<DiscountValue> current, int64_t baseMinor, std::optional<QString> ruleText, bool ruleWarn,
    std::function<void()> removeCoupon, DiscountPreview preview, bool hasCoupon, QString title, bool couponsAllowed,
    PosDone<DiscountSheetResult> done)
{
    // The fields are filled by position, and `hasCoupon` and `couponsAllowed` are neighbouring
    // bools, so swapping them would still compile.
    const DiscountSheetInput input { DiscountEntryInput { std::move(currency), baseMinor, current, std::move(ruleText),
                                         ruleWarn, std::move(preview) },
        std::move(couponCode), hasCoupon, couponsAllowed, std::move(removeCoupon) };
    ui::AdaptiveSheetOptions options;
    options.title = title;
    options.maxWidth = 440;
    options.builder = [input, context](QWidget& parent, ui::AdaptiveSheet& sheet) -> QWidget* {
        // The language must be set on the parent before the body is made, since the body reads its
        // texts from that parent while it is constructed.
        adoptContextLanguage(parent, context);
        return new DiscountSheetBody(input, sheet, &parent);
    };
    ui::AdaptiveSheet* sheet
        = ui::showAdaptiveSheet(context, std::move(options), [done](std::optional<QVariant> value) {
              if (!done) {
                  return;
              }
              // A text is a code, a pair a manual value; anything else is no result.
              if (value && value->typeId() == QMetaType::QString) {
                  done(DiscountSheetResult { .code = value->toString(), .value = std::nullopt });
                  return;
              }
              if (value && value->typeId() == QMetaType::QVariantList) {
                  const QVariantList pair = value->toList();
                  done(DiscountSheetResult { .code = std::nullopt,
                      .value = DiscountValue { pair.value(0).toLongLong(), pair.value(1).toLongLong() } });
                  return;
              }
              done(std::nullopt);
          });
    // With no sheet there is nothing to dismiss, so the caller gets its none here.
    if (!sheet && done) {
        done(std::nullopt);
    }
}

} // namespace tarlex::pos
