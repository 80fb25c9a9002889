#pragma once
// The base of everything that lives in a world (game objects, their transforms and components), and the weak
// reference the game keeps to them.
//
// An object is alive from construction until it is destroyed; destroying expires its lifetime token, so a
// WeakRef to it reads as none from then on (the memory itself is released at the end of the frame, which
// keeps raw pointers valid for the rest of the current call). Instance ids are unique in the process and grow
// with creation order, so they give a stable, deterministic order for sorting.
#include <cstdint>
#include <memory>
#include <type_traits>

namespace eng {

class Object {
public:
    Object();
    virtual ~Object();
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;

    uint64_t instanceId() const { return id_; }
    // False once destroyed.
    bool alive() const { return static_cast<bool>(life_); }
    // Expires when this object is destroyed. Events use it to drop handlers of dead subscribers.
    std::weak_ptr<const void> lifetime() const { return life_; }

protected:
    void ExpireLifetime() { life_.reset(); }

private:
    std::shared_ptr<const char> life_;
    uint64_t id_;
};

// A reference that reads as none once its object is destroyed. T may be an interface implemented by a
// component: the reference finds the component's lifetime through the object it is part of.
template <class T>
class WeakRef {
public:
    WeakRef() = default;
    WeakRef(std::nullptr_t) {}   // NOLINT(google-explicit-constructor)
    WeakRef(T* p) { Reset(p); }  // NOLINT(google-explicit-constructor)
    template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
    WeakRef(const WeakRef<U>& o) : ptr_(o.get()), life_(o.life_) {  // NOLINT(google-explicit-constructor)
        if (!ptr_) life_.reset();
    }

    void Reset(T* p = nullptr) {
        ptr_ = p;
        life_.reset();
        if (!p) return;
        const Object* o = nullptr;
        if constexpr (std::is_base_of_v<Object, std::remove_cv_t<T>>)
            o = p;
        else
            o = dynamic_cast<const Object*>(p);
        if (o && o->alive())
            life_ = o->lifetime();
        else
            ptr_ = nullptr;
    }

    T* get() const { return life_.expired() ? nullptr : ptr_; }
    T* operator->() const { return get(); }
    T& operator*() const { return *get(); }
    explicit operator bool() const { return get() != nullptr; }
    bool operator==(const WeakRef& o) const { return get() == o.get(); }
    bool operator==(const T* p) const { return get() == p; }

private:
    template <class U>
    friend class WeakRef;
    T* ptr_ = nullptr;
    std::weak_ptr<const void> life_;
};

}  // namespace eng
