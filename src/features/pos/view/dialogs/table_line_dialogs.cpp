/*
 * Asks a question about a table in a sheet and reports the pressed button as an enum value. Both
 * public functions build a list of buttons, each with its choice cast to an int, and leave the
 * sheet to showTableQuestion. The int travels through the sheet's close value and is cast back to
 * the enum before `done` gets it; closing without an answer gives none. The order of the list
 * matters: the main button has to come last, because ChoiceButtonBar puts the last one on top when
 * it stacks.
 */
#include "features/pos/view/dialogs/table_line_dialogs.h"

#include "ui/catalogue.h"
#include "ui/controls/adaptive_sheet.h"
#include "ui/controls/app_button.h"
#include "ui/styled_label.h"
#include "ui/theme_scope.h"

#include <QLabel>
#include <QPointer>
#include <QVBoxLayout>

#include <algorithm>
#include <vector>

namespace tarlex::pos {

namespace {

constexpr char32_t kCarryParkIcon = 0xE07F; // circle-pause
constexpr char32_t kCarryTableIcon = 0xE2F6; // utensils
constexpr char32_t kUnsentSendIcon = 0xE152; // send
constexpr int kChoiceButtonGap = 8;
constexpr int kChoiceMaxWidth = 440;

// The buttons of a table question: side by side when they fit (filling the width on a
// compact screen), otherwise stacked 8 apart with the last, the main one, on top.
class ChoiceButtonBar final : public QWidget {
public:
    // The buttons arrive without a parent, as they are made before the bar. Taking them as
    // children here gives the bar their ownership and places them in its coordinates.
    ChoiceButtonBar(std::vector<ui::AppButton*> buttons, bool fill, QWidget* parent)
        : QWidget(parent)
        , m_buttons(std::move(buttons))
        , m_fill(fill)
    {
        for (ui::AppButton* button : m_buttons) {
            button->setParent(this);
        }
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    }

    bool stacked() const { return !fits(width()); }
    bool hasHeightForWidth() const override { return true; }
    // Has to choose between row and stack just as place() does, or the layout would reserve the
    // wrong height. Buttons 120, 150 and 130 wide need 400 + 2 * 8 = 416: at 440 they take one
    // row, at 360 three heights of 44 and two gaps, 148.
    int heightForWidth(int width) const override
    {
        if (fits(width)) {
            return rowHeight();
        }
        int total = 0;
        for (ui::AppButton* button : m_buttons) {
            total += button->sizeHint().height();
        }
        return total + kChoiceButtonGap * std::max<int>(0, int(m_buttons.size()) - 1);
    }
    QSize sizeHint() const override { return { naturalWidth(), rowHeight() }; }
    // The width of 0 lets a layout make the bar narrower than its row of buttons; with the natural
    // width as the minimum it would never get to stack.
    QSize minimumSizeHint() const override { return { 0, rowHeight() }; }

protected:
    // No layout manages the buttons, so their geometry comes only from place(), run at each resize
    // and show.
    void resizeEvent(QResizeEvent*) override { place(); }
    void showEvent(QShowEvent*) override { place(); }

private:
    // The width of the row with its gaps. Without buttons the gap count would be -1, so it is held
    // at 0.
    int naturalWidth() const
    {
        int total = 0;
        for (ui::AppButton* button : m_buttons) {
            total += button->sizeHint().width();
        }
        return total + kChoiceButtonGap * std::max<int>(0, int(m_buttons.size()) - 1);
    }
    int rowHeight() const
    {
        int high = 0;
        for (ui::AppButton* button : m_buttons) {
            high = std::max(high, button->sizeHint().height());
        }
        return high;
    }
    bool fits(int width) const { return naturalWidth() <= width; }

    // With 440 to fill and a natural width of 416 the spare is 24. With m_fill each of three
    // buttons grows by 8 and the row starts at 0; without it they keep their widths and the row
    // starts at 24.
    void place()
    {
        const int w = width();
        const bool rtl = layoutDirection() == Qt::RightToLeft;
        if (fits(w)) {
            // In a row: evenly spread over the width on a compact screen, else at the end.
            const int count = int(m_buttons.size());
            const int spare = w - naturalWidth();
            // Whole-number division: a remainder of fewer pixels than there are buttons stays free
            // at the end of the row. The count check avoids dividing by zero.
            const int extra = m_fill && count > 0 ? spare / count : 0;
            int x = m_fill ? 0 : spare;
            for (ui::AppButton* button : m_buttons) {
                const int bw = button->sizeHint().width() + extra;
                const QRect box(x, 0, bw, rowHeight());
                // Mirrors the box for right-to-left. QRect::right() is x + width - 1, hence the
                // extra 1: a box at 24 that is 120 wide lands at 440 - 143 - 1 = 296.
                button->setGeometry(rtl ? QRect(w - box.right() - 1, box.top(), box.width(), box.height()) : box);
                x += bw + kChoiceButtonGap;
            }
        } else {
            int y = 0;
            // Walks backwards, so that the last button gets y = 0 and the first ends up at the
            // bottom.
            for (auto it = m_buttons.rbegin(); it != m_buttons.rend(); ++it) {
                const int bh = (*it)->sizeHint().height();
                (*it)->setGeometry(0, y, w, bh);
                y += bh + kChoiceButtonGap;
            }
        }
    }

