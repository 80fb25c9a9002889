#include "levels/StageManager.h"

#include "core/Extensions.h"
#include "core/User.h"
#include "core/Utilities.h"
#include "engine/assets/Assets.h"
#include "levels/StagePackList.h"

#include "engine/core/Log.h"
#include "engine/store/Prefs.h"
#include "engine/store/SavedInt.h"

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cassert>
#include <cstdint>
#include <numeric>

int StageManager::currentStageNumberInPack = -1;
int StageManager::totalLevelsStarted = 0;
int StageManager::sessionLevelsStarted = 0;
int StageManager::sessionLevelsPassedCount = 0;
int StageManager::sessionLastLevel = -1;

namespace {

std::string Join(const std::vector<std::string>& parts) {
    std::string out;
    for (const auto& p : parts) out += (out.empty() ? "" : "; ") + p;
    return out;
}

}  // namespace

// Resets the class-wide counters only; `instance` and the values in the store stay, so a following
// LoadSavedState brings the saved counters back.
void StageManager::ResetProcessCounters() {
    currentStageNumberInPack = -1;
    totalLevelsStarted = 0;
    sessionLevelsStarted = 0;
    sessionLevelsPassedCount = 0;
    sessionLastLevel = -1;
}

// ---- lifecycle and saved state ----

void StageManager::Awake() {
    Singleton::Awake();
    if (stagesPacks.empty() && !packList.empty()) {
        if (eng::Assets* assets = eng::Assets::TryCurrent()) {
            if (auto file = assets->Has(packList) ? assets->Resolve(packList) : std::nullopt)
                LoadPackList(*file);
            else
                eng::log::Error("pack list \"{}\" is not a readable asset; no level is created", packList);
        }
    }
    LoadSavedState();
    if (User* hub = User::instance) {
        hub->onApplicationSaved.Subscribe(lifetime(), [this] { OnSave(); });
        hub->onGameRunned.Subscribe(lifetime(), [this] { OnGameRunned(); });
    }
}

void StageManager::LoadSavedState() {
    // Damaged values are replaced by the nearest sound one, each with one warning: a level number below 1
    // plays level 1, one above kMaxStageID plays kMaxStageID; negative counters read as their defaults; a
    // queue that does not read back as a number list is dropped and rebuilt from the first pass when the
    // loop next needs it (a loop level may then play a different stage than before).
    int stage = eng::Prefs::GetInt(kStageKey, 1);
    if (stage < 1) {
        eng::log::Warning("saved \"{}\" = {} is below 1; level 1 is played instead", kStageKey, stage);
        stage = 1;
    } else if (stage > kMaxStageID) {
        eng::log::Warning("saved \"{}\" = {} is beyond any real progress; level {} is played instead",
                          kStageKey, stage, kMaxStageID);
        stage = kMaxStageID;
    }
    currentStageID = temporalCurrentStageID = stage;

    int started = eng::Prefs::GetInt(kLastLevelStartedKey, 0);
    if (started < 0) {
        eng::log::Warning("saved \"{}\" = {} is negative; counting levels started from 0",
                          kLastLevelStartedKey, started);
        started = 0;
    }
    totalLevelsStarted = started;

    int passed = eng::Prefs::GetInt(kLastLevelPassedKey, -1);
    if (passed < -1) {
        eng::log::Warning("saved \"{}\" = {} is below -1; read as -1", kLastLevelPassedKey, passed);
        passed = -1;
    }
    currentStageNumberInPack = passed;

    mixStagesQueue.reset();
    queueDropped_ = 0;
    queueLayoutResolved_ = false;  // the pack list may come after the load
    const std::string text = eng::Prefs::GetString(kMixedStagesQueueKey, "");
    if (!text.empty()) {
        auto numbers = Utilities::TryImportNumbersFromString(text);
        const bool sound =
            numbers && std::all_of(numbers->begin(), numbers->end(), [](int n) { return n >= -1; });
        if (sound) {
            mixStagesQueue = std::move(numbers);
        } else {
            eng::log::Warning(
                "saved \"{}\" = \"{}\" is not a list of stage indexes; the loop order is rebuilt "
                "from the first pass",
                kMixedStagesQueueKey, text);
            // Dropped from the store too, so later scenes do not report it again.
            eng::Prefs::DeleteKey(kMixedStagesQueueKey);
        }
    }
}

