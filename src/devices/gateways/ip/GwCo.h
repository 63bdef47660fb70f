// Sequences of Modbus transfers written as coroutines: a sequence reads as the steps it takes, and
// every transfer or pause suspends it until the event loop brings the answer, so the window is
// never blocked. TGwCo<T> is a lazily started coroutine that a caller awaits; TGwRunner starts
// the outermost one, is told its result and destroys an unfinished one when it goes (a window
// closed in the middle of a sequence), after which no answer resumes it.
//
// Two kinds of temporary must not appear in the full expression of a co_await, because GCC 12
// destroys them twice (a vector's buffer freed twice, a weak_ptr's count released once too often):
// an aggregate built in place (a plain struct or a std::array, braced or parenthesised) and a
// conditional expression choosing between objects with destructors (c ? text : QString()). The
// awaiters and the requests the sequences pass have constructors for that reason; a value built
// before the co_await and passed by name is always safe. Likewise a result is taken into a named
// variable before it is tested: a TGwCo<bool> step that tested "co_await ... < 0" in its if and
// returned from the branch was resumed in a state it did not have (GCC 12, an illegal
// instruction).
#pragma once

#include <QObject>
#include <QTimer>
#include <coroutine>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <utility>

template <typename T>
class [[nodiscard]] TGwCo {
public:
    struct promise_type {
        std::optional<T> value;
        std::coroutine_handle<> continuation;
        std::function<void(const T &)> onDone; // the outermost coroutine's listener

        TGwCo get_return_object() { return TGwCo(std::coroutine_handle<promise_type>::from_promise(*this)); }
        std::suspend_always initial_suspend() noexcept { return {}; }
        struct FinalAwaiter {
            bool await_ready() noexcept { return false; }
            std::coroutine_handle<> await_suspend(std::coroutine_handle<promise_type> h) noexcept
            {
                promise_type &p = h.promise();
                if (p.continuation)
                    return p.continuation;
                if (p.onDone) {
                    // The listener may start the next sequence, which frees this frame: take
                    // what it needs out of the frame first.
                    T v = *p.value;
                    auto f = std::move(p.onDone);
                    f(v);
                }
                return std::noop_coroutine();
            }
            void await_resume() noexcept {}
        };
        FinalAwaiter final_suspend() noexcept { return {}; }
        void return_value(T v) { value = std::move(v); }
        void unhandled_exception() noexcept { std::terminate(); }
    };
    using Handle = std::coroutine_handle<promise_type>;

    TGwCo() = default;
    explicit TGwCo(Handle h) : h_(h) {}
    TGwCo(TGwCo &&o) noexcept : h_(std::exchange(o.h_, {})) {}
    TGwCo &operator=(TGwCo &&o) noexcept
    {
        if (this != &o) {
            if (h_)
                h_.destroy();
            h_ = std::exchange(o.h_, {});
        }
        return *this;
    }
    TGwCo(const TGwCo &) = delete;
    TGwCo &operator=(const TGwCo &) = delete;
    ~TGwCo()
    {
        if (h_)
            h_.destroy();
    }

    bool await_ready() const noexcept { return false; }
    std::coroutine_handle<> await_suspend(std::coroutine_handle<> caller) noexcept
    {
        h_.promise().continuation = caller;
        return h_;
    }
    T await_resume() { return std::move(*h_.promise().value); }

    Handle handle() const { return h_; }
    bool done() const { return h_ && h_.done(); }

private:
    Handle h_;
};

// Runs one outermost sequence at a time and hands out the token that answers check before they
// resume a suspended sequence.
class TGwRunner {
public:
    TGwRunner() : alive_(std::make_shared<bool>(true)) {}
    ~TGwRunner()
    {
        *alive_ = false;
        running_ = TGwCo<int>(); // destroys an unfinished sequence with its locals
    }
    TGwRunner(const TGwRunner &) = delete;
    TGwRunner &operator=(const TGwRunner &) = delete;

    bool Busy() const { return busy_; }
    // Starts the sequence; done is told its result when it ends (not when it is destroyed).
    bool Start(TGwCo<int> co, std::function<void(int)> done)
    {
        if (busy_)
            return false;
        busy_ = true;
        running_ = std::move(co);
        running_.handle().promise().onDone = [this, done = std::move(done)](const int &r) {
            busy_ = false;
            if (done)
                done(r);
        };
        running_.handle().resume();
        return true;
    }
    std::weak_ptr<bool> Token() const { return alive_; }

private:
    std::shared_ptr<bool> alive_;
    TGwCo<int> running_;
    bool busy_ = false;
};

// Resumes h later from the event loop unless the token's runner has gone.
inline void GwResumeLater(QObject *context, int ms, std::coroutine_handle<> h, std::weak_ptr<bool> token)
{
    QTimer::singleShot(ms, context, [h, token] {
        if (auto t = token.lock(); t && *t)
            h.resume();
    });
}