    std::vector<ui::AppButton*> m_buttons;
    bool m_fill;
};

// One button as plain data, so that the builder can keep copies and make the widgets when the
// sheet asks for them. `answer` is the int the sheet closes with, `key` the object name.
struct ChoiceButton {
    QString label;
    ui::AppButtonVariant variant;
    std::optional<char32_t> icon;
    QString key;
    int answer;
};

// Shows the sheet and passes on the `answer` of the pressed button, or none when the sheet is
// dismissed or could not be shown.
void showTableQuestion(QWidget* context, const QString& dialogKey, const QString& title, const QString& body,
    std::vector<ChoiceButton> buttons, std::function<void(std::optional<int>)> done)
{
    ui::AdaptiveSheetOptions options;
    options.title = title;
    options.maxWidth = kChoiceMaxWidth;
    options.builder = [dialogKey, body, buttons](QWidget& parent, ui::AdaptiveSheet& sheet) -> QWidget* {
        // The press handlers hold the sheet weakly, so a press after the sheet is gone does
        // nothing.
        QPointer<ui::AdaptiveSheet> shown(&sheet);
        const ui::TarlexTheme& theme = ui::themeOf(&parent);
        auto* content = new QWidget(&parent);
        content->setObjectName(dialogKey);
        content->setMaximumWidth(kChoiceMaxWidth);
        auto* column = new QVBoxLayout(content);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(20);
        QLabel* text = ui::plainTextLabel(body, theme.text().bodyMedium, content);
        text->setObjectName(dialogKey + QStringLiteral("-body"));
        text->setWordWrap(true);
        column->addWidget(text);
        std::vector<ui::AppButton*> made;
        for (const ChoiceButton& choice : buttons) {
            const int answer = choice.answer;
            auto* button = new ui::AppButton({ .label = choice.label,
                .onPressed =
                    [shown, answer] {
                        if (shown) {
                            shown->close(QVariant(answer));
                        }
                    },
                .variant = choice.variant,
                .icon = choice.icon });
            button->setObjectName(choice.key);
            made.push_back(button);
        }
        // The compact state is read once, here. A later resize can still switch between row and
        // stack, but not whether the row fills the width.
        column->addWidget(new ChoiceButtonBar(std::move(made), sheet.compact(), content));
        return content;
    };
    ui::AdaptiveSheet* sheet
        = ui::showAdaptiveSheet(context, std::move(options), [done](std::optional<QVariant> value) {
              if (!done) {
                  return;
              }
              // Tests the type and not the number, so that an answer of 0 stays distinct from a
              // dismissal.
              if (value && value->typeId() == QMetaType::Int) {
                  done(value->toInt());
                  return;
              }
              done(std::nullopt);
          });
    if (!sheet && done) {
        done(std::nullopt);
    }
}

} // namespace

// Going back by button gives CarryChoice::back, while dismissing the sheet gives none; the caller
// can tell the two apart.
void showCarryLinesDialog(QWidget* context, int64_t lineCount, QString tableLabel, PosDone<CarryChoice> done)
{
    const AppLocalizations texts = ui::catalogueOf(context);
    std::vector<ChoiceButton> buttons {
        { texts.commonBack(), ui::AppButtonVariant::secondary, std::nullopt, QStringLiteral("pos-carry-back"),
            static_cast<int>(CarryChoice::back) },
        { texts.posTablesCarryPark(), ui::AppButtonVariant::secondary, kCarryParkIcon, QStringLiteral("pos-carry-park"),
            static_cast<int>(CarryChoice::park) },
        { texts.posTablesCarryTake(), ui::AppButtonVariant::primary, kCarryTableIcon, QStringLiteral("pos-carry-take"),
            static_cast<int>(CarryChoice::take) },
    };
    showTableQuestion(context, QStringLiteral("pos-carry-dialog"), texts.posTablesCarryTitle(lineCount, tableLabel),
        texts.posTablesCarryBody(), std::move(buttons), [done](std::optional<int> answer) {
            // The int can only come from the buttons listed above, so the cast gives back one of
            // their choices.
            if (done) {
                done(answer ? std::optional<CarryChoice>(static_cast<CarryChoice>(*answer)) : std::nullopt);
            }
        });
}

void showUnsentLinesDialog(
    QWidget* context, bool maySend, int64_t lineCount, QString tableLabel, PosDone<UnsentChoice> done)
{
    const AppLocalizations texts = ui::catalogueOf(context);
    std::vector<ChoiceButton> buttons {
        { texts.commonBack(), ui::AppButtonVariant::secondary, std::nullopt, QStringLiteral("pos-unsent-back"),
            static_cast<int>(UnsentChoice::back) },
        { texts.posTablesUnsentRemove(), ui::AppButtonVariant::danger, std::nullopt,
            QStringLiteral("pos-unsent-remove"), static_cast<int>(UnsentChoice::remove) },
    };
    // Added last, as the main button, so it ends the row or tops the stack. Without it the remove
    // button takes that place.
    if (maySend) {
        buttons.push_back({ texts.posTablesSend(), ui::AppButtonVariant::primary, kUnsentSendIcon,
            QStringLiteral("pos-unsent-send"), static_cast<int>(UnsentChoice::send) });
    }
    showTableQuestion(context, QStringLiteral("pos-unsent-dialog"), texts.posTablesUnsentTitle(lineCount, tableLabel),
        texts.posTablesUnsentBody(), std::move(buttons), [done](std::optional<int> answer) {
            if (done) {
                done(answer ? std::optional<UnsentChoice>(static_cast<UnsentChoice>(*answer)) : std::nullopt);
            }
        });
}

} // namespace tarlex::pos
