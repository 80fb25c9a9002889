// Handles: how a TweenId finds its record, and the operations of TweenRef on it.
//
// A handle is (manager serial, slot, generation). It resolves only while all three still match: the
// manager is alive (serials are never reused, so a handle kept across an engine restart finds nothing
// instead of another manager's tween), the slot is in its pool, and the slot's record is Alive with the
// generation the handle was made with. Releasing a slot bumps its generation, so once a tween is over its
// slot can serve a new tween while every old handle reads as inactive: the game keeps handles in fields and
// calls Kill or Pause on them later without checking first. A Dead record (killed or completed during this
// update's pass, reclaimed after it) already reads as inactive too.
//
// Control of a tween inside a sequence belongs to the sequence: the calls that would move it on its own
// (Kill, Complete, Pause, Play, Restart, Rewind, SetLoops, SetDelay, SetSpeedBased) are refused with a
// warning.
#include "engine/tween/TweenHandle.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/core/Log.h"
#include "engine/scene/Object.h"
#include "engine/tween/TweenManager.h"
#include "engine/tween/TweenPool.h"

namespace eng {

using tween_detail::Kind;
using tween_detail::Life;
using Record = tween_detail::Record;

namespace {

std::vector<TweenManager*>& LiveManagers() {
    static std::vector<TweenManager*> managers;
    return managers;
}
uint32_t g_nextSerial = 1;

bool Refuse(bool nested, const char* what) {
    if (nested)
        log::Warning("TweenManager: {} on a tween inside a sequence; control the sequence instead", what);
    return nested;
}

}  // namespace

uint32_t TweenManager::Register(TweenManager* manager) {
    LiveManagers().push_back(manager);
    return g_nextSerial++;
}

void TweenManager::Unregister(TweenManager* manager) {
    std::erase(LiveManagers(), manager);
}

TweenManager* TweenManager::FindManager(uint32_t serial) {
    if (serial == 0) return nullptr;
    for (TweenManager* m : LiveManagers())
        if (m->serial_ == serial) return m;
    return nullptr;
}

Record* TweenManager::Find(TweenId id, TweenManager** owner) {
    TweenManager* m = FindManager(id.manager);
    if (!m || id.index >= m->pool_->size()) return nullptr;
    Record& r = m->Rec(id.index);
    if (r.generation != id.generation || r.life != Life::Alive) return nullptr;
    if (owner) *owner = m;
    return &r;
}

// ---------------------------------------------------------------------------------------------------------
// Reading

bool TweenRef::IsActive() const {
    return TweenManager::Find(id_) != nullptr;
}
bool TweenRef::IsPlaying() const {
    const auto* r = TweenManager::Find(id_);
    return r && r->playing && !r->completeFired;
}
bool TweenRef::IsComplete() const {
    const auto* r = TweenManager::Find(id_);
    return r && r->completeFired;
}
float TweenRef::Elapsed(bool includeLoops) const {
    const auto* r = TweenManager::Find(id_);
    if (!r) return 0.0f;
    if (r->completeFired) return includeLoops ? r->duration * std::max(1, r->loops) : r->duration;
    return static_cast<float>(r->position + (includeLoops ? double(r->duration) * r->completedLoops : 0.0));
}
float TweenRef::Duration(bool includeLoops) const {
    const auto* r = TweenManager::Find(id_);
    if (!r) return 0.0f;
    if (!includeLoops) return r->duration;
    return r->loops < 0 ? std::numeric_limits<float>::infinity() : r->duration * r->loops;
}
int TweenRef::CompletedLoops() const {
    const auto* r = TweenManager::Find(id_);
    return r ? r->completedLoops : 0;
}
const void* TweenRef::target() const {
    const auto* r = TweenManager::Find(id_);
    return r ? r->target : nullptr;
}

// ---------------------------------------------------------------------------------------------------------
// Control

void TweenRef::Kill(bool complete) const {
    TweenManager* m = nullptr;
    auto* r = TweenManager::Find(id_, &m);
    if (!r || Refuse(r->nested, "Kill")) return;
    m->KillRecord(*r, complete);
}
void TweenRef::Complete() const {
    TweenManager* m = nullptr;
    auto* r = TweenManager::Find(id_, &m);
    if (!r || Refuse(r->nested, "Complete")) return;
    m->CompleteRecord(*r);
}
void TweenRef::Pause() const {
    auto* r = TweenManager::Find(id_);
    if (!r || Refuse(r->nested, "Pause")) return;
    r->playing = false;
}
void TweenRef::Play() const {
    auto* r = TweenManager::Find(id_);
    if (!r || Refuse(r->nested, "Play")) return;
    if (!r->completeFired) r->playing = true;
}
void TweenRef::Restart(bool includeDelay) const {
    TweenManager* m = nullptr;
    auto* r = TweenManager::Find(id_, &m);
    if (!r || Refuse(r->nested, "Restart")) return;
    m->RewindRecord(*r);
    r->delayElapsed = includeDelay ? 0.0 : r->delay;
    r->playing = true;
}
void TweenRef::Rewind() const {
    TweenManager* m = nullptr;
    auto* r = TweenManager::Find(id_, &m);
    if (!r || Refuse(r->nested, "Rewind")) return;
    m->RewindRecord(*r);
    r->delayElapsed = 0.0;
    r->playing = false;
}

// ---------------------------------------------------------------------------------------------------------
// Settings

void TweenRef::DoSetEase(Ease e, float overshootOrAmplitude, float period) const {
    auto* r = TweenManager::Find(id_);
    if (!r) return;
    r->ease = e;
    r->useCurve = false;
    if (!std::isnan(overshootOrAmplitude)) {
        if (CurveOf(e) == EaseCurve::Elastic)
            r->easeParams.amplitude = overshootOrAmplitude;
        else
            r->easeParams.overshoot = overshootOrAmplitude;
    }
    r->easeParams.period = period;
}
void TweenRef::DoSetEaseCurve(const AnimationCurve& curve) const {
    auto* r = TweenManager::Find(id_);
    if (!r) return;
    if (curve.length() == 0) {
        log::Warning("TweenManager: an empty curve as ease; using Linear");
        r->ease = Ease::Linear;
        r->useCurve = false;
        return;
    }
    r->curve = curve;
    r->useCurve = true;
}
void TweenRef::DoSetLoops(int loops, LoopType type) const {
    auto* r = TweenManager::Find(id_);
    if (!r || Refuse(r->nested, "SetLoops")) return;
    if (loops == 0 || loops < -1) {
        log::Warning("TweenManager: {} loops makes no sense; playing once", loops);
        loops = 1;
    }
    r->loops = loops;
    r->loopType = type;
}
void TweenRef::DoSetDelay(float seconds) const {
    auto* r = TweenManager::Find(id_);
    if (!r || Refuse(r->nested, "SetDelay")) return;
    if (!(seconds >= 0.0f) || !std::isfinite(seconds)) {
        log::Warning("TweenManager: delay {} refused; no delay", seconds);
        seconds = 0.0f;
    }
    r->delay = seconds;
}
void TweenRef::DoSetRelative(bool relative) const {
    auto* r = TweenManager::Find(id_);
    if (!r) return;
    if (r->captured) {
        log::Warning("TweenManager: SetRelative after the tween started (or after From); ignored");
        return;
    }
    r->relative = relative;
}
void TweenRef::DoSetUpdate(UpdateType type) const {
    if (auto* r = TweenManager::Find(id_)) r->realTime = type == UpdateType::Real;
}
void TweenRef::DoSetTarget(const void* target) const {
    if (auto* r = TweenManager::Find(id_)) r->target = target;
}
void TweenRef::DoSetLink(const Object& owner) const {
    auto* r = TweenManager::Find(id_);
    if (!r) return;
    r->link = owner.lifetime();
    r->hasLink = true;
}
void TweenRef::DoSetSpeedBased(bool speedBased) const {
    auto* r = TweenManager::Find(id_);
    if (!r || Refuse(r->nested, "SetSpeedBased")) return;
    if (r->captured) {
        log::Warning("TweenManager: SetSpeedBased after the tween started; ignored");
        return;
    }
    r->speedBased = speedBased && r->kind == Kind::Value;
}
void TweenRef::DoSetAutoKill(bool autoKill) const {
    if (auto* r = TweenManager::Find(id_)) r->autoKill = autoKill;
}
void TweenRef::DoSetSnapping(bool snapping) const {
    if (auto* r = TweenManager::Find(id_)) r->snapping = snapping;
}
void TweenRef::DoSetLookAt(float lookAhead) const {
    auto* r = TweenManager::Find(id_);
    if (!r) return;
    if (r->effect != TweenEffect::Path) {
        log::Warning("TweenManager: SetLookAt on a tween that is not a path; ignored");
        return;
    }
    r->lookAhead = std::clamp(lookAhead, 0.0001f, 1.0f);
}
void TweenRef::DoSetCallback(Callback which, std::function<void()> fn) const {
    // In the order of Callback.
    static constexpr std::function<void()> Record::*kSlots[] = {
        &Record::onStart, &Record::onUpdate, &Record::onStepComplete, &Record::onComplete, &Record::onKill};
    if (auto* r = TweenManager::Find(id_)) r->*kSlots[static_cast<size_t>(which)] = std::move(fn);
}

void TweenRef::DoFrom(const Vec4* value, int components, bool isQuat) const {
    TweenManager* m = nullptr;
    auto* r = TweenManager::Find(id_, &m);
    if (!r) return;
    if (r->kind != Kind::Value || r->effect != TweenEffect::None || r->captured) {
        log::Warning(
            "TweenManager: From on a tween that already started, or a punch, shake, path or call; "
            "ignored");
        return;
    }
    if (TweenManager::LinkExpired(*r)) return;
    m->ApplyFrom(*r, value, components, isQuat);
}

}  // namespace eng
