/*
 * Shows the till's controls on a panel that carries its own theme, so they look the same whichever
 * appearance the screen has chosen. buildPosSection themes the outer Panel first, then fills it
 * with a kiosk column (search, total, two payment buttons) and a wrapping row with the number pad
 * and the PIN pad. The Panel class paints both the backdrop and the card behind the total. The
 * callbacks change no data.
 */
#include "features/styleguide/view/sections/sections.h"
#include "features/styleguide/view/sg_widgets.h"

#include "l10n/app_locale.h"
#include "ui/catalogue.h"
#include "ui/controls/app_button.h"
#include "ui/controls/money_text.h"
#include "ui/controls/num_pad.h"
#include "ui/controls/pin_pad.h"
#include "ui/controls/text_field.h"
#include "ui/kit_icons.h"
#include "ui/theme_scope.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace tarlex::styleguide {

using namespace tarlex::ui;

namespace {

// A rounded surface that paints itself from the palette in force around it. With card set it uses
// the card colour, otherwise the background colour, so a card stands out when nested in a plain
// panel.
class Panel final : public QWidget {
public:
    Panel(QWidget* parent, bool card)
        : QWidget(parent)
        , m_card(card)
    {
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        // The palette is looked up at each paint and not stored, so a repaint after a theme change
        // uses the new colours.
        const TarlexPalette& p = paletteOf(this);
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath shape;
        // Only the rounded shape is filled; the corners outside the 12 px radius are left as
        // whatever lies behind the widget.
        shape.addRoundedRect(QRectF(rect()), 12, 12);
        painter.fillPath(shape, m_card ? p.card : p.background);
    }

private:
    bool m_card;
};

} // namespace

QWidget* buildPosSection(QWidget& parent)
{
    const AppLocalizations t = catalogueOf(&parent);
    // The till's palette, whatever appearance the screen shows.
    auto* panel = new Panel(&parent, false);
    panel->setObjectName(QStringLiteral("sg-pos-panel"));
    // This must come before the children are built, because the total's label below takes its font
    // from themeOf(panel) once and keeps it. The surface is fixed to pos, while the locale follows
    // the catalogue, so the language still changes with the screen.
    applyTheme(*panel, TarlexTheme::forLocale(TarlexSurface::pos, AppLocale::fromTag(t.localeName())));
    auto* column = new QVBoxLayout(panel);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(0);

    auto* kiosk = new QWidget(panel);
    auto* kioskColumn = new QVBoxLayout(kiosk);
    kioskColumn->setContentsMargins(0, 0, 0, 0);
    kioskColumn->setSpacing(0);
    kioskColumn->addWidget(new SearchField({ .hint = t.uiSgSearchHint(), .size = SearchFieldSize::pos }, kiosk));
    kioskColumn->addSpacing(16);
    auto* total = new Panel(kiosk, true);
    auto* totalRow = new QHBoxLayout(total);
    totalRow->setContentsMargins(16, 16, 16, 16);
    auto* label = new QLabel(t.tablesTotal(), total);
    label->setTextFormat(Qt::PlainText);
    label->setFont(themeOf(panel).text().titleMedium.font());
    totalRow->addWidget(label);
    // The fixed 16 px keeps label and amount apart even when the stretch after it has shrunk to
    // nothing.
    totalRow->addSpacing(16);
    totalRow->addStretch(1);
    // Both amounts are fixed sample figures; nothing here derives the second from the first.
    totalRow->addWidget(new MoneyText({ .minor = 1550000,
                                          .currency = QStringLiteral("IQD"),
                                          .approxMinor = 101307,
                                          .approxCurrency = QStringLiteral("USD"),
                                          .size = MoneySize::total,
                                          .stacked = true },
        total));
    kioskColumn->addWidget(total);
    kioskColumn->addSpacing(16);
    kioskColumn->addWidget(new AppButton({ .label = t.commonPaymentCash(),
                                             .onPressed = [] {},
                                             .size = AppButtonSize::pos,
                                             .icon = icons::banknote.codePoint,
                                             .expand = true },
        kiosk));
    kioskColumn->addSpacing(8);
    kioskColumn->addWidget(new AppButton({ .label = t.commonPaymentDebt(),
                                             .onPressed = [] {},
                                             .variant = AppButtonVariant::secondary,
                                             .size = AppButtonSize::pos,
                                             .icon = icons::bookOpen.codePoint,
                                             .expand = true },
        kiosk));
    column->addWidget(sgBlock(*panel, QStringLiteral("TarlexSurface.pos · kiosk"), kiosk));

    auto* numPad = new NumPad(
        { .onKey = [](const QString&) {}, .onBackspace = [] {}, .extraKey = NumPadExtraKey::doubleZero }, panel);
    numPad->setFixedWidth(320);
    // Each submitted PIN is answered with false, so the sample never accepts one. Autofocus is off
    // so that showing the section does not pull the keyboard focus to the pad.
    auto* pinPad = new PinPad({ .onSubmit = [](const QString&, std::function<void(bool)> answer) { answer(false); },
                                  .title = t.uiPinTitle(),
                                  .error = t.uiPinWrong(),
                                  .autofocus = false },
        panel);
    pinPad->setFixedWidth(320);
    QWidget* numBlock = sgBlock(*panel, QStringLiteral("NumPad · 00"), numPad);
    QWidget* pinBlock = sgBlock(*panel, QStringLiteral("PinPad · 4–6"), pinPad);
    // The blocks sit side by side only if there is room for both: 320 + 24 + 320 = 664 px at
    // least, or 696 with the panel's 16 px margins. Below that the PIN pad wraps onto a second
    // run.
    column->addWidget(sgWrap(*panel, { numBlock, pinBlock }, 24));
    return panel;
}

} // namespace tarlex::styleguide
