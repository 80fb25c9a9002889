#pragma once
// The settings store: the player's typed preferences and progress as key-value pairs in one file.
//
// Values live in memory. Getters never touch the disk; setters and deletes only change memory and mark the
// key dirty; Commit() writes every dirty key in one transaction, so the file always holds the state of the
// last successful commit and never half of one. Nothing reaches the file before Commit(), and destroying the
// Store does not commit: changes not committed are lost by design, so the game commits at its checkpoints
// (a setting changed, an area finished, a reward granted).
//
// Opening never fails. A damaged file is moved aside to `<name>.corrupt-<UTC time>` (never deleted or
// overwritten) and the store starts empty; a path that cannot be opened at all gives a store that keeps its
// values in memory only, whose commits return false. Both are reported in the log.
//
// Lifetime: a Store owns its connection to the file from construction to destruction. Each Store keeps its
// own copy of the values, read once at open; another Store on the same file sees this one's commits only
// when it is opened afresh. Threading: not thread-safe; create, use and destroy a Store on the main thread.
#include <filesystem>
#include <memory>
#include <string>
#include <unordered_map>
#include <variant>
#include <vector>

namespace eng {

class Store {
public:
    enum class ValueType { Int, Float, String };
    using Value = std::variant<int, float, std::string>;  // index order matches ValueType
    struct Entry {
        std::string key;
        ValueType type;
        Value value;
    };

    // `$XDG_DATA_HOME/slowshot/store.db` when XDG_DATA_HOME is an absolute path, else
    // `$HOME/.local/share/slowshot/store.db`.
    static std::filesystem::path DefaultPath();

    // Opens the file at `path`, creating it and its folder when missing, and reads every key. A value stored
    // as anything but an int, a float or a string (a blob, a null, an integer too large for int) is skipped
    // with a warning and left in the file.
    explicit Store(std::filesystem::path path);
    ~Store();
    Store(const Store&) = delete;
    Store& operator=(const Store&) = delete;
    Store(Store&&) noexcept;
    Store& operator=(Store&&) noexcept;

    // A key holding another type reads as the default: an int is not a float.
    int GetInt(const std::string& key, int def = 0) const;
    float GetFloat(const std::string& key, float def = 0.f) const;
    std::string GetString(const std::string& key, std::string def = "") const;
    bool HasKey(const std::string& key) const;

    // Setting a key to the value and type it already holds changes nothing. A NaN is refused with a warning
    // (the file cannot keep it) and the key keeps its value.
    void SetInt(const std::string& key, int value);
    void SetFloat(const std::string& key, float value);
    void SetString(const std::string& key, const std::string& value);
    // Removes a key this store holds. A value of unknown type that was skipped at open stays in the file.
    void DeleteKey(const std::string& key);
    // Removes every key, including values of unknown type that were left in the file, at the next commit.
    void DeleteAll();

    // Writes every change since the last successful commit in one transaction. On failure (disk full, I/O
    // error, the file locked by another process) logs an error, keeps the values and the changes for the
    // next commit, and returns false. Nothing to write: returns true at once.
    bool Commit();

    // Every key, sorted.
    std::vector<Entry> Entries() const;
    const std::filesystem::path& path() const { return path_; }
    // False when the file could not be opened and the values live in memory only.
    bool persistent() const { return db_ != nullptr; }

private:
    struct Db;
    struct Slot {
        Value value;
        bool live = true;  // false: deleted, the file still holds it until the next commit
        bool dirty = false;
    };
    using Node = std::pair<const std::string, Slot>;
    enum class OpenOutcome { Ok, Corrupt, ReadOnly, Unavailable };
    struct OpenResult {
        OpenOutcome outcome;
        std::string reason;
    };

    OpenResult OpenFile();
    OpenResult Load();
    const Slot* LiveSlot(const std::string& key) const;
    // The key's node, created when missing; nullptr when it is live and already holds this value.
    template <class T>
    Node* NodeToSet(const std::string& key, const T& value);
    void MarkDirty(Node& node);
    size_t DirtyCount() const { return dirty_.size() + (clearFile_ ? 1 : 0); }

    std::filesystem::path path_;
    std::unique_ptr<Db> db_;
    std::unordered_map<std::string, Slot> slots_;
    std::vector<Node*> dirty_;  // unordered_map nodes stay put; erased only after a commit or DeleteAll
    bool clearFile_ = false;    // DeleteAll since the last commit
};

}  // namespace eng
