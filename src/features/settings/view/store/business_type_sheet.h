#pragma once

// Changing the shop type: the sheet offers every type, shows what a change of the picked type
// switches and what blocks it (table bills still open, table data still waiting for the push),
// optionally adds the new type's usual categories, and changes the type in one transaction
// that checks the blocking counts again. Nothing is deleted.

#include "core/profiles/business_type_change.h"
#include "data/db/generated/store_tables.g.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

namespace tarlex::state {
class ProviderContainer;
}

class QVBoxLayout;

namespace tarlex::store_settings {

enum class BusinessTypeOutcome { changed, changedCloud };

// What the sheet's body and its action buttons share.
class BusinessTypeSheetController final : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(BusinessTypeSheetController)

public:
    explicit BusinessTypeSheetController(QObject* parent = nullptr)
        : QObject(parent)
    {
    }

    const std::optional<QString>& picked() const { return m_picked; }
    bool blocked() const { return m_blocked; }
    bool applying() const { return m_applying; }

    void pick(const std::optional<QString>& type, bool blocked);
    void back() { pick(std::nullopt, false); }
    // Runs the body's change once at a time.
    void confirm();
    void setApply(std::function<void()> apply) { m_apply = std::move(apply); }

Q_SIGNALS:
    void changed();

private:
    std::optional<QString> m_picked;
    bool m_blocked = false;
    bool m_applying = false;
    std::function<void()> m_apply;
};

class BusinessTypeSheetBody final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(BusinessTypeSheetBody)

public:
    using Close = std::function<void(BusinessTypeOutcome)>;
    BusinessTypeSheetBody(state::ProviderContainer& container, StoreRow store, BusinessTypeSheetController& controller,
        Close close, QWidget* parent = nullptr);

    bool addCategories() const { return m_categories; }
    const std::optional<TypeChangeFacts>& facts() const { return m_facts; }
    const QString& error() const { return m_error; }
    void pick(const QString& type);
    void setAddCategories(bool on);

private:
    void load();
    void apply();
    void rebuild();
    void buildChoice(QVBoxLayout* column);
    void buildSummary(QVBoxLayout* column, const QString& picked);

    state::ProviderContainer& m_container;
    StoreRow m_store;
    BusinessTypeSheetController& m_controller;
    Close m_close;
    bool m_categories = false;
    QString m_error;
    std::optional<TypeChangeFacts> m_facts;
    QPointer<QWidget> m_content;
};

// Opens the sheet over the context's window; `done` gets the outcome of a change, or none
// when the sheet is closed without one.
void showBusinessTypeSheet(QWidget* context, state::ProviderContainer& container, const StoreRow& store,
    std::function<void(std::optional<BusinessTypeOutcome>)> done);

// The shop type card of the store form: the type now and the button that changes it.
class BusinessTypeCard final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(BusinessTypeCard)

public:
    explicit BusinessTypeCard(state::ProviderContainer& container, QWidget* parent = nullptr);
    void openSheet();

private:
    void rebuild();

    state::ProviderContainer& m_container;
    QVBoxLayout* m_layout = nullptr;
    QWidget* m_card = nullptr;
};

} // namespace tarlex::store_settings
