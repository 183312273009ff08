#pragma once

// The sales summary behind the reports: the figures of the sold orders of each UTC day,
// summed once (reports::SalesPart, with the day's orders per UTC quarter hour for the day and
// hour buckets), and the same for aligned runs of 4, 16 and 64 days, so that a year's report
// takes over a few dozen summed spans instead of reading about a million lines. Any store
// zone keeps a quarter hour within one of its own, so the day and hour buckets come out as
// the orders' own times give them; a quarter hour across a change of the clock at another
// minute is read from its orders' times.
//
// Triggers on the orders, their lines and their payments mark the UTC day of every order they
// touch (before and after the change); a marked day and every run holding it is read from its
// orders until it is summed again. The days are first summed in batches on a worker,
// resuming where a stop left them; until every day is, and while a trigger is missing, the
// reports read the orders themselves. Each block keeps the version of the sums it holds
// (SalesPart::kVersion): one of an older program is read from its orders, and summed again
// by the next call that sums the marked days, so that a sum added since never reads as zero
// for the days summed before it. Like the "perf_" indexes it is ours alone, beside the
// versioned schema, and never part of a backup. It only changes how fast a report comes,
// never its figures.

#include "data/db/database.h"
#include "data/repositories/report_tallies.h"

#include <QString>

#include <cstdint>
#include <functional>
#include <optional>

namespace tarlex {

// Lays the summary out when it is missing or not ours, marks the days of blocks an older
// version summed, sums the days not yet summed and the runs above them (from then on the
// summary is used), then once each the days marked when it got there (days marked again
// meanwhile, today above all, wait for the next call), a batch per transaction,
// `betweenBatches` heard after each (false stops; the next call resumes).
// Reads every order once: for a worker, after the first screen.
void ensureReportSummary(Database& db, const std::function<bool()>& betweenBatches = {});

// True when the tables and every trigger are there as this program makes them and every day
// has been summed, so that a report may use it.
bool reportSummaryPresent(Database& db);

// True when it is present, no day is marked and every block holds the sums of now: the
// worker finds nothing to do.
bool reportSummarySettled(Database& db);

// Removes the tables and triggers. One transaction.
void dropReportSummary(Database& db);

// True for one of the summary's triggers exactly as this program creates it (`type`, `name`
// and `sql` as sqlite_schema holds them).
bool isReportSummaryObject(const QString& type, const QString& name, const QString& sql);

// What a summarized read hands over, in time order.
struct SummarizedSales {
    // An order read from the orders, as visitSalesInRange hands it over.
    SoldOrderVisitor order;
    // A summed span.
    std::function<void(const reports::SalesPart&)> part;
    // The valid orders of one currency in one quarter hour of a summed span (or one order at
    // its own time): their time, currency, count, total and tax.
    reports::SoldTimeCells::CellVisitor soldTimes;
};

// Hands the sold orders of [fromMs, toMs) over as `visit` says, the spans the summary holds
// in step as parts and the rest as orders; false (and nothing handed over) when the summary
// cannot be trusted. `timeZone` is the store's zone setting, which decides whether a quarter
// hour stays within one of the store's own.
bool visitSalesSummarized(
    Database& db, int64_t fromMs, int64_t toMs, const std::optional<QString>& timeZone, const SummarizedSales& visit);

} // namespace tarlex
