#pragma once
// StageManager: which level (stage) is played for a level number, its creation, and the level progress in the
// settings store.
//
// The levels are an ordered list of packs of stages. Think of them as one endless sequence: all packs in
// order, each pack's stages in order, repeated forever; a sequence index is a 0-based position in it. The
// first N positions (N = all stages) are the first pass, every later block of N is one loop. Level number id
// (1-based, grows by one per completed level, never wraps) maps to sequence index
//   v = id + GetExludedStagesCount(id) - 1,
// the excluded count skipping the loop positions of stages flagged exludeFromLoop. The pack is the one that
// holds position (v mod N) of the first pass. In the loop, Repeat mode plays each pack's first stage; Mix
// mode maps v through the queue (mixStagesQueue): the identity 0..N-1 for the first pass, then one block per
// pack per loop, appended on demand, with the pack's free stages shuffled, the exludeFromShuffle stages at
// their own place and -1 markers at the loop-excluded ones. The stage played is the mapped index modulo the
// pack's length (a floored modulo, not "minus the pack's start": with packs of different lengths this rotates
// a pack's order; saved queues depend on it, so it stays and the pack-list validation warns where it bites).
//
// The queue is saved ("MixedStagesQueue") as a number list: the identity of the first pass, then the loop
// blocks from the loop before the next level's onwards (the earlier ones are never asked for again), so a
// failed level replays the same stage, a level shown ahead plays what was shown, and the saved text stays
// the same size however many levels are played. The dropped loops are not marked: each entry holds the
// sequence index it was shuffled from, and index / N is its loop, so a list whose first loop entry belongs
// to loop k > 1 (and whose every entry agrees with that reading) starts at loop k; any other list, such as
// a whole queue saved before trimming, is read whole, as it always was. A level of a dropped loop (only a
// look back at a long-past level can ask for one) plays its pack's stage at its first-pass place.
// The manager lives one game scene (one level); what must last is in the store or in the class-wide counters.
// Main thread only.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "core/Singleton.h"
#include "engine/core/Event.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Object.h"

class StageManager : public Core::Singleton<StageManager> {
public:
    enum class OutType { Mix = 0, Repeat = 1 };

    struct StageData {
        int eventsNumber = 0;  // identity for analytics and for recognising kiosk levels
        bool exludeFromLoop = false;
        bool exludeFromCount = false;
        bool exludeFromShuffle = false;
        std::string
            path;  // project path of the stage's template, e.g. "Assets/Resources/levels/level_01.prefab"
        bool operator==(const StageData&) const = default;
    };

    struct StagesPackData {
        std::string name;
        std::vector<StageData> stageData;
    };

    // The editor data of the manager, as read from a pack-list file (see StagePackList.h).
    struct PackList {
        OutType outType = OutType::Mix;
        std::vector<StagesPackData> stagesPacks;
    };

    // Saved keys.
    static constexpr const char* kStageKey = "Stage";
    static constexpr const char* kLastLevelStartedKey = "LastLevelStarted";
    static constexpr const char* kLastLevelPassedKey = "LastLevelPassed";
    static constexpr const char* kMixedStagesQueueKey = "MixedStagesQueue";
    // A saved level number above this is damaged data (the loop walk and the queue grow with it): it is
    // logged and played as this number.
    static constexpr int kMaxStageID = 100'000;

    // Editor data: the loop mode and the packs, or the resource key of a pack-list file holding both
    // ("levels/packs"), read when the manager is created if no packs are given directly.
    OutType outType = OutType::Mix;
    std::vector<StagesPackData> stagesPacks;
    std::string packList;

    // The created level's root object (the Stage component comes with the level templates).
    eng::WeakRef<eng::GameObject> currentStage;
    int currentStageID = 1;
    int temporalCurrentStageID = 1;
    int currentPackID = 0;
    bool currentStageComplete = false;
    StageData currentStageData;
    std::vector<StageData> currentStagesPaths;
    eng::Event<eng::GameObject*> onStageLoaded;
    std::optional<std::vector<int>> mixStagesQueue;

    // Class-wide, for the whole process.
    static int currentStageNumberInPack;  // -1 after completion
    static int totalLevelsStarted;
    static int sessionLevelsStarted;
    static int sessionLevelsPassedCount;
    static int sessionLastLevel;  // kept for statistics; nothing changes it

