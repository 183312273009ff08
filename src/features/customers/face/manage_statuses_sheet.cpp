/*
 * Builds the sheet in which customer statuses are added, renamed, recoloured, reordered, archived
 * and restored. What is being edited or asked, the typed text and the last error live in members
 * of ManageStatusesBody, and rebuild() redraws the whole list from them. Changes go through run(),
 * which calls a port and turns an exception into an error text. New data comes back through the
 * watch, which stores the statuses and rebuilds. The add form sits outside the redrawn list and
 * keeps its own error.
 */
#include "features/customers/face/manage_statuses_sheet.h"

#include "core/customers/customer_status.h"
#include "features/customers/face/status_views.h"
#include "ui/body_swap.h"
#include "ui/catalogue.h"
#include "ui/controls/adaptive_sheet.h"
#include "ui/controls/app_button.h"
#include "ui/controls/state_views.h"
#include "ui/controls/text_field.h"
#include "ui/controls/wrap_layout.h"
#include "ui/kit_icons.h"
#include "ui/styled_label.h"
#include "ui/theme_scope.h"

#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

namespace tarlex::ui {

namespace {

// Shared by the add and edit fields, so a name that can be added can also be edited at full
// length.
constexpr int kNameMaxLength = 40;

// A rounded card on the neutral surface, holding one status.
class StatusCard final : public QWidget {
public:
    explicit StatusCard(QWidget* parent)
        : QWidget(parent)
    {
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(12, 10, 12, 10);
        layout->setSpacing(8);
    }
    // The cast holds because the constructor installs a QVBoxLayout; giving the card another kind
    // of layout would break it.
    QVBoxLayout* column() const { return static_cast<QVBoxLayout*>(layout()); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(paletteOf(this).muted);
        painter.drawRoundedRect(QRectF(rect()), 12, 12);
    }
};

// An empty onPressed is allowed and stands for an action that does not apply, such as moving the
// first status up. The key becomes the object name by which the button can be found.
AppButton* button(const QString& key, const QString& label, AppButtonVariant variant, std::function<void()> onPressed,
    QWidget* parent, std::optional<char32_t> icon = std::nullopt)
{
    AppButtonOptions options;
    options.label = label;
    options.variant = variant;
    options.onPressed = std::move(onPressed);
    options.icon = icon;
    auto* made = new AppButton(std::move(options), parent);
    made->setObjectName(key);
    return made;
}

QLabel* dangerText(const QString& text, QWidget* parent)
{
    const TarlexTheme& theme = themeOf(parent);
    QLabel* label = plainTextLabel(
        text, theme.text().bodySmall.withColor(statusColors(theme.palette(), StatusTone::danger).foreground), parent);
    label->setWordWrap(true);
    return label;
}

// The larger style is used for the message of an empty list, the small one for hints.
QLabel* mutedText(const QString& text, QWidget* parent, bool small = true)
{
    const TarlexTheme& theme = themeOf(parent);
    const TarlexTextStyle style = small ? theme.text().bodySmall : theme.text().bodyMedium;
    QLabel* label = plainTextLabel(text, style.withColor(theme.palette().mutedForeground), parent);
    label->setWordWrap(true);
    return label;
}

// Pairs of id and name for the duplicate check, archived statuses included when the input holds
// them. `except` leaves out the status being edited, so that saving only a new colour does not
// clash with its own name.
std::vector<std::pair<QString, QString>> namesOf(
    const std::vector<CustomerStatusRow>& statuses, const std::optional<QString>& except = std::nullopt)
{
    std::vector<std::pair<QString, QString>> out;
    for (const CustomerStatusRow& status : statuses) {
        if (!except || status.id != *except)
            out.emplace_back(status.id, status.name);
    }
    return out;
}

} // namespace

ManageStatusesBody::ManageStatusesBody(StatusSheetPorts ports, QWidget* parent)
    : QWidget(parent)
    , m_ports(std::move(ports))
{
    setObjectName(QStringLiteral("manage-statuses"));
    const AppLocalizations t = catalogueOf(parent);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    m_listHolder = new QWidget(this);
    auto* holder = new QVBoxLayout(m_listHolder);
    holder->setContentsMargins(0, 0, 0, 0);
    column->addWidget(m_listHolder);

    // The add form stays while the list above it is redrawn, so typing keeps its focus.
    KTextFieldOptions name;
    name.label = t.customersStatusName();
    name.maxLength = kNameMaxLength;
    name.textInputAction = TextInputAction::done;
    name.chain = false;
    // The error goes away with the first change after it was shown; without one the field is left
    // alone.
    name.onChanged = [this](const QString&) {
        if (!m_addError.isEmpty())
            setAddError({});
    };
    name.onSubmitted = [this](const QString&) { add(); };
    m_addField = new KTextField(std::move(name), this);
    m_addField->setObjectName(QStringLiteral("ms-add-name"));
    column->addWidget(m_addField);
    // The swatches report each choice into m_addColor, which add() reads later.
    m_addSwatches = new StatusSwatches(
        m_addColor, [this](const QString& key) { m_addColor = key; }, this);
    m_addSwatches->setObjectName(QStringLiteral("ms-add-swatches"));
    column->addWidget(m_addSwatches);
    m_addButton = button(
        QStringLiteral("ms-add"), t.customersStatusAdd(), AppButtonVariant::primary, [this] { add(); }, this,
        icons::plus.codePoint);
    column->addWidget(m_addButton, 0, Qt::AlignLeading);

    // Comes after the add form is built, because rebuild() touches m_addButton. The callback
    // replaces the stored statuses as a whole and redraws.
    m_watch = m_ports.watchStatuses([this](const std::vector<CustomerStatusRow>& statuses) {
        m_statuses = statuses;
        rebuild();
    });
    // If the watch has already delivered during the call above, the list is drawn. Otherwise this
    // draws the loading view until the first delivery.
    if (!m_statuses)
        rebuild();
}

ManageStatusesBody::~ManageStatusesBody() = default;

// Draws the list anew from the members. Nothing that must survive a redraw may live only in a
// row's widgets, since the next delivery from the watch replaces them all.
void ManageStatusesBody::rebuild()
{
    // The caller is often the click handler of a button inside this very list, so the old list is
    // handed to retireWidget() and not deleted on the spot.
    if (m_list) {
        ui::retireWidget(m_list);
    }
    auto* list = new QWidget(m_listHolder);
    m_list = list;
    auto* column = new QVBoxLayout(list);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    m_listHolder->layout()->addWidget(list);
    const AppLocalizations t = catalogueOf(this);
    // Unset means that no statuses have arrived yet; an empty vector means they arrived and there
    // are none, which leads to the empty message further down.
    if (!m_statuses) {
        auto* loading = new LoadingView({}, std::chrono::milliseconds(300), list);
        loading->setFixedHeight(96);
        column->addWidget(loading);
        list->show();
        return;
    }
    std::vector<CustomerStatusRow> live;
    std::vector<CustomerStatusRow> archived;
    for (const CustomerStatusRow& status : *m_statuses)
        (status.archivedAt ? archived : live).push_back(status);
    // Looks at live statuses only, so the message can stand above the toggle for archived ones.
    if (live.empty()) {
        QLabel* empty = mutedText(t.customersStatusEmpty(), list, false);
        empty->setObjectName(QStringLiteral("status-empty"));
        column->addWidget(empty);
    }
    // Index and count are those of the live statuses alone, so archived ones do not affect which
    // row is first or last.
    for (int i = 0; i < int(live.size()); ++i)
        column->addWidget(liveRow(live[std::size_t(i)], i, int(live.size()), list));
    // While a form is open it shows m_rowError itself, next to what caused it. This label serves
    // the one-click actions, which have no form.
    if (!m_rowError.isEmpty() && !m_editedId && !m_askedId) {
        QLabel* error = dangerText(m_rowError, list);
        error->setObjectName(QStringLiteral("ms-row-error"));
        column->addWidget(error);
    }
    // The toggle shows the archived count even while folded, and the choice is kept in
    // m_showArchived so later redraws respect it.
    if (!archived.empty()) {
        const char32_t chevron = m_showArchived ? icons::chevronUp.codePoint : icons::chevronDown.codePoint;
        column->addWidget(button(
                              QStringLiteral("ms-archived-toggle"), t.customersStatusArchived(int(archived.size())),
                              AppButtonVariant::tertiary,
                              [this] {
                                  m_showArchived = !m_showArchived;
                                  rebuild();
                              },
                              list, chevron),
            0, Qt::AlignLeading);
        if (m_showArchived) {
            for (const CustomerStatusRow& status : archived)
                column->addWidget(archivedCard(status, list));
        }
    }
    // The add button outlives the list, so its busy state is refreshed by hand. With a form open,
    // the busy mark belongs to that form's button.
    m_addButton->setBusy(m_busy && !m_editedId && !m_askedId);
    // A widget made under a parent already on screen starts hidden, so the new list is shown
    // explicitly.
    list->show();
}

// Picks one of three faces for the card. An unset id equals no status id, and startEditing() and
// askToArchive() each clear the other's id, so at most one card is open as a form.
QWidget* ManageStatusesBody::liveRow(const CustomerStatusRow& status, int index, int count, QWidget* parent)
{
    auto* card = new StatusCard(parent);
    card->setObjectName(QStringLiteral("ms-") + status.id);
    if (m_editedId == status.id)
        card->column()->addWidget(editForm(status, card));
    else if (m_askedId == status.id)
        card->column()->addWidget(askForm(status, card));
    else
        card->column()->addWidget(plainRow(status, index, count, card));
    return card;
}

// Filled from m_editName and m_editColor and not from the status, so a redraw caused by new data
// keeps what was typed and chosen so far.
QWidget* ManageStatusesBody::editForm(const CustomerStatusRow& status, QWidget* parent)
{
    const AppLocalizations t = catalogueOf(this);
    auto* form = new QWidget(parent);
    auto* column = new QVBoxLayout(form);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    KTextFieldOptions name;
    name.label = t.customersStatusName();
    name.initialValue = m_editName;
    name.errorText = m_rowError;
    name.autofocus = true;
    name.maxLength = kNameMaxLength;
    name.textInputAction = TextInputAction::done;
    name.chain = false;
    auto* field = new KTextField(std::move(name), form);
    field->setObjectName(QStringLiteral("ms-name"));
    // Kept out of the options so that the field exists when the first change arrives.
    connect(field->lineEdit(), &QLineEdit::textEdited, field, [this, field](const QString& text) {
        m_editName = text;
        if (!m_rowError.isEmpty()) {
            m_rowError.clear();
            field->setErrorText({});
        }
    });
    // The status is captured by value, as the stored vector may be replaced while the form is
    // open.
    connect(field->lineEdit(), &QLineEdit::returnPressed, field, [this, status] { saveEdit(status); });
    column->addWidget(field);
    column->addWidget(new StatusSwatches(
        m_editColor, [this](const QString& key) { m_editColor = key; }, form));
    auto* buttons = new QWidget(form);
    auto* row = new WrapLayout(buttons, 8, 8, Qt::AlignLeading);
    AppButton* save = button(
        QStringLiteral("ms-save"), t.commonSave(), AppButtonVariant::primary, [this, status] { saveEdit(status); },
        buttons);
    save->setBusy(m_busy);
    row->addWidget(save);
    row->addWidget(button(
        QStringLiteral("ms-cancel"), t.commonCancel(), AppButtonVariant::tertiary,
        [this] {
            reset();
            rebuild();
        },
        buttons));
    column->addWidget(buttons);
    return form;
}

// A failed attempt leaves m_askedId set, so the redraw brings the question back with the error
// below it.
QWidget* ManageStatusesBody::askForm(const CustomerStatusRow& status, QWidget* parent)
{
    const AppLocalizations t = catalogueOf(this);
    auto* form = new QWidget(parent);
    auto* column = new QVBoxLayout(form);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    QLabel* ask = plainTextLabel(t.customersStatusArchiveAsk(status.name), themeOf(this).text().bodyMedium, form);
    ask->setWordWrap(true);
    ask->setObjectName(QStringLiteral("ms-ask"));
    column->addWidget(ask);
    if (!m_rowError.isEmpty())
        column->addWidget(dangerText(m_rowError, form));
    auto* buttons = new QWidget(form);
    auto* row = new WrapLayout(buttons, 8, 8, Qt::AlignLeading);
    // Only success closes the question through reset(). The redraw follows in either case, to show
    // the new state or the error.
    AppButton* yes = button(
        QStringLiteral("ms-archive-yes"), t.commonConfirm(), AppButtonVariant::danger,
        [this, id = status.id] {
            if (run([this, id] { m_ports.archive(id, true); }, [this](const QString& error) { m_rowError = error; }))
                reset();
            rebuild();
        },
        buttons);
    yes->setBusy(m_busy);
    row->addWidget(yes);
    row->addWidget(button(
        QStringLiteral("ms-ask-cancel"), t.commonCancel(), AppButtonVariant::tertiary,
        [this] {
            reset();
            rebuild();
        },
        buttons));
    column->addWidget(buttons);
    return form;
}

// The resting face of a live status: chip and move buttons on one line, its actions below. Each
// handler holds its own copy of the id or the status, so it does not depend on the stored vector.
QWidget* ManageStatusesBody::plainRow(const CustomerStatusRow& status, int index, int count, QWidget* parent)
{
    const AppLocalizations t = catalogueOf(this);
    const TarlexTheme& theme = themeOf(this);
    auto* body = new QWidget(parent);
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);

