/*
 * Hands out and takes back the slots behind tweens, sequences and their side data, using free
 * lists of indices as stacks. Allocate pops a slot, growing by a chunk when none is left, and the
 * manager then attaches a timeline or path by index. Release undoes all of it in one call,
 * children included, and puts the indices back for reuse.
 */
#include "engine/tween/TweenPool.h"

#include <algorithm>

#include "engine/core/Log.h"

namespace eng::tween_detail {

void TweenPool::Grow() {
    const uint32_t base = static_cast<uint32_t>(chunks_.size()) * kChunkSize;
    chunks_.push_back(std::make_unique<Record[]>(kChunkSize));
    free_.reserve(free_.size() + kChunkSize);
    // Lowest slots are handed out first.
    for (uint32_t i = kChunkSize; i-- > 0;) free_.push_back(base + i);
}

void TweenPool::SetCapacity(int tweens, int sequences) {
    tweenCapacity_ = std::max(0, tweens);
    sequenceCapacity_ = std::max(0, sequences);
    // Already above the new capacity counts as warned, so lowering it under the current use logs
    // nothing; otherwise the warning is armed again.
    warnedTweens_ = liveTweens_ > tweenCapacity_;
    warnedSequences_ = liveSequences_ > sequenceCapacity_;
    // Whole chunks are added and none are given back: 200 tweens and 50 sequences need 250 slots,
    // so one chunk of 256.
    const size_t slots = static_cast<size_t>(tweenCapacity_ + sequenceCapacity_);
    while (size() < slots) Grow();
    while (seqs_.size() < static_cast<size_t>(sequenceCapacity_)) {
        freeSeqs_.push_back(static_cast<uint32_t>(seqs_.size()));
        seqs_.emplace_back().children.reserve(8);
    }
    freeSeqs_.reserve(seqs_.size());
}

uint32_t TweenPool::Allocate(bool sequence) {
    if (free_.empty()) Grow();
    const uint32_t index = free_.back();
    free_.pop_back();
    Record& r = at(index);
    // The reset would put the generation back to 1, and a handle from an earlier use could match
    // again.
    const uint32_t generation = r.generation;
    r = Record{};
    r.generation = generation;
    r.life = Life::Alive;
    if (sequence) {
        if (++liveSequences_ > sequenceCapacity_ && !warnedSequences_) {
            warnedSequences_ = true;
            log::Warning(
                "TweenManager: more than {} sequences alive at once; the pool grows (raise SetCapacity)",
                sequenceCapacity_);
        }
    } else if (++liveTweens_ > tweenCapacity_ && !warnedTweens_) {
        warnedTweens_ = true;
        log::Warning("TweenManager: more than {} tweens alive at once; the pool grows (raise SetCapacity)",
                     tweenCapacity_);
    }
    return index;
}

void TweenPool::Release(uint32_t index) {
    Record& r = at(index);
    if (r.life == Life::Free) return;
    // The timeline index, not the kind, marks a sequence here, so NewTimeline must have run for
    // the right live count to drop.
    if (r.seq != kNone) {
        SeqData& sd = seqs_[r.seq];
        for (SeqChild& c : sd.children)
            if (c.index != kNone) Release(c.index);
        // Clearing keeps the vector's storage for the next sequence.
        sd.children.clear();
        freeSeqs_.push_back(r.seq);
        --liveSequences_;
    } else {
        --liveTweens_;
    }
    if (r.path != kNone) freePaths_.push_back(r.path);
    r.life = Life::Free;
    ++r.generation;
    // Emptying the functions frees their captures now, not at the slot's next use.
    r.set = nullptr;
    r.get = nullptr;
    r.onStart = r.onUpdate = r.onStepComplete = r.onComplete = r.onKill = nullptr;
    r.link.reset();
    r.transform = nullptr;
    free_.push_back(index);
}

uint32_t TweenPool::NewTimeline() {
    uint32_t index;
    if (!freeSeqs_.empty()) {
        index = freeSeqs_.back();
        freeSeqs_.pop_back();
    } else {
        index = static_cast<uint32_t>(seqs_.size());
        seqs_.emplace_back();
    }
    SeqData& sd = seqs_[index];
    sd.children.clear();
    sd.lastInsert = 0.0;
    sd.lastLocal = 0.0;
    return index;
}

// A recycled path still holds its old curve until the caller builds it, as Create does at once.
uint32_t TweenPool::NewPath() {
    if (!freePaths_.empty()) {
        const uint32_t index = freePaths_.back();
        freePaths_.pop_back();
        return index;
    }
    paths_.emplace_back();
    return static_cast<uint32_t>(paths_.size() - 1);
}

}  // namespace eng::tween_detail
