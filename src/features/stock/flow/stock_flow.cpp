/*
 * Carries out stock bookings and lot changes on a repository that it gets through its ports. The
 * ports are asked again on every call, so nothing they return is kept between calls. stock()
 * stands before every write and throws if there is no repository, while the other ports may be
 * unset and then give an empty or false answer.
 */
#include "features/stock/flow/stock_flow.h"

#include "data/repositories/stock_repository.h"

#include <stdexcept>

namespace tarlex::stock {

StockFlow::StockFlow(StockPorts ports)
    : m_ports(std::move(ports))
{
}

// Both an unset port and one that returns null end in the exception, so callers can use the result
// without a check. The shared pointer keeps the repository alive for the length of the call.
std::shared_ptr<StockRepository> StockFlow::stock() const
{
    std::shared_ptr<StockRepository> repository = m_ports.stock ? m_ports.stock() : nullptr;
    if (!repository)
        throw std::logic_error("no stock repository");
    return repository;
}

std::optional<QString> StockFlow::actor() const
{
    return m_ports.actor ? m_ports.actor() : std::nullopt;
}

std::optional<ProductLots> StockFlow::lotsOf(const QString& productId) const
{
    return stock()->lotsOf(productId);
}

bool StockFlow::lotsModule() const
{
    return m_ports.lotsModule && m_ports.lotsModule();
}

QString StockFlow::storeToday() const
{
    return m_ports.storeToday ? m_ports.storeToday() : QString();
}

// With the lots module off, the typed number is dropped and the lot gets none.
std::optional<QString> StockFlow::lotNumberOf(const QString& typed) const
{
    return lotsModule() ? lotNumberOrNull(typed) : std::nullopt;
}

StockBooked StockFlow::book(const StockBooking& booking) const
{
    const std::shared_ptr<StockRepository> repository = stock();
    // The actor comes from the port; booking.actor is not read here.
    const std::optional<QString> by = actor();
    StockBooked booked;
    booked.deltaMilli = stockDeltaMilli(booking.op, booking.quantityMilli, booking.currentMilli, booking.minus);
    // This must come before the general case, since adjustStock() takes no expiry day and the day
    // would be lost.
    if (booking.expiryDay && booking.op == StockOp::purchase) {
        booked.movementId = repository->receiveStock(
            booking.quantityMilli, *booking.expiryDay, booking.lotNumber, booking.note, booking.productId, by);
        booked.recorded = true;
        return booked;
    }
    if (booking.op == StockOp::count) {
        booked.movementId = repository->countStock(booking.quantityMilli, booking.productId, by, booking.note);
        booked.recorded = booked.movementId.has_value();
        return booked;
    }
    booked.movementId
        = repository->adjustStock(booked.deltaMilli, booking.note, booking.productId, stockOpTypeKey(booking.op), by);
    booked.recorded = true;
    return booked;
}

void StockFlow::assignLot(
    const QString& productId, int64_t quantityMilli, const QString& day, const QString& lotNumber) const
{
    stock()->assignLot(day, lotNumberOf(lotNumber), productId, quantityMilli, actor());
}

void StockFlow::writeOffLot(const QString& lotId, int64_t quantityMilli) const
{
    stock()->writeOffLot(lotId, quantityMilli, actor());
}

void StockFlow::deleteLot(const QString& lotId) const
{
    stock()->deleteLot(lotId, actor());
}

void StockFlow::updateLot(const Lot& lot, const QString& day, const QString& lotNumber) const
{
    // With the module off, the lot keeps the number it has. Using lotNumberOf() here would give no
    // number, and a change of day alone would then pass an empty one to the repository.
    const std::optional<QString> number = lotsModule() ? lotNumberOrNull(lotNumber) : lot.lotNumber;
    stock()->updateLot(lot.id, day, number);
}

} // namespace tarlex::stock