    auto* line = new QHBoxLayout();
    line->setSpacing(8);
    line->addWidget(new CustomerStatusChip(status.name, status.colorKey, {}, body), 0, Qt::AlignVCenter);
    if (status.isDefault) {
        QLabel* mark = plainTextLabel(
            t.customersStatusDefault(), theme.text().labelMedium.withColor(theme.palette().mutedForeground), body);
        mark->setObjectName(QStringLiteral("ms-default-") + status.id);
        line->addWidget(mark, 0, Qt::AlignVCenter);
    }
    line->addStretch(1);
    const QString id = status.id;
    // The ends of the list get an empty handler. With three live statuses, index 0 cannot move up
    // and index 2 cannot move down; index 1 can do both, one place at a time.
    AppButton* up = button(QStringLiteral("ms-up-") + id, {}, AppButtonVariant::tertiary,
        index > 0 ? std::function<void()>([this, id] { simple([this, id] { m_ports.move(id, -1); }); })
                  : std::function<void()>(),
        body, icons::chevronUp.codePoint);
    // The button has only an icon, so the accessible name is what a screen reader can announce.
    up->setToolTip(t.customersStatusMoveUp());
    up->setAccessibleName(t.customersStatusMoveUp());
    up->setMinimumSize(48, 48);
    line->addWidget(up);
    AppButton* down = button(QStringLiteral("ms-down-") + id, {}, AppButtonVariant::tertiary,
        index < count - 1 ? std::function<void()>([this, id] { simple([this, id] { m_ports.move(id, 1); }); })
                          : std::function<void()>(),
        body, icons::chevronDown.codePoint);
    down->setToolTip(t.customersStatusMoveDown());
    down->setAccessibleName(t.customersStatusMoveDown());
    down->setMinimumSize(48, 48);
    line->addWidget(down);
    column->addLayout(line);

