// A product saved in the editor while the builder of derived data holds the write lock for a step
// that no batch can split (an index over a large table, held from its first try): the editor's
// write waits for the lock in place, the window still meanwhile, so it stops the held step at
// once instead of waiting for most of its held time; the step is rolled back whole, for the
// builder to do again, and the product is saved.

#include "journey.h"

#include "data/db/database.h"
#include "data/db/db_errors.h"
#include "data/db/yielding_write.h"
#include "support/event_loop.h"

#include <QElapsedTimer>

#include <atomic>
#include <thread>

namespace write_behind_held_step_journey_test {

using namespace tarlex;

namespace {

// A held step of the builder on the program's file: a write, then minutes of work unless it is
// stopped, on a connection and thread of its own as the builder's.
class HeldBuilderStep {
public:
    explicit HeldBuilderStep(const QString& path)
        : m_path(path)
    {
        m_thread = std::thread([this] {
            std::unique_ptr<Database> db = Database::open(m_path);
            db->applyConnectionPragmas();
            db->yieldToOtherWriters();
            db->holdAgainstOtherWriters(true);
            try {
                db->transaction([&] {
                    db->execute(QStringLiteral("INSERT INTO kv (key, value) VALUES ('held-step', 'x')"));
                    m_started = true;
                    db->execute(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n "
                                               "WHERE i < 4000000000) SELECT COUNT(*) FROM n"));
                });
            } catch (const DatabaseError& error) {
                m_stopped = stoppedByAnotherWriter(error);
            }
            db->holdAgainstOtherWriters(false);
            m_ended = true;
        });
    }
    ~HeldBuilderStep()
    {
        // A step still running is stopped as a long wait would.
        while (!m_ended) {
            stopYieldingWrites(m_path, nullptr, kHeldWaitMs);
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        m_thread.join();
    }
    HeldBuilderStep(const HeldBuilderStep&) = delete;
    HeldBuilderStep& operator=(const HeldBuilderStep&) = delete;

    bool started() const { return m_started; }
    bool stopped() const { return m_stopped; }

private:
    QString m_path;
    std::atomic<bool> m_started = false;
    std::atomic<bool> m_stopped = false;
    std::atomic<bool> m_ended = false;
    std::thread m_thread;
};

class WriteBehindHeldStep : public journey::Journey {
protected:
    void SetUp() override
    {
        start();
        setUpLocalShop(QStringLiteral("en"), QStringLiteral("Shop"), QStringLiteral("Sam"), QStringLiteral("1357"));
    }

    int64_t products() const
    {
        return scalar(QStringLiteral("SELECT COUNT(*) FROM products WHERE deleted_at IS NULL")).toLongLong();
    }
};

TEST_F(WriteBehindHeldStep, AProductSavedInTheEditorStopsAHeldStepOfTheBuilderAtOnce)
{
    startProduct(QStringLiteral("Tea"), QStringLiteral("1050"));
    ASSERT_FALSE(HasFatalFailure());
    const int64_t before = products();
    HeldBuilderStep step(databasePath());
    ASSERT_TRUE(test::processEventsUntil([&] { return step.started(); }, 5000));

    QElapsedTimer saving;
    saving.start();
    click(QStringLiteral("form-save"));
    ASSERT_TRUE(test::processEventsUntil([&] { return products() == before + 1; }, 10000)) << "the form saves";
    EXPECT_LT(saving.elapsed(), kHeldWaitMs - 1000) << "the save did not wait for the held step";
    EXPECT_TRUE(step.stopped()) << "the held step gave way to the editor's write";
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM kv WHERE key = 'held-step'")).toLongLong(), 0)
        << "nothing of the stopped step is kept";
}

} // namespace

} // namespace write_behind_held_step_journey_test
