// Chaining a Qt signal object onto a model event.
//
// The model's events are single std::function members, set once by their owner. A signal object
// that re-emits an event must not take it away from that owner: ChainEvent replaces the member
// by a handler that first calls the one that was there (if any) and then, while the signal
// object is alive, calls `fire` with the same arguments. A result comes from the handler that
// was there (ChainEventResult: `unset` when there was none, the value the model assumes for a
// missing handler) and is handed to `fire` first, so a signal can tell what the owner did.
//
// The signal object is watched through a QPointer, so it may go before or after the thing whose
// event it chained: after it is gone the chained handler only calls the one before it. Install
// the chain after the owner has bound the event: a later assignment to the member replaces the
// chain (and with it the re-emission).
#pragma once

#include <QObject>
#include <QPointer>

#include <functional>
#include <utility>

template <class... A, class Fire>
void ChainEvent(std::function<void(A...)> &event, QObject *owner, Fire fire)
{
    event = [prev = std::move(event), alive = QPointer<QObject>(owner), fire = std::move(fire)](A... args) {
        if (prev)
            prev(args...);
        if (alive)
            fire(args...);
    };
}

template <class R, class... A, class Fire>
void ChainEventResult(std::function<R(A...)> &event, QObject *owner, R unset, Fire fire)
{
    event = [prev = std::move(event), alive = QPointer<QObject>(owner), unset, fire = std::move(fire)](A... args) -> R {
        R result = prev ? prev(args...) : unset;
        if (alive)
            fire(result, args...);
        return result;
    };
}