void StageManager::OnSave() {
    eng::Prefs::SetInt(kStageKey, temporalCurrentStageID);
    eng::Prefs::SetInt(kLastLevelStartedKey, totalLevelsStarted);
    eng::Prefs::SetInt(kLastLevelPassedKey, currentStageNumberInPack);
    if (mixStagesQueue) {
        TrimQueue();
        eng::Prefs::SetString(kMixedStagesQueueKey, Utilities::ExportNumbersToString(*mixStagesQueue));
    }
}

void StageManager::OnGameRunned() {
    // A saved count: it saturates rather than wraps.
    totalLevelsStarted = eng::AddSaturated(totalLevelsStarted, 1);
    sessionLevelsStarted = eng::AddSaturated(sessionLevelsStarted, 1);
}

// ---- pack list ----

bool StageManager::LoadPackList(const nlohmann::json& data) {
    StagePackList::Report report;
    auto list = StagePackList::Parse(data, report);
    // The sequencing check adds to the same report, so a list that parsed well can still be
    // rejected below, for example one with no stage at all.
    if (list) StagePackList::CheckSequencing(*list, report);
    if (!list || !report.ok()) {
        eng::log::Error("level pack list rejected ({}); no level is created", Join(report.errors));
        // An empty PackList also puts outType back to Mix. With no stages, InstantiateStageAuto
        // returns at once, so a rejected list never leaves older packs in play.
        SetPackList({});
        return false;
    }
    if (!report.warnings.empty()) eng::log::Warning("level pack list: {}", Join(report.warnings));
    SetPackList(*list);
    return true;
}

bool StageManager::LoadPackList(const std::filesystem::path& file) {
    StagePackList::Report report;
    auto list = StagePackList::ReadFile(file, report);
    if (list) StagePackList::CheckSequencing(*list, report);
    if (!list || !report.ok()) {
        eng::log::Error("level pack list {} rejected ({}); no level is created", file.string(),
                        Join(report.errors));
        SetPackList({});
        return false;
    }
    if (!report.warnings.empty())
        eng::log::Warning("level pack list {}: {}", file.string(), Join(report.warnings));
    SetPackList(*list);
    return true;
}

// Replaces mode and packs without validating them and leaves mixStagesQueue alone. EnsureQueue
// later rebuilds that queue only if it is shorter than the new first pass.
void StageManager::SetPackList(const PackList& list) {
    outType = list.outType;
    stagesPacks = list.stagesPacks;
}

// ---- derived values ----

int StageManager::allStagesCount() const {
    int n = 0;
    for (const auto& pack : stagesPacks) n += static_cast<int>(pack.stageData.size());
    return n;
}

// Whole loops finished before the current level, 0 during the first pass. With 3 stages of which
// the second is excluded from the loop, level 5 has one excluded position before it: (5 + 1 - 1) /
// 3 = 1.
int StageManager::loopsCount() const {
    const int n = allStagesCount();
    if (n == 0) return 0;
    return (currentStageID + GetExludedStagesCount(currentStageID) - 1) / n;
}

// Position of the created entry in the flat list of all stages, or -1 until InstantiateStage has
// chosen one. With packs of 3 and 2 stages, entry 1 of pack 1 gives 3 + 1 = 4. It uses the entry's
// index in the full pack, so a stage filter does not shift it.
int StageManager::stageNumberInList() const {
    if (currentEntryIndexInPack_ < 0 || currentPackID < 0 ||
        currentPackID >= static_cast<int>(stagesPacks.size()))
        return -1;
    int before = 0;
    for (int i = 0; i < currentPackID; ++i) before += static_cast<int>(stagesPacks[i].stageData.size());
    return before + currentEntryIndexInPack_;
}

bool StageManager::HasLoopStage() const {
    for (const auto& pack : stagesPacks)
        for (const auto& stage : pack.stageData)
            if (!stage.exludeFromLoop) return true;
    return false;
}