    // Creates the level's object from its resource key ("levels/level_01"). Unset, the level template is
    // instantiated through the running asset service; without one the key is only logged and no level
    // object exists.
    std::function<eng::GameObject*(const std::string& key)> stageFactory;
    // Puts a pack's free loop stages in order. Unset: Core::Extensions::Shuffle without the shared generator
    // (seeded by one draw of it). Tests set it to force an order.
    std::function<void(std::vector<int>& sequenceIndexes)> loopShuffle;

    // Lifecycle: registers `instance`, loads the pack list and the saved keys, and subscribes to the hub's
    // save pass and run event.
    void Awake() override;

    // The hub's save pass (onApplicationSaved): writes the four keys ("MixedStagesQueue" only once the
    // queue exists, without the loops before the one that precedes the next level's). Does not commit; the
    // hub does.
    void OnSave();
    // The hub's onGameRunned: one more level started.
    void OnGameRunned();
    // Reads the four keys; damaged values are logged and replaced (see the .cpp). Awake calls it.
    void LoadSavedState();

    // Pack list from JSON (see StagePackList.h). On errors they are logged in one line and the manager keeps
    // an empty pack list (no level is created); warnings are logged in one line and the list is used.
    bool LoadPackList(const nlohmann::json& data);
    bool LoadPackList(const std::filesystem::path& file);
    void SetPackList(const PackList& list);

    // Creates the level for currentStageID.
    void InstantiateStageAuto();
    // Creates the level at sequence index `number` of pack `packID`; numbers >= maxLevel go through the loop
    // mapping. `availableStages`, when given, restricts the pack to those entry indexes, in that order.
    void InstantiateStage(int number, int packID, int maxLevel,
                          const std::optional<std::vector<int>>& availableStages = std::nullopt);
    void CompleteStage();
    void SetPreviousStage();

    int GetExludedStagesCount(int id) const;
    int CalculateStagePack(int sequenceIndex) const;
    // Loop mapping of a sequence index >= N (see the top of the file). Unless `read`, the result is also
    // stored in currentStageNumberInPack.
    int GetLoopedStageID(int sequenceIndex, bool read);
    // Appends pack blocks to `queue` until it covers `sequenceIndex` (for the manager's own queue, counting
    // the loop positions it dropped).
    void GetAvailableLoopStagesNumbersShuffled(std::vector<int>& queue, int sequenceIndex);
    // The level number as counted for display (stages flagged exludeFromCount do not count); 0 below 1.
    int CalculateStageNumber(int id) const;
    // The entry that level number `stageID` plays (may extend the queue); a default entry when there are no
    // stages.
    StageData GetStageDataByStageNumber(int stageID);
    std::vector<StageData> GetAllStagesData() const;
    // With exludeNotLooped, only the entries whose exludeFromLoop is false; otherwise all.
    std::vector<StageData> GetAllStagesData(bool exludeNotLooped) const;

    // Derived values.
    int allStagesCount() const;
    int currentStageNumber() const { return CalculateStageNumber(currentStageID); }
    int loopsCount() const;
    int stageNumberInList() const;

    // "Assets/Resources/levels/level_01.prefab" -> "levels/level_01": cut at the first "Resources/", drop
    // the file extension. A path without the marker keeps its folders (logged).
    static std::string ResourceKeyFromPath(const std::string& path);
    // The in-pack index of a (possibly mapped) sequence index: the floored modulo, in [0, length).
    static int InPackIndex(int sequenceIndex, int packLength);
    // Back to the values of a fresh process (tools and tests).
    static void ResetProcessCounters();

private:
    // Whether some stage can be played in the loop; the loop walk needs one.
    bool HasLoopStage() const;
    // The queue, created as the identity of the first pass when absent or too short for it.
    std::vector<int>& EnsureQueue();
    // Works out, once the pack list is known, how many loop positions a saved queue had dropped.
    void ResolveQueueLayout();
    // Drops the loop blocks before the loop that precedes the next level's (the hub's save pass).
    void TrimQueue();
    // Appends pack blocks to `queue`, whose entries after the first pass start at sequence index
    // N + `dropped`, until it covers `sequenceIndex`.
    void AppendLoopBlocks(std::vector<int>& queue, int64_t dropped, int sequenceIndex);
    void ShuffleLoopStages(std::vector<int>& sequenceIndexes);

    int currentEntryIndexInPack_ = -1;  // index in stagesPacks[currentPackID] of the created entry
    // Loop positions dropped from the front of mixStagesQueue's loop part: entry N + i is sequence index
    // N + queueDropped_ + i. A multiple of N.
    int64_t queueDropped_ = 0;
    bool queueLayoutResolved_ = false;
};