    auto* actions = new QWidget(body);
    auto* wrap = new WrapLayout(actions, 8, 8, Qt::AlignLeading);
    wrap->addWidget(button(
        QStringLiteral("ms-rename-") + id, t.customersStatusRename(), AppButtonVariant::secondary,
        [this, status] {
            startEditing(status);
            rebuild();
        },
        actions));
    // The default status already is the default, so this action is left out for it.
    if (!status.isDefault) {
        wrap->addWidget(button(
            QStringLiteral("ms-make-default-") + id, t.customersStatusMakeDefault(), AppButtonVariant::secondary,
            [this, id] { simple([this, id] { m_ports.setDefault(id); }); }, actions));
    }
    // For the default status the button stays in place without a handler, and the hint at the
    // bottom of the row goes with it. Another status must be made the default before this one can
    // be archived from here.
    wrap->addWidget(button(QStringLiteral("ms-archive-") + id, t.customersStatusArchive(), AppButtonVariant::secondary,
        status.isDefault ? std::function<void()>() : std::function<void()>([this, status] {
            askToArchive(status);
            rebuild();
        }),
        actions));
    column->addWidget(actions);
    if (status.isDefault)
        column->addWidget(mutedText(t.customersStatusDefaultHint(), body));
    return body;
}

QWidget* ManageStatusesBody::archivedCard(const CustomerStatusRow& status, QWidget* parent)
{
    auto* card = new StatusCard(parent);
    card->setObjectName(QStringLiteral("ms-") + status.id);
    auto* line = new QHBoxLayout();
    line->addWidget(new CustomerStatusChip(status.name, status.colorKey, {}, card), 0, Qt::AlignVCenter);
    line->addStretch(1);
    const QString id = status.id;
    // Restoring uses the same port as archiving, with false as the flag.
    line->addWidget(button(
        QStringLiteral("ms-restore-") + id, catalogueOf(this).customersStatusRestore(), AppButtonVariant::secondary,
        [this, id] { simple([this, id] { m_ports.archive(id, false); }); }, card));
    card->column()->addLayout(line);
    return card;
}

