// The Tween facade: every call goes to the current engine's manager, or does nothing without one.
#include "engine/tween/Tween.h"

#include "engine/core/Log.h"

namespace eng {

namespace tween_detail {

TweenManager* ManagerOrLog() {
    TweenManager* m = TweenManager::Current();
    // Shared by Start, DelayedCall and Sequence: whichever first finds no manager uses up the one
    // message, and a manager appearing later does not reset it.
    static bool logged = false;
    if (!m && !logged) {
        logged = true;
        log::Error("Tween: the engine has no TweenManager module; tweens and delayed calls do nothing");
    }
    return m;
}

TweenHandle Start(TweenSetup&& setup) {
    TweenManager* m = ManagerOrLog();
    // Without a manager `setup` is not moved from, and the default handle carries manager serial
    // 0, which FindManager rejects at once.
    return m ? m->Create(std::move(setup)) : TweenHandle{};
}

}  // namespace tween_detail

TweenHandle Tween::DelayedCall(float seconds, std::function<void()> fn, bool ignoreTimeScale) {
    TweenManager* m = tween_detail::ManagerOrLog();
    // Without a manager `fn` is destroyed on return and never runs.
    return m ? m->DelayedCall(seconds, std::move(fn), ignoreTimeScale) : TweenHandle{};
}
SequenceHandle Tween::Sequence() {
    TweenManager* m = tween_detail::ManagerOrLog();
    return m ? m->Sequence() : SequenceHandle{};
}
// Asks Current() directly, as do the calls by target below: a missing manager returns 0 here
// without logging or using up the single error.
int Tween::KillAll(bool complete) {
    TweenManager* m = TweenManager::Current();
    return m ? m->KillAll(complete) : 0;
}
// `target` is only passed on as an address, never dereferenced here.
int Tween::Kill(const void* target, bool complete) {
    TweenManager* m = TweenManager::Current();
    return m ? m->Kill(target, complete) : 0;
}
int Tween::Complete(const void* target) {
    TweenManager* m = TweenManager::Current();
    return m ? m->Complete(target) : 0;
}
int Tween::Pause(const void* target) {
    TweenManager* m = TweenManager::Current();
    return m ? m->Pause(target) : 0;
}
int Tween::Play(const void* target) {
    TweenManager* m = TweenManager::Current();
    return m ? m->Play(target) : 0;
}

}  // namespace eng
