#pragma once

// The collapsible section at the end of the product form that keeps the fields most products
// never need. Its header ("more-toggle") names the section and, under the title, sums up
// what is set inside (warned parts in bold, at most two lines); the content ("more-content")
// opens and closes with a short size animation. The form owns whether it is open: a tap on
// the header only asks through `toggleRequested`.

#include "features/products/editor/state/more_summary.h"

#include <QAbstractButton>
#include <QPointer>
#include <QString>
#include <QVariantAnimation>
#include <QWidget>

#include <vector>

namespace tarlex::product_editor {

class MoreDetailsHeader final : public QAbstractButton {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(MoreDetailsHeader)

public:
    MoreDetailsHeader(const QString& title, QWidget* parent);

    void setSummary(std::vector<MoreSummaryItem> items);
    const std::vector<MoreSummaryItem>& summary() const { return m_items; }
    // The items joined by " · ", as the line reads before it is cut.
    QString summaryText() const;
    void setOpen(bool open);
    bool isOpen() const { return m_open; }
    // The summary lines drawn at the present width (at most two; the last one may end in an
    // ellipsis).
    QStringList shownSummaryLines() const;

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void nextCheckState() override { }

private:
    struct SummaryLines;
    SummaryLines layoutSummary(int width) const;
    int textWidth(int width) const;

    std::vector<MoreSummaryItem> m_items;
    bool m_open = false;
};

class MoreDetailsPanel final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(MoreDetailsPanel)

public:
    // Takes `content` over; the form passes catalogFormMoreSection as the title.
    MoreDetailsPanel(const QString& title, QWidget* content, QWidget* parent);

    void setSummary(std::vector<MoreSummaryItem> items) { m_header->setSummary(std::move(items)); }
    void setOpen(bool open);
    bool isOpen() const { return m_open; }

    MoreDetailsHeader* header() const { return m_header; }
    QWidget* contentArea() const { return m_area; }
    QWidget* content() const { return m_content; }
    // The size animation while it runs, or none.
    QVariantAnimation* animation() const { return m_animation; }

Q_SIGNALS:
    // A tap on the header: the owner decides and calls setOpen.
    void toggleRequested();

private:
    void settle();

    MoreDetailsHeader* m_header = nullptr;
    QWidget* m_area = nullptr;
    QWidget* m_content = nullptr;
    QPointer<QVariantAnimation> m_animation;
    bool m_open = false;
};

} // namespace tarlex::product_editor
