/*
 * Drives coroutine chains through a wait-and-resume cycle. Start takes over a routine's handle,
 * wraps it in a record and runs it until an awaitable stores a wait there through RegisterWait; a
 * later pass finds records whose wait is due and resumes them. Stopping only sets a flag, and
 * Compact destroys flagged records once passDepth_ is back to zero, since a pass or a first run
 * may still be using them.
 */
#include "engine/scene/RoutineScheduler.h"

#include <algorithm>
#include <exception>
#include <iterator>

#include "engine/core/Log.h"
#include "engine/core/Time.h"

namespace eng {

void RoutineSetCurrent(RoutineRecord* record, std::coroutine_handle<> current) noexcept {
    if (record) record->current = current;
}

std::coroutine_handle<> Routine::promise_type::FinalAwaiter::await_suspend(Handle h) noexcept {
    auto& p = h.promise();
    // When a nested routine ends, control passes straight to the one awaiting it, within the same
    // resume. A stopped chain, or a root with no continuation, returns to Run instead.
    if (p.continuation && p.record && !p.record->stopped) {
        p.record->current = p.continuation;
        return p.continuation;
    }
    return std::noop_coroutine();
}

void Routine::promise_type::unhandled_exception() {
    try {
        throw;
    } catch (const std::exception& e) {
        log::Error("Routine stopped by an exception: {}", e.what());
    } catch (...) {
        log::Error("Routine stopped by an unknown exception");
    }
    // The exception does not reach the awaiting routine: with the flag set, FinalAwaiter skips the
    // continuation, so the whole chain ends.
    if (record) record->stopped = true;
}

namespace {
void Register(Routine::Handle h, WaitKind kind, double seconds = 0.0) {
    RoutineRecord* r = h.promise().record;
    if (r && r->scheduler) r->scheduler->RegisterWait(*r, kind, seconds);
}
}  // namespace

void NextFrame::await_suspend(Routine::Handle h) const noexcept {
    Register(h, WaitKind::NextFrame);
}
void EndOfFrame::await_suspend(Routine::Handle h) const noexcept {
    Register(h, WaitKind::EndOfFrame);
}
void NextFixedStep::await_suspend(Routine::Handle h) const noexcept {
    Register(h, WaitKind::NextFixedStep);
}
void WaitSeconds::await_suspend(Routine::Handle h) const noexcept {
    Register(h, WaitKind::Seconds, seconds);
}
void WaitSecondsRealtime::await_suspend(Routine::Handle h) const noexcept {
    Register(h, WaitKind::SecondsRealtime, seconds);
}
void WaitUntil::await_suspend(Routine::Handle h) noexcept {
    RoutineRecord* r = h.promise().record;
    if (!r) return;
    // The record holds the condition while the chain is suspended; Run clears it before resuming.
    r->condition = std::move(condition);
    Register(h, WaitKind::Until);
}

RoutineScheduler::~RoutineScheduler() {
    for (auto& r : records_) r->stopped = true;
    passDepth_ = 0;
    Compact();
}

void RoutineScheduler::RegisterWait(RoutineRecord& r, WaitKind kind, double seconds) {
    r.wait = kind;
    r.waitFrame = time_.frameCount();
    // Pass raises passSerial_ before it scans, so a wait made between passes is below the next
    // serial, while one made during a pass equals it and is skipped.
    r.waitPass = passSerial_;
    if (kind == WaitKind::Seconds) r.wakeAt = time_.time() + seconds;
    if (kind == WaitKind::SecondsRealtime) r.wakeAt = time_.realtimeSinceStartup() + seconds;
}

RoutineHandle RoutineScheduler::Start(Routine routine, const Object* owner) {
    if (!routine.valid()) return {};
    if (owner && !owner->alive()) return {};
    auto rec = std::make_unique<RoutineRecord>();
    rec->scheduler = this;
    rec->id = nextId_++;
    rec->root = routine.release();
    rec->root.promise().record = rec.get();
    rec->current = rec->root;
    rec->owner = owner;
    if (owner) rec->ownerLife = owner->lifetime();
    RoutineRecord& r = *rec;
    records_.push_back(std::move(rec));
    ++passDepth_;  // the first run may start or stop other routines
    Run(r);
    --passDepth_;
    // The id is copied now because Compact may free the record behind r.
    const RoutineHandle handle{r.id};
    const bool ended = r.stopped;
    Compact();
    return ended ? RoutineHandle{} : handle;
}

void RoutineScheduler::Run(RoutineRecord& r) {
    r.wait = WaitKind::None;
    r.condition = nullptr;
    r.running = true;
    // Resumes the innermost coroutine, not the root; the chain climbs back through FinalAwaiter as
    // children finish.
    r.current.resume();
    r.running = false;
    if (r.root.done()) r.stopped = true;
}

// A routine that stops itself keeps executing up to its next suspension and is not resumed after
// that. An empty handle matches nothing, as ids start at 1.
void RoutineScheduler::Stop(RoutineHandle handle) {
    for (auto& r : records_)
        if (r->id == handle.id) r->stopped = true;
    Compact();
}

void RoutineScheduler::StopAllOwnedBy(const Object* owner) {
    for (auto& r : records_)
        if (r->owner == owner) r->stopped = true;
    Compact();
}

void RoutineScheduler::StopAll() {
    for (auto& r : records_) r->stopped = true;
    Compact();
}

bool RoutineScheduler::IsRunning(RoutineHandle handle) const {
    for (auto& r : records_)
        if (r->id == handle.id) return !r->stopped;
    return false;
}

size_t RoutineScheduler::runningCount() const {
    size_t n = 0;
    for (auto& r : records_) n += !r->stopped;
    return n;
}

template <class Ready>
void RoutineScheduler::Pass(Ready ready) {
    const uint64_t pass = ++passSerial_;
    ++passDepth_;
    // The count is fixed up front, so routines started by this pass are not visited. They may make
    // records_ reallocate, but r refers to the heap record, which stays put.
    const size_t n = records_.size();
    for (size_t i = 0; i < n; ++i) {
        RoutineRecord& r = *records_[i];
        if (r.stopped || r.running || r.waitPass >= pass) continue;
        if (r.owner && r.ownerLife.expired()) {
            r.stopped = true;
            continue;
        }
        if (ready(r)) Run(r);
    }
    --passDepth_;
    Compact();
}

void RoutineScheduler::ResumeFramePass() {
    const uint64_t frame = time_.frameCount();
    const double now = time_.time();
    const double real = time_.realtimeSinceStartup();
    Pass([&](RoutineRecord& r) {
        // A wait of 0.5 s made in frame 10 at time 2.0 gets wakeAt 2.5 and resumes in the first
        // later frame whose time reaches it; a zero wait still takes until frame 11.
        if (r.waitFrame >= frame) return false;
        switch (r.wait) {
            case WaitKind::NextFrame: return true;
            case WaitKind::Seconds: return now + 1e-9 >= r.wakeAt;
            case WaitKind::SecondsRealtime: return real + 1e-9 >= r.wakeAt;
            case WaitKind::Until: return !r.condition || r.condition();
            default: return false;
        }
    });
}

void RoutineScheduler::ResumeFixedStepPass() {
    Pass([](RoutineRecord& r) { return r.wait == WaitKind::NextFixedStep; });
}

void RoutineScheduler::ResumeEndOfFramePass() {
    Pass([](RoutineRecord& r) { return r.wait == WaitKind::EndOfFrame; });
}

void RoutineScheduler::Compact() {
    if (passDepth_ > 0) return;
    // Destroying a chain runs the destructors of its locals, which may stop (or start) further routines:
    // repeat until nothing stopped is left.
    for (;;) {
        // A record still running is kept even when stopped, since destroying a coroutine that is
        // not suspended is undefined behaviour.
        auto mid = std::stable_partition(records_.begin(), records_.end(),
                                         [](const auto& r) { return !r->stopped || r->running; });
        if (mid == records_.end()) break;
        std::vector<std::unique_ptr<RoutineRecord>> dead(std::make_move_iterator(mid),
                                                         std::make_move_iterator(records_.end()));
        records_.erase(mid, records_.end());
        // Keeps Start and Stop calls made by those destructors from re-entering the cleanup; the
        // loop picks up what they flag.
        ++passDepth_;
        for (auto& d : dead)
            if (d->root) d->root.destroy();
        --passDepth_;
    }
}

}  // namespace eng