// Sets the state only; the caller must rebuild() to show the form. Any open archive question and
// old error are dropped.
void ManageStatusesBody::startEditing(const CustomerStatusRow& status)
{
    m_editName = status.name;
    m_askedId.reset();
    m_rowError.clear();
    m_editColor = status.colorKey;
    m_editedId = status.id;
}

void ManageStatusesBody::askToArchive(const CustomerStatusRow& status)
{
    m_editedId.reset();
    m_rowError.clear();
    m_askedId = status.id;
}

// Closes whichever form is open. The typed name and colour may stay behind, since startEditing()
// overwrites both before they are shown again.
void ManageStatusesBody::reset()
{
    m_editedId.reset();
    m_askedId.reset();
    m_rowError.clear();
}

// Runs one operation at a time and returns true only if it finished without throwing. A call made
// while another is under way returns false without running the operation or calling setError, so
// false does not always come with an error text.
bool ManageStatusesBody::run(
    const std::function<void()>& operation, const std::function<void(const QString&)>& setError)
{
    if (m_busy)
        return false;
    m_busy = true;
    try {
        // The operation is finished when this returns, so m_busy guards against calls that
        // re-enter from inside it. It is lowered before returning, so a redraw by the caller shows
        // buttons that are no longer busy.
        operation();
    } catch (...) {
        // Any exception type is caught, and current_exception() has to be read here, inside the
        // handler.
        setError(statusErrorText(catalogueOf(this), std::current_exception()));
        m_busy = false;
        return false;
    }
    m_busy = false;
    return true;
}

