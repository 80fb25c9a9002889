#pragma once
// What the data readers share while a file is turned into values, and what compiled setters see when they
// are applied to a freshly created object tree.
//
// Reading happens once per file (when an asset or template is loaded); applying happens once per created
// object. Errors are collected as lines "<file>: <json path>: <what was wrong and what happens instead>" and,
// unless the reader is only validating, each goes to the log as it is found. References to objects inside a
// template are recorded as RefSlots while reading and resolved to a node of the template once the whole file
// is read; applying a reference is then an index into the created nodes. Main thread only.
#include <cstddef>
#include <memory>
#include <string>
#include <vector>

namespace eng {

class Assets;
class TypeRegistry;
class GameObject;
struct ComponentType;

// One reference written in a template: {"ref": "Path/To/Child", "component": "TypeName"}.
struct RefSlot {
    std::string path;               // child path from the template root ("" is the root)
    std::string component;          // registered component type name, or empty for "the first that fits"
    std::string jsonPath;           // where the reference is written
    std::string where;              // "<file>: <json path>" for messages
    int node = -1;                  // index of the target in the template's expanded node list; -1: none
    int componentIndex = -1;        // index among the target's components when `component` was named
    mutable bool reported = false;  // a failed cast at apply time is reported once
};

class ParseContext {
public:
    ParseContext(std::string file, const TypeRegistry& registry, Assets* assets = nullptr,
                 bool logErrors = true)
        : file_(std::move(file)), registry_(&registry), assets_(assets), log_(logErrors) {}

    const std::string& file() const { return file_; }
    const TypeRegistry& registry() const { return *registry_; }
    // The asset service that loads referenced assets; null when references to assets cannot be followed.
    Assets* assets() const { return assets_; }

    // Records "<file>: <path>: <message>" and logs it unless validating.
    void Error(const std::string& path, const std::string& message);
    const std::vector<std::string>& errors() const { return errors_; }
    std::vector<std::string> TakeErrors() { return std::move(errors_); }

    // Object references are only meaningful inside a template; elsewhere they are refused.
    bool allowsObjectRefs() const { return refsAllowed_; }
    void AllowObjectRefs(bool allow) { refsAllowed_ = allow; }
    std::shared_ptr<RefSlot> AddRef(std::string path, std::string component, const std::string& jsonPath);
    std::vector<std::shared_ptr<RefSlot>>& refs() { return refs_; }

private:
    std::string file_;
    const TypeRegistry* registry_;
    Assets* assets_;
    bool log_;
    bool refsAllowed_ = false;
    std::vector<std::string> errors_;
    std::vector<std::shared_ptr<RefSlot>> refs_;
};

// The created objects of one template instance, in the template's expanded node order.
struct ApplyContext {
    GameObject* const* nodes = nullptr;
    size_t count = 0;
};

}  // namespace eng