int StageManager::InPackIndex(int sequenceIndex, int packLength) {
    assert(packLength > 0 && "an in-pack index needs a pack with stages");
    // The floored modulo, like the float modulo the saved queues were built with: -1 is the last stage.
    const int r = sequenceIndex % packLength;
    // C++ % takes the sign of the left operand, so a negative remainder is lifted by one length:
    // -1 in a pack of 4 gives -1 + 4 = 3.
    return r < 0 ? r + packLength : r;
}

std::string StageManager::ResourceKeyFromPath(const std::string& path) {
    static const std::string kMarker = "Resources/";
    // The marker is a folder name: at the start of the path or right after a "/".
    size_t at = std::string::npos;
    // A folder such as "MyResources/" contains the marker text but is passed over, because the
    // character before the match is not a slash. The search stops at the first real match, so a
    // later "Resources/" stays in the key.
    for (size_t p = path.find(kMarker); p != std::string::npos; p = path.find(kMarker, p + 1)) {
        if (p == 0 || path[p - 1] == '/') {
            at = p;
            break;
        }
    }
    std::string key;
    if (at == std::string::npos) {
        eng::log::Warning(
            "stage path \"{}\" is not under a \"Resources/\" folder; its key is the whole path "
            "without extension",
            path);
        key = path;
    } else {
        key = path.substr(at + kMarker.size());
    }
    const size_t slash = key.rfind('/');
    const size_t dot = key.rfind('.');
    const size_t nameStart = slash == std::string::npos ? 0 : slash + 1;
    // Only a dot inside the file name starts an extension. In "levels.v2/a" the dot belongs to the
    // folder and stays, and a name that begins with its only dot is kept whole.
    if (dot != std::string::npos && dot > nameStart) key.erase(dot);
    return key;
}

// ---- the sequence ----

int StageManager::GetExludedStagesCount(int id) const {
    const int n = allStagesCount();
    if (n == 0 || id - 1 < n) return 0;
    if (!HasLoopStage()) {
        // The walk below would never end. LoadPackList refuses such a list; this is for lists set by hand.
        eng::log::Error(
            "every stage is flagged exludeFromLoop, so level {} has no loop position; it is placed "
            "as if no stage were excluded",
            id);
        return 0;
    }
    // t: the wanted 1-based position in the loop part, moved on by one for every excluded stage met;
    // p: the 1-based position of the stage being walked. Every pass over the packs meets a loop stage, which
    // closes the gap between p and t by one, so the walk ends.
    int64_t t = static_cast<int64_t>(id) - n;
    int64_t p = 0;
    int c = 0;
    while (true) {
        for (const auto& pack : stagesPacks) {
            for (const auto& stage : pack.stageData) {
                ++p;
                if (stage.exludeFromLoop) {
                    ++t;
                    ++c;
                }
                if (p == t) return c;
            }
        }
        if (p >= t) return c;
    }
}

// Folds the index into the first pass and finds the pack that covers it. With packs of 3 and 2,
// index 8 folds to 3, which is pack 1. A pack without stages covers no position and is never
// returned, so callers can take a modulo by the found pack's length.
int StageManager::CalculateStagePack(int sequenceIndex) const {
    const int n = allStagesCount();
    if (n == 0) return -1;
    const int r = InPackIndex(sequenceIndex, n);
    int start = 0;
    for (size_t i = 0; i < stagesPacks.size(); ++i) {
        const int length = static_cast<int>(stagesPacks[i].stageData.size());
        if (r < start + length) return static_cast<int>(i);
        start += length;
    }
    return -1;
}

void StageManager::ResolveQueueLayout() {
    const int n = allStagesCount();
    if (queueLayoutResolved_ || !mixStagesQueue || n == 0) return;
    queueLayoutResolved_ = true;
    queueDropped_ = 0;
    const std::vector<int>& queue = *mixStagesQueue;
    size_t first = static_cast<size_t>(n);
    while (first < queue.size() && queue[first] < 0) ++first;
    if (first >= queue.size()) return;
    const int64_t loop = queue[first] / n;  // the loop the first loop entry was shuffled in
    if (loop <= 1) return;                  // the whole queue
    const int64_t dropped = (loop - 1) * n;
    for (size_t i = static_cast<size_t>(n); i < queue.size(); ++i)
        if (queue[i] >= 0 && queue[i] / n != (static_cast<int64_t>(i) + dropped) / n) return;  // read whole
    queueDropped_ = dropped;
}

