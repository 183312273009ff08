#pragma once

// The product rows of a backup's catalog handed out one at a time to a reader that asks for
// them (the import's batches), while the file streams them on a thread of the feed's own. At
// most a bounded number of rows wait between the two, so that memory stays near one batch of
// rows whatever the catalogue's size.

#include <nlohmann/json.hpp>

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <exception>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

namespace tarlex::backup {

struct TarlexContent;

class ProductRowFeed {
public:
    explicit ProductRowFeed(std::shared_ptr<const TarlexContent> content, std::size_t ahead = 512);
    // Stops the stream and waits for its thread.
    ~ProductRowFeed();
    ProductRowFeed(const ProductRowFeed&) = delete;
    ProductRowFeed& operator=(const ProductRowFeed&) = delete;

    // The next row in the file's order, none after the last; the stream's failure (a file that
    // no longer reads as it was checked) is thrown once the rows before it were handed out.
    std::optional<nlohmann::ordered_json> next();

private:
    void produce();

    std::shared_ptr<const TarlexContent> m_content;
    std::size_t m_ahead;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::deque<nlohmann::ordered_json> m_rows;
    bool m_ended = false;
    bool m_stopping = false;
    std::exception_ptr m_failure;
    std::thread m_thread; // last: it starts once the rest is made
};

} // namespace tarlex::backup
