#pragma once
// Multicast events.
//
// An event keeps an ordered list of handlers. Handlers are called in the order they were added. The same
// member handler may be added twice; each Unsubscribe removes one occurrence (the most recent), so a
// subscriber that subscribed twice is still called once after one removal.
//
// Re-entrancy: a handler may subscribe or unsubscribe anything (itself included) while the event is being
// raised. Handlers added during a raise are first called by the next raise; handlers removed during a raise
// are not called any more, even later in the same raise. Removal leaves a hole that is compacted once the
// outermost raise returns, so delivery order stays stable.
//
// Lifetime: a handler bound with a lifetime token (see Subscribe(life, fn)) is skipped once the token's owner
// is gone, and dropped at the next raise or subscription (so an event that lives longer than its subscribers,
// a class-wide one heard by each scene's screens, does not pile up their handlers while it is never raised).
// Connections and events may die in any order. Main thread only.
#include <array>
#include <cstring>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace eng {

namespace detail {
struct SlotState {
    bool dead = false;
};
}  // namespace detail

// Ends one subscription. Copyable; disconnecting twice, or after the event died, does nothing.
class Connection {
public:
    Connection() = default;
    explicit Connection(std::weak_ptr<detail::SlotState> s) : state_(std::move(s)) {}
    void Disconnect() {
        if (auto s = state_.lock()) s->dead = true;
        state_.reset();
    }
    bool Connected() const {
        auto s = state_.lock();
        return s && !s->dead;
    }

private:
    std::weak_ptr<detail::SlotState> state_;
};

// A connection that disconnects when it goes out of scope.
class ScopedConnection {
public:
    ScopedConnection() = default;
    ScopedConnection(Connection c) : c_(std::move(c)) {}  // NOLINT(google-explicit-constructor)
    ScopedConnection(ScopedConnection&& o) noexcept : c_(std::exchange(o.c_, {})) {}
    ScopedConnection& operator=(ScopedConnection&& o) noexcept {
        if (this != &o) {
            c_.Disconnect();
            c_ = std::exchange(o.c_, {});
        }
        return *this;
    }
    ScopedConnection(const ScopedConnection&) = delete;
    ScopedConnection& operator=(const ScopedConnection&) = delete;
    ~ScopedConnection() { c_.Disconnect(); }
    void Disconnect() { c_.Disconnect(); }
    bool Connected() const { return c_.Connected(); }

private:
    Connection c_;
};

template <class... Args>
class Event {
public:
    using Handler = std::function<void(Args...)>;

    Event() = default;
    Event(const Event&) = delete;
    Event& operator=(const Event&) = delete;

    // Adds a handler; the returned connection can remove it.
    Connection Subscribe(Handler fn) { return Add(std::move(fn), nullptr, {}, {}, false); }

    // Adds a handler that is dropped once `life` expires (the subscriber was destroyed).
    Connection Subscribe(std::weak_ptr<const void> life, Handler fn) {
        return Add(std::move(fn), nullptr, {}, std::move(life), true);
    }

    // Adds obj->method. Remove it again with Unsubscribe(obj, method).
    template <class T>
    Connection Subscribe(T* obj, void (T::*method)(Args...)) {
        return Add([obj, method](Args... a) { (obj->*method)(std::forward<Args>(a)...); }, obj, KeyOf(method),
                   {}, false);
    }

    // Removes the most recently added live occurrence of obj->method. Returns whether one was found.
    template <class T>
    bool Unsubscribe(T* obj, void (T::*method)(Args...)) {
        const auto key = KeyOf(method);
        for (auto it = slots_.rbegin(); it != slots_.rend(); ++it) {
            Slot& s = **it;
            if (!s.state->dead && s.obj == obj && s.key == key) {
                s.state->dead = true;
                Compact();
                return true;
            }
        }
        return false;
    }

    // Removes every handler bound to obj.
    void UnsubscribeAll(const void* obj) {
        for (auto& s : slots_)
            if (s->obj == obj) s->state->dead = true;
        Compact();
    }

    void Raise(Args... args) {
        ++depth_;
        const size_t n = slots_.size();  // handlers added during this raise wait for the next one
        for (size_t i = 0; i < n; ++i) {
            std::shared_ptr<Slot> s = slots_[i];  // keeps the handler alive if it removes itself
            if (s->state->dead) continue;
            if (s->hasLife && s->life.expired()) {
                s->state->dead = true;
                continue;
            }
            s->fn(args...);
        }
        --depth_;
        Compact();
    }
    void operator()(Args... args) { Raise(std::forward<Args>(args)...); }

    // Live handlers.
    size_t Count() const {
        size_t n = 0;
        for (auto& s : slots_)
            if (!s->state->dead && !(s->hasLife && s->life.expired())) ++n;
        return n;
    }
    bool Empty() const { return Count() == 0; }
    void Clear() {
        for (auto& s : slots_) s->state->dead = true;
        Compact();
    }

private:
    using Key = std::array<unsigned char, 2 * sizeof(void*)>;
    struct Slot {
        Handler fn;
        const void* obj = nullptr;
        Key key{};
        std::weak_ptr<const void> life;
        bool hasLife = false;
        std::shared_ptr<detail::SlotState> state = std::make_shared<detail::SlotState>();
    };

    template <class M>
    static Key KeyOf(M method) {
        static_assert(sizeof(M) <= sizeof(Key), "member pointer larger than expected");
        Key k{};
        std::memcpy(k.data(), &method, sizeof(M));
        return k;
    }

    Connection Add(Handler fn, const void* obj, Key key, std::weak_ptr<const void> life, bool hasLife) {
        auto s = std::make_shared<Slot>();
        s->fn = std::move(fn);
        s->obj = obj;
        s->key = key;
        s->life = std::move(life);
        s->hasLife = hasLife;
        Connection c(s->state);
        Compact();
        slots_.push_back(std::move(s));
        return c;
    }

    void Compact() {
        if (depth_ > 0) return;
        std::erase_if(slots_, [](const std::shared_ptr<Slot>& s) {
            if (s->hasLife && s->life.expired()) s->state->dead = true;
            return s->state->dead;
        });
    }

    std::vector<std::shared_ptr<Slot>> slots_;
    int depth_ = 0;
};

}  // namespace eng
