// Listening to a model event.
//
// The model's events are single std::function members, set once by their owner (the code that
// binds the model to the rest of the program, or a headless caller or test). Everybody else
// listens: ListenEvent turns the member into a fan-out that first calls the handler that was
// there (if any) and then every listener in the order they came, each with the same arguments.
// A listener belongs to a QObject (a window, a signal object) and is dropped once that object is
// destroyed, so any number of windows may listen and none has to take itself off when it
// closes; StopListening takes a listener off earlier. A handler may add or remove listeners, or
// destroy its own window, while the event runs.
//
// The windows listen to the kernels and the open project through the signal objects, which are
// listeners themselves (ChainEvent) and re-emit the events as Qt signals; ListenEvent serves the
// small models a window or the controller owns.
//
// A later assignment to the member replaces the fan-out with all its listeners: owners bind
// their events before anybody listens.
//
// ChainEventResult chains onto an event with a result: the result comes from the handler that
// was there (`unset` when there was none, the value the model assumes for a missing handler) and
// is handed to `fire` first, so a signal can tell what the owner did. Its `fire` is called while
// `owner` is alive.
#pragma once

#include <QObject>
#include <QPointer>

#include <algorithm>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace EventChainDetail {

template <class Sig>
struct TFanOut;

template <class... A>
struct TFanOut<void(A...)> {
    struct TListener {
        QPointer<QObject> receiver;
        std::function<void(A...)> handler;
        bool active = true;
    };
    struct TState {
        std::function<void(A...)> owner;
        std::vector<std::shared_ptr<TListener>> listeners;

        void Prune()
        {
            std::erase_if(listeners, [](const std::shared_ptr<TListener> &l) { return !l->active || !l->receiver; });
        }
    };

    std::shared_ptr<TState> state;

    void operator()(A... args) const
    {
        // The member may be reassigned by a handler: the state lives on until this call ends.
        const std::shared_ptr<TState> s = state;
        if (s->owner)
            s->owner(args...);
        // Listeners that come or go meanwhile: the ones there at the start are asked, the ones
        // taken off are skipped.
        const std::vector<std::shared_ptr<TListener>> listeners = s->listeners;
        for (const std::shared_ptr<TListener> &l : listeners)
            if (l->active && l->receiver)
                l->handler(args...);
        s->Prune();
    }
};

} // namespace EventChainDetail

// Adds `handler` as a listener of `event` for as long as `receiver` lives (receiver: not null).
template <class... A, class F>
void ListenEvent(std::function<void(A...)> &event, QObject *receiver, F handler)
{
    using TFan = EventChainDetail::TFanOut<void(A...)>;
    TFan *fan = event.template target<TFan>();
    if (!fan) {
        TFan made{std::make_shared<typename TFan::TState>()};
        made.state->owner = std::move(event);
        event = std::move(made);
        fan = event.template target<TFan>();
    }
    fan->state->Prune();
    fan->state->listeners.push_back(std::make_shared<typename TFan::TListener>(
        typename TFan::TListener{QPointer<QObject>(receiver), std::function<void(A...)>(std::move(handler)), true}));
}

// Takes every listener of `receiver` off `event` (nothing when it has none).
template <class... A>
void StopListening(std::function<void(A...)> &event, const QObject *receiver)
{
    using TFan = EventChainDetail::TFanOut<void(A...)>;
    TFan *fan = event.template target<TFan>();
    if (!fan)
        return;
    for (const auto &l : fan->state->listeners)
        if (l->receiver == receiver)
            l->active = false;
    fan->state->Prune();
}

// The number of listeners of `event` whose object is alive.
template <class... A>
int EventListeners(const std::function<void(A...)> &event)
{
    using TFan = EventChainDetail::TFanOut<void(A...)>;
    const TFan *fan = event.template target<TFan>();
    if (!fan)
        return 0;
    return int(std::count_if(fan->state->listeners.begin(), fan->state->listeners.end(),
                             [](const auto &l) { return l->active && l->receiver; }));
}

// A signal object's listener: `fire` runs after the owner's handler while `owner` is alive.
template <class... A, class Fire>
void ChainEvent(std::function<void(A...)> &event, QObject *owner, Fire fire)
{
    ListenEvent(event, owner, std::move(fire));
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
