#pragma once
// The settings store: the player's typed preferences and progress as key-value pairs in one file.
//
// Values live in memory. Getters never touch the disk; setters and deletes only change memory and mark the
// key dirty; Commit() writes every dirty key in one transaction, so the file always holds the state of the
// last successful commit and never half of one. Nothing reaches the file before Commit(), and destroying the
// Store does not commit: changes not committed are lost by design, so the game commits at its checkpoints
// (a setting changed, an area finished, a reward granted).
//
// Opening never fails, and never loses what the file holds:
// - A damaged file is moved aside to `<name>.corrupt-<UTC time>`, and a database this game did not create
//   (no settings table of ours) to `<name>.foreign-<UTC time>`; neither is ever deleted, converted or
//   overwritten, and the store starts empty in a fresh file.
// - A file that can be read but not written (a read-only file or folder, a lock another process holds) is
//   loaded as it is; the store warns once that progress will not be saved and keeps every change in memory.
//   A lock is tried again at each commit, without waiting once it is known to be held, so the game never
//   stalls on it; a file that cannot be written stays so for the life of the store.
// - A path that cannot be opened at all gives a store that keeps its values in memory only.
// Every case is one log line. A store opened with Access::ReadOnly (the store tools) never writes, creates,
// moves or converts anything: it loads what it can and reports what it found in fileState().
//
// Lifetime: a Store owns its connection to the file from construction to destruction. Each Store keeps its
// own copy of the values, read once at open; another Store on the same file sees this one's commits only
// when it is opened afresh. Threading: not thread-safe; create, use and destroy a Store on the main thread.
#include <filesystem>
#include <memory>
#include <string>
#include <unordered_map>
#include <unordered_set>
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
    enum class Access { ReadWrite, ReadOnly };
    // What the open found at the path.
    enum class FileState {
        Ok,          // a store of this game, an empty file, or no file at all
        Damaged,     // not a database, or one that fails the integrity check
        Foreign,     // a database this game did not create
        Unreadable,  // could not be read (a folder, no permission, a lock that never lifted)
    };

    // `$XDG_DATA_HOME/slowshot/store.db` when XDG_DATA_HOME is an absolute path, else
    // `$HOME/.local/share/slowshot/store.db`.
    static std::filesystem::path DefaultPath();

    // Opens the file at `path` and reads every key; with ReadWrite, creates the file and its folder when
    // missing. A value stored as anything but an int, a float or a string (a blob, a null, an integer too
    // large for int) is skipped with a warning and left in the file.
    explicit Store(std::filesystem::path path, Access access = Access::ReadWrite);
    ~Store();
    Store(const Store&) = delete;
    Store& operator=(const Store&) = delete;
    Store(Store&&) noexcept;
    Store& operator=(Store&&) noexcept;

    // A key holding another type reads as the default (an int is not a float), with one warning per key.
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
    // error, the file locked by another process, a file that cannot be written) keeps the values and the
    // changes for the next commit and returns false. An I/O error is logged each time; a lock when it is
    // first met (later commits do not wait for it and stay quiet until it lifts); a file that cannot be
    // written was reported at open. Nothing to write: returns true at once.
    bool Commit();

    // Every key, sorted.
    std::vector<Entry> Entries() const;
    const std::filesystem::path& path() const { return path_; }
    // True while commits can reach the file: the file is open for writing, or held by a lock that each
    // commit tries again. False for a store kept in memory only, a file that cannot be written, and
    // Access::ReadOnly.
    bool persistent() const { return writing_ != Writing::Never; }
    FileState fileState() const { return fileState_; }
    // What was wrong with the file, in words; empty when fileState() is Ok.
    const std::string& fileProblem() const { return fileProblem_; }

private:
    struct Db;
    struct Slot {
        Value value;
        bool live = true;  // false: deleted, the file still holds it until the next commit
        bool dirty = false;
    };
    using Node = std::pair<const std::string, Slot>;
    enum class Outcome { Ok, Damaged, Foreign, ReadOnly, Locked, Unavailable };
    struct OpenResult {
        Outcome outcome;
        std::string reason;
    };
    // Never: memory only (or ReadOnly access). Retry: a lock kept the file from being opened for writing;
    // each commit tries to open it again.
    enum class Writing { Open, Retry, Never };

    void OpenForPlay();
    OpenResult OpenReadWrite(bool load);
    // Loads the file without writing anything: a read-only connection, then, should that be refused (a
    // read-only folder without the WAL's companions, an exclusive lock), the file as it lies on disk.
    OpenResult LoadReadOnly();
    OpenResult Inspect(Db& db, bool* fresh = nullptr);
    OpenResult Load(Db& db);
    bool MoveFileAside(const OpenResult& result);
    bool ReopenForWriting();
    void FailNoSave(const std::string& what, const std::string& reason);
    const Slot* LiveSlot(const std::string& key) const;
    template <class T>
    const T* Typed(const std::string& key, const char* wanted) const;
    // The key's node, created when missing; nullptr when it is live and already holds this value.
    template <class T>
    Node* NodeToSet(const std::string& key, const T& value);
    void MarkDirty(Node& node);
    size_t DirtyCount() const { return dirty_.size() + (clearFile_ ? 1 : 0); }

    std::filesystem::path path_;
    Access access_;
    std::unique_ptr<Db> db_;
    Writing writing_ = Writing::Never;
    bool locked_ = false;          // the last commit met another process's lock; the next ones do not wait
    bool noSaveReported_ = false;  // the log already says that commits cannot reach the file
    FileState fileState_ = FileState::Ok;
    std::string fileProblem_;
    std::unordered_map<std::string, Slot> slots_;
    std::vector<Node*> dirty_;  // unordered_map nodes stay put; erased only after a commit or DeleteAll
    bool clearFile_ = false;    // DeleteAll since the last commit
    mutable std::unordered_set<std::string> typeWarned_;  // keys read as another type, warned once each
};

}  // namespace eng
