/*
 * Builds the coupon entry as one column: a strip for the code already applied, if there is one,
 * then a code field and an apply button. Typing gives the button its handler or takes it away, and
 * both the button and the keyboard's done action end in submit(), which hands the trimmed code to
 * the callback given at construction. The body neither checks a code nor changes the strip itself;
 * what follows a submit or a removal is up to the two callbacks.
 */
#include "features/pos/view/dialogs/coupon_body.h"

#include "features/pos/view/dialogs/discount_icons.h"
#include "ui/catalogue.h"
#include "ui/controls/app_button.h"
#include "ui/controls/ltr_text.h"
#include "ui/controls/text_field.h"
#include "ui/fonts.h"
#include "ui/icons.h"
#include "ui/styled_label.h"
#include "ui/theme_scope.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>
#include <QVBoxLayout>

namespace tarlex::pos {

CouponBody::CouponBody(std::optional<QString> appliedCode, std::function<void()> remove,
    std::function<void(const QString&)> submit, QWidget* parent)
    : QWidget(parent)
    , m_submit(std::move(submit))
{
    setObjectName(QStringLiteral("pos-coupon-body"));
    // Texts and theme are looked up from the parent; without one, this widget itself is the
    // starting point.
    const AppLocalizations texts = ui::catalogueOf(parent ? static_cast<QObject*>(parent) : this);
    const ui::TarlexTheme& theme = ui::themeOf(parent ? parent : this);
    const ui::TarlexPalette& p = theme.palette();
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    if (appliedCode) {
        auto* applied = new QFrame(this);
        applied->setObjectName(QStringLiteral("pos-coupon-applied"));
        applied->setFrameShape(QFrame::StyledPanel);
        auto* row = new QHBoxLayout(applied);
        row->setContentsMargins(12, 8, 8, 8);
        row->setSpacing(10);
        QLabel* icon = ui::plainTextLabel(
            ui::iconText(discount_icons::coupon), theme.text().bodyLarge.withColor(p.primary), applied);
        icon->setFont(ui::iconFont(20));
        row->addWidget(icon);
        auto* code = new ui::LtrText(*appliedCode, { .style = theme.text().titleSmall, .mono = true }, applied);
        code->setObjectName(QStringLiteral("pos-coupon-applied-code"));
        row->addWidget(code, 1);
        auto* removeButton = new QToolButton(applied);
        removeButton->setObjectName(QStringLiteral("pos-coupon-applied-remove"));
        removeButton->setText(ui::iconText(discount_icons::couponRemove));
        removeButton->setFont(ui::iconFont(18));
        removeButton->setToolTip(texts.posCouponRemove());
        removeButton->setAccessibleName(texts.posCouponRemove());
        removeButton->setAutoRaise(true);
        removeButton->setCursor(Qt::PointingHandCursor);
        // The handler holds its own copy of the callback, and an empty callback makes a click do
        // nothing.
        connect(removeButton, &QToolButton::clicked, this, [remove] {
            if (remove) {
                remove();
            }
        });
        row->addWidget(removeButton);
        column->addWidget(applied);
    }
    m_field = new ui::KTextField({ .label = texts.posCouponCode(),
                                     .onChanged =
                                         [this](const QString& text) {
                                             // The button is created after the field, so a change
                                             // reported before that finds m_apply still null.
                                             if (!m_apply) {
                                                 return;
                                             }
                                             // Blank text leaves the button with an empty handler:
                                             // "  " gives none, while " A1 " gives one that
                                             // submits "A1".
                                             m_apply->setOnPressed(text.trimmed().isEmpty()
                                                     ? std::function<void()>()
                                                     : std::function<void()>([this] { this->submit(); }));
                                         },
                                     .onSubmitted = [this](const QString&) { this->submit(); },
                                     .textInputAction = ui::TextInputAction::done,
                                     .ltr = true,
                                     .autofocus = true,
                                     .chain = false },
        this);
    m_field->setObjectName(QStringLiteral("pos-coupon-field"));
    m_field->input()->setObjectName(QStringLiteral("pos-coupon-input"));
    column->addWidget(m_field);
    // Starts without a handler, matching the empty field; the first text that is not blank
    // supplies one.
    m_apply = new ui::AppButton({ .label = texts.posApply(), .expand = true }, this);
    m_apply->setObjectName(QStringLiteral("pos-coupon-apply"));
    column->addWidget(m_apply);
}

void CouponBody::submit()
{
    // Trimmed and tested again here because the done action comes straight from the field, past
    // the test that sets the button's handler.
    const QString code = m_field->text().trimmed();
    if (!code.isEmpty() && m_submit) {
        m_submit(code);
    }
}

} // namespace tarlex::pos