void StageManager::TrimQueue() {
    const int n = allStagesCount();
    if (!mixStagesQueue || n == 0) return;
    ResolveQueueLayout();
    std::vector<int>& queue = *mixStagesQueue;
    if (static_cast<int>(queue.size()) < n) return;
    const int id = std::clamp(temporalCurrentStageID, 1, kMaxStageID);
    const int64_t nextLoop = (static_cast<int64_t>(id) + GetExludedStagesCount(id) - 1) / n;
    const int64_t end = static_cast<int64_t>(queue.size()) + queueDropped_;  // first position not covered
    // The first loop kept: the one before the next level's, and one the queue covers whole, so the loop
    // entries of the saved list start with a loop that shows which one it is.
    const int64_t keepFrom = std::min(nextLoop - 1, end / n - 1);
    if (keepFrom < 2) return;  // loop 1 is never dropped: a list starting with it reads whole
    const int64_t drop = keepFrom * n - n - queueDropped_;
    if (drop <= 0) return;
    queue.erase(queue.begin() + n, queue.begin() + n + static_cast<std::ptrdiff_t>(drop));
    queueDropped_ += drop;
}

std::vector<int>& StageManager::EnsureQueue() {
    const int n = allStagesCount();
    ResolveQueueLayout();
    if (mixStagesQueue && static_cast<int>(mixStagesQueue->size()) < n) {
        eng::log::Warning(
            "the loop queue has {} entries, fewer than the {} stages of the first pass; it is "
            "rebuilt from the first pass",
            mixStagesQueue->size(), n);
        mixStagesQueue.reset();
    }
    if (!mixStagesQueue) {
        mixStagesQueue.emplace(static_cast<size_t>(n));
        std::iota(mixStagesQueue->begin(), mixStagesQueue->end(), 0);
        queueDropped_ = 0;
        queueLayoutResolved_ = true;
    }
    return *mixStagesQueue;
}

int StageManager::GetLoopedStageID(int sequenceIndex, bool read) {
    if (outType == OutType::Repeat) return 0;
    std::vector<int>& queue = EnsureQueue();
    const int n = allStagesCount();
    // Where the position is in the vector: the first pass as it is, the loop part after the dropped loops.
    const int64_t index = sequenceIndex < n ? sequenceIndex : sequenceIndex - queueDropped_;
    if (sequenceIndex >= n && index < n) {
        // A loop dropped from the saved queue: only a look back at a long-past level asks for it.
        if (!read)
            eng::log::Warning("sequence index {} is in a loop no longer kept; its first-pass stage is played",
                              sequenceIndex);
        return sequenceIndex;
    }
    if (index >= static_cast<int64_t>(queue.size())) {
        // The queue's length, " + " and the wanted position, e.g. "3 + 4": the queue grows by pack blocks.
        eng::log::Info("{} + {}", static_cast<int64_t>(queue.size()) + queueDropped_, sequenceIndex);
        AppendLoopBlocks(queue, queueDropped_, sequenceIndex);
    }
    if (sequenceIndex < 0 || index >= static_cast<int64_t>(queue.size())) {
        eng::log::Error(
            "sequence index {} is outside the loop queue of {} entries; the first stage is played",
            sequenceIndex, static_cast<int64_t>(queue.size()) + queueDropped_);
        return 0;
    }
    const int result = queue[static_cast<size_t>(index)];
    if (!read) currentStageNumberInPack = result;
    return result;
}

void StageManager::ShuffleLoopStages(std::vector<int>& sequenceIndexes) {
    if (loopShuffle)
        loopShuffle(sequenceIndexes);
    else
        Core::Extensions::Shuffle(sequenceIndexes, false);
}

void StageManager::GetAvailableLoopStagesNumbersShuffled(std::vector<int>& queue, int sequenceIndex) {
    const bool own = mixStagesQueue && &queue == &*mixStagesQueue;
    AppendLoopBlocks(queue, own ? queueDropped_ : 0, sequenceIndex);
}

