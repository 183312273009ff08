/*
 * Passes product rows from a reading thread to the caller of next through a bounded queue. One
 * mutex guards the queue and the end, stop and failure state, and one condition variable wakes
 * both sides: the producer when there is room, the reader when a row or the end arrives.
 */
#include "data/backup/product_row_feed.h"

#include "data/backup/tarlex_format.h"

#include <algorithm>
#include <utility>

namespace tarlex::backup {

// A bound of 0 is raised to 1, since the producer would otherwise never find room and next would
// wait forever.
ProductRowFeed::ProductRowFeed(std::shared_ptr<const TarlexContent> content, std::size_t ahead)
    : m_content(std::move(content))
    , m_ahead(std::max<std::size_t>(1, ahead))
    , m_thread([this] { produce(); })
{
}

ProductRowFeed::~ProductRowFeed()
{
    {
        const std::lock_guard lock(m_mutex);
        m_stopping = true;
    }
    m_changed.notify_all();
    m_thread.join();
}

std::optional<nlohmann::ordered_json> ProductRowFeed::next()
{
    std::unique_lock lock(m_mutex);
    m_changed.wait(lock, [this] { return !m_rows.empty() || m_ended; });
    if (m_rows.empty()) {
        // Taking the failure out means it is thrown once; later calls return none.
        if (m_failure)
            std::rethrow_exception(std::exchange(m_failure, nullptr));
        return std::nullopt;
    }
    nlohmann::ordered_json row = std::move(m_rows.front());
    m_rows.pop_front();
    lock.unlock();
    m_changed.notify_all();
    return row;
}

void ProductRowFeed::produce()
{
    std::exception_ptr failure;
    try {
        m_content->forEachProduct([this](nlohmann::ordered_json&& row) {
            std::unique_lock lock(m_mutex);
            m_changed.wait(lock, [this] { return m_rows.size() < m_ahead || m_stopping; });
            if (m_stopping)
                return false;
            m_rows.push_back(std::move(row));
            lock.unlock();
            m_changed.notify_all();
            return true;
        });
    } catch (...) {
        failure = std::current_exception();
    }
    {
        const std::lock_guard lock(m_mutex);
        m_ended = true;
        m_failure = failure;
    }
    m_changed.notify_all();
}

} // namespace tarlex::backup
