/*
 * Builds a sheet from a form builder and two action buttons, and sends a save from the button,
 * from Return on the sheet or from pressFormSheetSave through a click on "form-save". The click
 * runs the SheetSubmit that the content builder has put in a shared QPointer. A returned value
 * closes the sheet with it; an empty result or an exception leaves it open. The content has to
 * exist before the actions, because the save button connects to the controller while it is being
 * made.
 */
#include "ui/controls/form_sheet.h"

#include "ui/catalogue.h"
#include "ui/controls/adaptive_sheet.h"
#include "ui/controls/app_button.h"

#include <QKeyEvent>
#include <QPointer>
#include <QPushButton>

#include <memory>

namespace tarlex::ui {

namespace {

// A form with no field of its own (a confirmation with its figures) leaves the keys on the
// sheet; Return there sends it as its button does, as Return in a field sends the others.
class ReturnSends final : public QObject {
public:
    // The sheet is both the parent and the watched object, so the filter goes when the sheet goes.
    explicit ReturnSends(AdaptiveSheet& sheet)
        : QObject(&sheet)
        , m_sheet(&sheet)
    {
        sheet.installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // A key that a child ignored also travels up to the sheet; the focus test leaves such keys
        // alone, so only a sheet that holds the keys itself is sent.
        if (watched != m_sheet || event->type() != QEvent::KeyPress || !m_sheet->hasFocus())
            return false;
        const auto* key = static_cast<QKeyEvent*>(event);
        if ((key->key() != Qt::Key_Return && key->key() != Qt::Key_Enter) || key->modifiers() != Qt::NoModifier)
            return false;
        auto* save = m_sheet->findChild<QPushButton*>(QStringLiteral("form-save"));
        if (save == nullptr || !save->isVisible() || !save->isEnabled())
            return false;
        save->click();
        return true;
    }

private:
    AdaptiveSheet* m_sheet;
};

} // namespace

AdaptiveSheet* showFormSheet(
    const QWidget* context, FormSheetOptions options, std::function<void(std::optional<QVariant>)> done)
{
    const AppLocalizations t = catalogueOf(context);
    // The controller lives as long as the sheet's content, which is made before the actions.
    auto submit = std::make_shared<QPointer<SheetSubmit>>();
    AdaptiveSheetOptions sheet;
    sheet.title = options.title;
    sheet.builder = [builder = options.builder, submit](QWidget& parent, AdaptiveSheet&) {
        auto* controller = new SheetSubmit(&parent);
        *submit = controller;
        return builder(parent, *controller);
    };
    sheet.actions.push_back([label = t.commonCancel()](QWidget& parent, AdaptiveSheet& owner) {
        AppButtonOptions cancel;
        cancel.label = label;
        cancel.variant = AppButtonVariant::secondary;
        cancel.onPressed = [&owner] { owner.close(); };
        auto* button = new AppButton(std::move(cancel), &parent);
        button->setObjectName(QStringLiteral("form-cancel"));
        return button;
    });
    sheet.actions.push_back(
        [label = options.submitLabel, icon = options.submitIcon, submit](QWidget& parent, AdaptiveSheet& owner) {
            AppButtonOptions save;
            save.label = label;
            save.icon = icon;
            // run() may return after the sheet is gone; its result is then dropped instead of
            // closing a deleted sheet.
            QPointer<AdaptiveSheet> shown(&owner);
            save.onPressed = [submit, shown] {
                SheetSubmit* controller = submit->data();
                if (!controller)
                    return;
                std::optional<QVariant> result;
                try {
                    result = controller->run();
                } catch (const std::exception& error) {
                    // The form has shown what went wrong; the sheet stays open with its input.
                    qWarning("form sheet: %s", error.what());
                    return;
                }
                // The test is on the optional: a null QVariant inside it still closes the sheet,
                // while nullopt keeps it open.
                if (result && shown)
                    shown->close(*result);
            };
            auto* button = new AppButton(std::move(save), &parent);
            button->setObjectName(QStringLiteral("form-save"));
            if (SheetSubmit* controller = submit->data()) {
                // With the button as context the connection ends when either side is deleted, so
                // both captured pointers are valid whenever this runs.
                QObject::connect(controller, &SheetSubmit::changed, button,
                    [button, controller] { button->setBusy(controller->busy()); });
            }
            return button;
        });
    AdaptiveSheet* shown = showAdaptiveSheet(context, std::move(sheet), std::move(done));
    if (shown != nullptr)
        new ReturnSends(*shown);
    return shown;
}

void pressFormSheetSave(QWidget* form)
{
    // The walk ends at the first sheet above `form`, even when its button cannot be pressed, so a
    // sheet further out is not submitted by mistake.
    for (QWidget* at = form; at; at = at->parentWidget()) {
        if (auto* sheet = qobject_cast<AdaptiveSheet*>(at)) {
            auto* save = sheet->findChild<QPushButton*>(QStringLiteral("form-save"));
            if (save != nullptr && save->isVisible() && save->isEnabled())
                save->click();
            return;
        }
    }
}

} // namespace tarlex::ui