void StageManager::AppendLoopBlocks(std::vector<int>& queue, int64_t dropped, int sequenceIndex) {
    if (allStagesCount() == 0) return;
    // o: the sequence index of the current pack's first stage. Every whole cycle over the packs moves it on
    // by N >= 1, so the walk reaches the wanted index.
    int64_t o = 0;
    size_t packIndex = 0;
    while (true) {
        const auto& stages = stagesPacks[packIndex].stageData;
        const int64_t covered = static_cast<int64_t>(queue.size()) + dropped;
        std::vector<int> block;
        std::vector<std::pair<size_t, int>> insertions;  // (position in pack, value)
        for (size_t k = 0; k < stages.size(); ++k) {
            const int64_t s = o + static_cast<int64_t>(k);
            if (s < covered) continue;
            const StageData& stage = stages[k];
            if (!stage.exludeFromLoop && !stage.exludeFromShuffle) block.push_back(static_cast<int>(s));
            if (stage.exludeFromLoop) insertions.emplace_back(k, -1);
            if (stage.exludeFromShuffle) insertions.emplace_back(k, static_cast<int>(s));
        }
        ShuffleLoopStages(block);
        for (const auto& [position, value] : insertions)
            // Only a queue that does not end on a pack boundary (a damaged one) can put a position past the
            // end.
            block.insert(block.begin() + static_cast<std::ptrdiff_t>(std::min(position, block.size())),
                         value);
        queue.insert(queue.end(), block.begin(), block.end());
        o += static_cast<int64_t>(stages.size());
        if (sequenceIndex < o) return;
        packIndex = (packIndex + 1) % stagesPacks.size();
    }
}

// Walks every position up to the level's own and counts those that show as a level, so the cost
// grows with the level number.
int StageManager::CalculateStageNumber(int id) const {
    const int n = allStagesCount();
    const int64_t target = static_cast<int64_t>(id) + GetExludedStagesCount(id);
    if (target < 1 || n == 0) return 0;
    std::vector<const StageData*> flat;
    flat.reserve(static_cast<size_t>(n));
    for (const auto& pack : stagesPacks)
        for (const auto& stage : pack.stageData) flat.push_back(&stage);
    int count = 0;
    for (int64_t position = 1; position <= target; ++position) {
        const int64_t index = position - 1;
        const StageData& stage = *flat[static_cast<size_t>(index % n)];
        // Loop-excluded stages count in the first pass, where they are played, but not in later
        // loops. With 3 stages, the second excluded, level 5 ends at position 6: three from the
        // first pass plus two from the loop give 5.
        if (!stage.exludeFromCount && (index < n || !stage.exludeFromLoop)) ++count;
    }
    return count;
}

StageManager::StageData StageManager::GetStageDataByStageNumber(int stageID) {
    const int n = allStagesCount();
    if (n == 0) return {};
    if (stageID < 1 || stageID > kMaxStageID) {
        const int clamped = std::clamp(stageID, 1, kMaxStageID);
        eng::log::Warning("level number {} is out of range; the stage of level {} is given", stageID,
                          clamped);
        stageID = clamped;
    }
    int v = stageID + GetExludedStagesCount(stageID) - 1;
    // The pack must be taken before v is mapped, because the queue value serves only for the place
    // inside the pack. With packs of 3 and 2, v = 8 is pack 1; if queue[8] is 9, the stage is 9
    // mod 2 = 1.
    const int pack = CalculateStagePack(v);
    // Reading with `true` keeps a lookup from changing currentStageNumberInPack, which belongs to
    // the level in play. The lookup may still extend the queue.
    if (v >= n) v = GetLoopedStageID(v, true);
    const auto& stages = stagesPacks[static_cast<size_t>(pack)].stageData;
    return stages[static_cast<size_t>(InPackIndex(v, static_cast<int>(stages.size())))];
}

std::vector<StageManager::StageData> StageManager::GetAllStagesData() const {
    std::vector<StageData> all;
    for (const auto& pack : stagesPacks) all.insert(all.end(), pack.stageData.begin(), pack.stageData.end());
    return all;
}

std::vector<StageManager::StageData> StageManager::GetAllStagesData(bool exludeNotLooped) const {
    std::vector<StageData> all = GetAllStagesData();
    if (exludeNotLooped) std::erase_if(all, [](const StageData& s) { return s.exludeFromLoop; });
    return all;
}

