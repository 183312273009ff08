#pragma once

// The quick list's body under its top section: the loading and error views, the empty state
// (which offers a new row, one with the searched name or one with the searched code), or the
// grid's header and rows, with the add button floating over the cards and a cover that eats
// pointer input over the rows while a save runs.

#include "features/quick_list/view/quick_row_list.h"

#include <QWidget>

class QStackedLayout;

namespace tarlex::ui {
class AppButton;
}

namespace tarlex::quick_list {

struct QuickListUi;
class QuickGridHeader;

class QuickListBody final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(QuickListBody)

public:
    explicit QuickListBody(QWidget* parent);

    QuickRowList* list() const { return m_list; }
    // Shows the list as it stands; margin is the grid's at the sides.
    void update(const QuickListUi& ui, int margin, QuickRowsContent content);
    void placeOverlays();

Q_SIGNALS:
    void retryPressed();
    void addRowPressed(const FieldTexts& texts);
    void codeEntered(const QString& digits);
    void nearEnd();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void updateEmpty(const QuickListUi& ui);

    QStackedLayout* m_stack;
    QWidget* m_loadingView;
    QWidget* m_errorView;
    QWidget* m_emptyHolder;
    QString m_emptySignature;
    QWidget* m_listHolder;
    QuickGridHeader* m_header;
    QuickRowList* m_list;
    QWidget* m_blocker;
    ui::AppButton* m_addFloating;
};

} // namespace tarlex::quick_list