// For actions without a form. The result of run() can be ignored because a failure is already in
// m_rowError, which the redraw reads.
void ManageStatusesBody::simple(const std::function<void()>& operation)
{
    run(operation, [this](const QString& error) { m_rowError = error; });
    rebuild();
}

// Both checks run before the port is called. A refused name leaves m_editedId and m_editName as
// they are, so the form is redrawn with the text and the error.
void ManageStatusesBody::saveEdit(const CustomerStatusRow& status)
{
    const AppLocalizations t = catalogueOf(this);
    const QString name = m_editName.trimmed();
    if (name.isEmpty()) {
        m_rowError = t.customersStatusErrRequired();
        rebuild();
        return;
    }
    if (isDuplicateStatusName(name, namesOf(m_statuses.value_or(std::vector<CustomerStatusRow>()), status.id))) {
        m_rowError = t.customersStatusErrTaken();
        rebuild();
        return;
    }
    // Only what changed is passed on, with nullopt meaning unchanged. If "VIP" is edited to " VIP
    // " and gets a new colour, the trimmed name equals the old one, so newName is empty and only
    // the colour is sent.
    const std::optional<QString> color = m_editColor != status.colorKey ? std::optional(m_editColor) : std::nullopt;
    const std::optional<QString> newName = name != status.name ? std::optional(name) : std::nullopt;
    // `status` can refer to the copy held by the pressed button's handler, and a delivery during
    // the call retires that button. What the operation needs is copied first, and `status` is not
    // used after it.
    const QString id = status.id;
    if (run([this, color, newName, id] { m_ports.saveStatus(color, newName, id); },
            [this](const QString& error) { m_rowError = error; }))
        reset();
    rebuild();
}

