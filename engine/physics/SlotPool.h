#pragma once
// Internal to engine/physics: the pools behind the physics world's generational handles.
//
// A pool hands out slots. A slot is named by (index, generation); freeing it resets its record and bumps the
// generation, so every reference to it reads as none from then on, and a slot reused by a new record is not
// reached through an old reference. Records never move (the world's own lists may point at live records),
// and the most recently freed slot is reused first, as in the tween pool.
#include <cstdint>
#include <deque>
#include <vector>

namespace eng::detail {

// A slot of one pool. Generation 0 names nothing (live slots start at 1).
struct SlotRef {
    uint32_t index = 0;
    uint32_t generation = 0;
    bool operator==(const SlotRef&) const = default;
};

template <class T>
class SlotPool {
public:
    // A fresh record in a free slot (or a new one).
    SlotRef Add() {
        uint32_t index;
        if (free_.empty()) {
            index = static_cast<uint32_t>(slots_.size());
            slots_.emplace_back();
        } else {
            index = free_.back();
            free_.pop_back();
        }
        Slot& s = slots_[index];
        s.live = true;
        return SlotRef{index, s.generation};
    }

    // The record `ref` names, or null when its slot was freed (or `ref` names nothing).
    T* Get(SlotRef ref) {
        if (ref.index >= slots_.size()) return nullptr;
        Slot& s = slots_[ref.index];
        return s.live && s.generation == ref.generation ? &s.item : nullptr;
    }
    const T* Get(SlotRef ref) const { return const_cast<SlotPool*>(this)->Get(ref); }

    // Resets the record and retires `ref`; a stale or empty `ref` does nothing.
    void Free(SlotRef ref) {
        if (!Get(ref)) return;
        Slot& s = slots_[ref.index];
        s.item = T{};
        s.live = false;
        if (++s.generation == 0) s.generation = 1;  // 0 names nothing
        free_.push_back(ref.index);
    }

    size_t slots() const { return slots_.size(); }

private:
    struct Slot {
        T item{};
        uint32_t generation = 1;
        bool live = false;
    };
    std::deque<Slot> slots_;
    std::vector<uint32_t> free_;
};

}  // namespace eng::detail
