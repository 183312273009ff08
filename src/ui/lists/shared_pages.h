#pragma once

// The rows of a paged list as the pages they came in: each page is made once, never changed
// and shared by every holder, so one more page costs one page, and a copy of the whole list
// costs a pointer per page.

#include <algorithm>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

namespace tarlex::ui {

template <class T> class SharedPages {
public:
    using Page = std::shared_ptr<const std::vector<T>>;

    SharedPages() = default;

    void append(Page page)
    {
        if (!page)
            return;
        m_ends.push_back(size() + int64_t(page->size()));
        m_pages.push_back(std::move(page));
    }
    void append(std::vector<T> rows) { append(std::make_shared<const std::vector<T>>(std::move(rows))); }

    int64_t size() const { return m_ends.empty() ? 0 : m_ends.back(); }
    bool empty() const { return size() == 0; }
    const std::vector<Page>& pages() const { return m_pages; }
    // Where page `page` starts among the rows.
    int64_t pageStart(size_t page) const { return page == 0 ? 0 : m_ends[page - 1]; }

    // The page that holds `row` (0 <= row < size()).
    size_t pageOf(int64_t row) const
    {
        return size_t(std::upper_bound(m_ends.begin(), m_ends.end(), row) - m_ends.begin());
    }
    const T& operator[](int64_t row) const
    {
        const size_t page = pageOf(row);
        return (*m_pages[page])[size_t(row - pageStart(page))];
    }

    // Whether page `page` of both is the very same page at the same place.
    bool samePage(const SharedPages& other, size_t page) const
    {
        return page < m_pages.size() && page < other.m_pages.size() && m_pages[page] == other.m_pages[page]
            && pageStart(page) == other.pageStart(page);
    }

private:
    std::vector<Page> m_pages {};
    std::vector<int64_t> m_ends {};
};

} // namespace tarlex::ui