// Keeps the member and the field's message in step; the add field's change handler reads the
// member to know whether there is something to clear.
void ManageStatusesBody::setAddError(const QString& error)
{
    m_addError = error;
    m_addField->setErrorText(error);
}

// Reports errors on the add field and leaves the list alone. The new status appears in the list
// when the watch delivers it, not through this method.
void ManageStatusesBody::add()
{
    const AppLocalizations t = catalogueOf(this);
    const QString name = m_addField->text().trimmed();
    if (name.isEmpty()) {
        setAddError(t.customersStatusErrRequired());
        return;
    }
    // Until the first delivery there are no names to compare with, so this check passes and any
    // refusal has to come from the port.
    if (isDuplicateStatusName(name, namesOf(m_statuses.value_or(std::vector<CustomerStatusRow>())))) {
        setAddError(t.customersStatusErrTaken());
        return;
    }
    const QString color = m_addColor;
    // No id marks a new status. On failure the typed name and colour stay in place for another
    // try.
    if (!run([this, color, name] { m_ports.saveStatus(color, name, std::nullopt); },
            [this](const QString& error) { setAddError(error); }))
        return;
    m_addField->setText({});
    // Member and swatches are set together, so the colour shown as selected is the one the next
    // add() sends.
    m_addColor = QStringLiteral("grey");
    m_addSwatches->setSelected(m_addColor);
    setAddError({});
}

AdaptiveSheet* showManageStatusesSheet(const QWidget* context, StatusSheetPorts ports, std::function<void()> closed)
{
    const AppLocalizations t = catalogueOf(context);
    AdaptiveSheetOptions sheet;
    sheet.title = t.customersStatusManage();
    // The builder keeps the ports and gives each body a copy, so it can be called more than once.
    sheet.builder = [ports = std::move(ports)](
                        QWidget& parent, AdaptiveSheet&) -> QWidget* { return new ManageStatusesBody(ports, &parent); };
    sheet.actions.push_back([label = t.commonClose()](QWidget& parent, AdaptiveSheet& owner) -> QWidget* {
        return button(
            QStringLiteral("ms-close"), label, AppButtonVariant::secondary, [&owner] { owner.close(); }, &parent);
    });
    // The sheet's result is ignored, as changes were already saved one by one. An empty `closed`
    // is allowed.
    return showAdaptiveSheet(context, std::move(sheet), [closed = std::move(closed)](std::optional<QVariant>) {
        if (closed)
            closed();
    });
}

} // namespace tarlex::ui
