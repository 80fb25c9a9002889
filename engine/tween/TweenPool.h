#pragma once
// Inside the tween engine: where tween records live.
//
// Records sit in chunks of 256 that are never moved or freed while the manager lives, so a reference to a
// record stays valid while a callback creates tweens (and grows the pool) under it. A slot is reached by its
// index; releasing it bumps its generation, so a handle (manager, index, generation) kept from before reads
// as inactive. The lowest free slots are handed out first. Sequences keep their timelines and path tweens
// their sampled curves in two side pools (deques, for the same reason), recycled by index.
//
// The capacity is a size to pre-allocate, not a cap: going past it grows the pool with one warning per kind
// (tweens, sequences) until the capacity is set again.
#include <cstdint>
#include <deque>
#include <memory>
#include <vector>

#include "engine/tween/CatmullRomPath.h"
#include "engine/tween/TweenRecord.h"

namespace eng::tween_detail {

class TweenPool {
public:
    static constexpr uint32_t kChunkSize = 256;

    // Grows the records to hold `tweens + sequences` and pre-makes `sequences` timelines.
    void SetCapacity(int tweens, int sequences);
    int tweenCapacity() const { return tweenCapacity_; }
    int sequenceCapacity() const { return sequenceCapacity_; }
    // Records held, used or free.
    size_t size() const { return chunks_.size() * kChunkSize; }

    // A fresh Alive record (its generation kept); a sequence counts against the sequence capacity.
    uint32_t Allocate(bool sequence);
    // Frees a record, with a sequence's children and its timeline, and its path.
    void Release(uint32_t index);
    Record& at(uint32_t index) const { return chunks_[index / kChunkSize][index % kChunkSize]; }

    // A cleared timeline for a new sequence.
    uint32_t NewTimeline();
    SeqData& timeline(uint32_t index) { return seqs_[index]; }
    uint32_t NewPath();
    CatmullRomPath& path(uint32_t index) { return paths_[index]; }
    // Waypoints while a path is rebuilt from its start position.
    std::vector<Vec3>& scratch() { return scratch_; }

private:
    void Grow();

    std::vector<std::unique_ptr<Record[]>> chunks_;
    std::vector<uint32_t> free_;
    std::deque<SeqData> seqs_;
    std::vector<uint32_t> freeSeqs_;
    std::deque<CatmullRomPath> paths_;
    std::vector<uint32_t> freePaths_;
    std::vector<Vec3> scratch_;
    int tweenCapacity_ = 0;
    int sequenceCapacity_ = 0;
    int liveTweens_ = 0;
    int liveSequences_ = 0;
    bool warnedTweens_ = false;
    bool warnedSequences_ = false;
};

}  // namespace eng::tween_detail