// ---- creating and completing ----

void StageManager::InstantiateStageAuto() {
    const int n = allStagesCount();
    if (n == 0) return;
    const int v = currentStageID + GetExludedStagesCount(currentStageID) - 1;
    // Passing N as maxLevel makes first-pass indexes play directly and sends only later ones
    // through the loop mapping.
    InstantiateStage(v, CalculateStagePack(v), n);
}

void StageManager::InstantiateStage(int number, int packID, int maxLevel,
                                    const std::optional<std::vector<int>>& availableStages) {
    if (allStagesCount() == 0) return;
    eng::Assets* assets = eng::Assets::TryCurrent();
    if (assets) assets->UnloadUnused();
    if (packID < 0 || packID >= static_cast<int>(stagesPacks.size())) {
        eng::log::Error("pack {} does not exist ({} packs); no level is created", packID, stagesPacks.size());
        return;
    }
    const auto& pack = stagesPacks[static_cast<size_t>(packID)].stageData;
    currentPackID = packID;
    // Needed because a filter renumbers the stages. With filter {2, 0} and number 3 below
    // maxLevel, 3 mod 2 = 1 picks the second filtered entry, which is stage 0 of the pack.
    std::vector<int> entryIndexes;  // index in the pack of each entry of currentStagesPaths
    currentStagesPaths.clear();
    if (availableStages) {
        for (int i : *availableStages) {
            if (i < 0 || i >= static_cast<int>(pack.size())) {
                eng::log::Warning("stage filter index {} is not in pack {} ({} stages); skipped", i, packID,
                                  pack.size());
                continue;
            }
            currentStagesPaths.push_back(pack[static_cast<size_t>(i)]);
            entryIndexes.push_back(i);
        }
    } else {
        currentStagesPaths = pack;
        entryIndexes.resize(pack.size());
        std::iota(entryIndexes.begin(), entryIndexes.end(), 0);
    }
    if (currentStagesPaths.empty()) {
        eng::log::Error("pack {} has no stage to play; no level is created", packID);
        return;
    }
    if (number >= maxLevel) number = GetLoopedStageID(number, false);
    const int index = InPackIndex(number, static_cast<int>(currentStagesPaths.size()));
    // Until CompleteStage resets it to -1, this in-pack index is what the save pass writes. It
    // replaces the queue value that GetLoopedStageID has just stored.
    currentStageNumberInPack = index;
    currentStageData = currentStagesPaths[static_cast<size_t>(index)];
    currentEntryIndexInPack_ = entryIndexes[static_cast<size_t>(index)];

    const std::string key = ResourceKeyFromPath(currentStageData.path);
    // The choice of stage is already recorded at this point, so currentStageData and
    // stageNumberInList are valid even when no object is created. Past this check, `assets` is not
    // null whenever the factory is unset.
    if (!stageFactory && !assets) {
        eng::log::Info("level {}: stage \"{}\" (no stage factory is set, so it is not created)",
                       currentStageID, key);
        return;
    }
    eng::log::Info("level {}: stage \"{}\"", currentStageID, key);
    eng::GameObject* created = stageFactory ? stageFactory(key) : assets->Instantiate(key);
    if (!created) {
        eng::log::Error("stage \"{}\" could not be created; the game runs without a level", key);
        return;
    }
    const size_t slash = key.rfind('/');
    created->SetName(slash == std::string::npos ? key : key.substr(slash + 1));
    // Set before the event is raised, so listeners can already read currentStage. If creation
    // fails, neither happens.
    currentStage = created;
    onStageLoaded.Raise(created);
}

void StageManager::CompleteStage() {
    if (currentStageComplete) return;
    currentStageNumberInPack = -1;
    sessionLevelsPassedCount = eng::AddSaturated(sessionLevelsPassedCount, 1);
    currentStageComplete = true;
    temporalCurrentStageID = currentStageID + 1;
}

// Steps back from the level in play, not from a step already taken, so repeated calls give the
// same result. From level 1 the stored value is 0, which LoadSavedState plays as 1.
void StageManager::SetPreviousStage() {
    currentStageNumberInPack = -1;
    temporalCurrentStageID = currentStageID - 1;
}
