/*
 * In-memory file system, prompts, settings store and registry that tests script through public
 * fields. A test fills the maps and sets to give state and failures, runs the code, then inspects
 * the same fields, the recorded prompts or the registry's call log. Paths compare exactly, except
 * that IsFolder accepts a trailing backslash; settings and registry names fold case.
 * ReplaceKeepingPrevious builds on ReplaceWhole, and registry keys record their Close when
 * released.
 */
#pragma once
// Scripted stand-ins for the platform, with Windows paths.

#include <algorithm>
#include <cctype>
#include <deque>
#include <map>
#include <new>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "model/file_system.h"
#include "model/prompts.h"
#include "model/settings_store.h"

class FakeFileSystem : public FileSystem {
public:
    // Path to contents; a path being present is what makes it a file.
    std::map<std::string, std::string> files;
    std::set<std::string> folders;
    std::set<std::string> unreadable;
    std::set<std::string> tooLarge;                 // reading them runs out of memory
    std::map<std::string, std::string> failWrites;  // path -> failure description
    std::set<std::string> refused;                  // paths that cannot be made, renamed or removed
    bool keepsPrevious = true;                      // ReplaceKeepingPrevious moves the previous file
    // Counts every ReplaceWhole call, failed ones and those made through ReplaceKeepingPrevious
    // included.
    int replaceCalls = 0;

    bool IsFile(std::string_view path) const override { return files.contains(std::string(path)); }
    bool IsFolder(std::string_view path) const override {
        std::string p(path);
        // Drops one trailing backslash only from paths longer than three characters, so
        // "C:\\Games\\" matches "C:\\Games" while a root such as "D:\\" is looked up as it is.
        if (p.size() > 3 && p.back() == '\\') p.pop_back();
        return folders.contains(p);
    }
    // Checked in this order: an unreadable path gives nullopt even when present in files, and a
    // folder that is not in files gives nullopt too.
    std::optional<std::string> ReadBytes(std::string_view path) const override {
        if (unreadable.contains(std::string(path))) return std::nullopt;
        if (tooLarge.contains(std::string(path))) throw std::bad_alloc();
        auto found = files.find(std::string(path));
        if (found == files.end()) return std::nullopt;
        return found->second;
    }
    std::optional<std::string> ReplaceWhole(std::string_view path, std::string_view bytes) override {
        ++replaceCalls;
        // A scripted failure returns its description and leaves the file as it was; success
        // returns nullopt.
        if (auto failure = failWrites.find(std::string(path)); failure != failWrites.end()) return failure->second;
        files[std::string(path)] = std::string(bytes);
        return std::nullopt;
    }
    Replaced ReplaceKeepingPrevious(std::string_view path, std::string_view bytes, std::string_view keepAs) override {
        const auto previous = files.find(std::string(path));
        // The previous file is kept only when keeping is on, it exists, keepAs is non-empty, not
        // an existing file and not refused, and the write below succeeds.
        const bool move = keepsPrevious && previous != files.end() && !keepAs.empty() && !IsFile(keepAs) &&
                          !refused.contains(std::string(keepAs));
        // Copied before ReplaceWhole overwrites the path's contents.
        std::string kept = previous == files.end() ? std::string() : previous->second;
        Replaced replaced{ReplaceWhole(path, bytes), false};
        if (move && !replaced.failure) {
            files[std::string(keepAs)] = std::move(kept);
            replaced.previousKept = true;
        }
        return replaced;
    }
    bool MakeFolder(std::string_view path) override {
        // An existing folder gives true again, since inserting into the set changes nothing.
        if (refused.contains(std::string(path)) || IsFile(path)) return false;
        folders.insert(std::string(path));
        return true;
    }
    bool RenameFile(std::string_view from, std::string_view to) override {
        auto found = files.find(std::string(from));
        // Fails when the source is missing or refused, or the destination is already a file.
        if (found == files.end() || IsFile(to) || refused.contains(std::string(from))) return false;
        std::string bytes = std::move(found->second);
        files.erase(found);
        files[std::string(to)] = std::move(bytes);
        return true;
    }
    bool RemoveFile(std::string_view path) override {
        // False for a refused path or one that is not a file.
        return !refused.contains(std::string(path)) && files.erase(std::string(path)) > 0;
    }
};

class FakePrompts : public Prompts {
public:
    struct Shown {
        // Kind is "question", "message", "open" or "save"; for the dialogs, text holds the
        // request's filter.
        std::string kind, text, title;
        bool operator==(const Shown&) const = default;
    };
    std::vector<Shown> shown;
    // The one answer given to every AskYesNo.
    bool answer = true;
    // What the Open and Save dialogs answer, in turn; an empty queue (or nothing) is a cancel.
    std::deque<std::optional<std::string>> openAnswers, saveAnswers;

    bool AskYesNo(std::string_view text, std::string_view title) override {
        shown.push_back({"question", std::string(text), std::string(title)});
        return answer;
    }
    void Inform(std::string_view text, std::string_view title) override {
        shown.push_back({"message", std::string(text), std::string(title)});
    }
    std::optional<std::string> PickFileToOpen(const FileDialogSpec& request) override {
        return Pick("open", request, openAnswers);
    }
    std::optional<std::string> PickFileToSave(const FileDialogSpec& request) override {
        return Pick("save", request, saveAnswers);
    }

private:
    // Records the dialog even when it is cancelled; each queued answer is used once.
    std::optional<std::string> Pick(const char* kind, const FileDialogSpec& request,
                                    std::deque<std::optional<std::string>>& answers) {
        shown.push_back({kind, std::string(request.filter), std::string(request.title)});
        if (answers.empty()) return std::nullopt;
        auto answer = answers.front();
        answers.pop_front();
        return answer;
    }
};

// The settings store in memory; application, section and key compare without regard to case,
// as in the registry.
class FakeSettingsStore : public SettingsStore {
public:
    std::map<std::string, std::string> values;  // "application\section\key" in lower case -> text

    // Joins with backslashes and lowercases the whole address, so names differing only in case
    // share one value; the unsigned char cast keeps tolower defined for bytes above 127.
    static std::string Address(std::string_view application, std::string_view section, std::string_view key) {
        std::string address = std::string(application) + "\\" + std::string(section) + "\\" + std::string(key);
        std::transform(address.begin(), address.end(), address.begin(),
                       [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
        return address;
    }
    std::string ReadSetting(std::string_view application, std::string_view section, std::string_view key,
                            std::string_view fallback) const override {
        auto found = values.find(Address(application, section, key));
        // The fallback comes back only when nothing is stored; stored empty text is returned as
        // empty.
        return found == values.end() ? std::string(fallback) : found->second;
    }
    void WriteSetting(std::string_view application, std::string_view section, std::string_view key,
                      std::string_view text) override {
        values[Address(application, section, key)] = std::string(text);
    }
};

#include <memory>
#include <stdexcept>

#include "shell/reg_path.h"
#include "shell/registry.h"

// The registry in memory. Every call is recorded in order as text ("OpenKey <key>|all",
// "SetString <key>|<name>|<text>", "Close <key>", ...); a call whose text is in `failing` fails as
// the platform would, one in `throwing` throws. Keys and names compare without regard to case, and
// a key with subkeys cannot be deleted, as in the registry.
class FakeRegistry : public shell::Registry {
public:
    struct Value {
        bool isString = true;
        std::string data;  // string values: the bytes as stored; numbers: decimal text
        bool expandable = false;  // a string stored as REG_EXPAND_SZ
    };
    // Every call's text in order, including Close from released keys.
    std::vector<std::string> calls;
    // Matched against the exact recorded text, so a failure can target one key, access name or
    // value text.
    std::set<std::string> failing;
    std::set<std::string> throwing;

    // Stores data as it is, creating the key; for shapes that the code under test never writes.
    void Put(const std::string& key, const std::string& name, Value value) {
        // Creates the key and all its parents without recording a call.
        Create(key);
        keys_[Fold(key)].values[Fold(name)] = std::move(value);
    }
    // These inspection helpers record no calls and ignore failing and throwing.
    [[nodiscard]] bool HasKey(const std::string& key) const { return keys_.contains(Fold(key)); }
    [[nodiscard]] std::optional<Value> Get(const std::string& key, const std::string& name) const {
        auto found = keys_.find(Fold(key));
        if (found == keys_.end()) return std::nullopt;
        auto value = found->second.values.find(Fold(name));
        if (value == found->second.values.end()) return std::nullopt;
        return value->second;
    }
    [[nodiscard]] std::size_t ValueCount(const std::string& key) const {
        auto found = keys_.find(Fold(key));
        return found == keys_.end() ? 0 : found->second.values.size();
    }

    std::unique_ptr<shell::RegistryKey> OpenKey(shell::RegRoot root, std::string_view subkey,
                                                shell::RegAccess access) override {
        const std::string key = Path(root, subkey);
        // Any access other than Read and Write is named "all".
        const char* accessName = access == shell::RegAccess::Read ? "read" : access == shell::RegAccess::Write ? "write" : "all";
        // The call is recorded before anything else, so a failed or missing open still shows in
        // the log; the returned key records its Close when destroyed.
        if (!Call("OpenKey " + key + "|" + accessName) || !HasKey(key)) return nullptr;
        return std::make_unique<Key>(*this, key);
    }
    // The three creating calls differ only in the text they record.
    std::unique_ptr<shell::RegistryKey> CreateKey(shell::RegRoot root, std::string_view subkey) override {
        return Created("CreateKey", Path(root, subkey));
    }
    std::unique_ptr<shell::RegistryKey> CreateKeyForAllAccess(shell::RegRoot root, std::string_view subkey) override {
        return Created("CreateKeyForAllAccess", Path(root, subkey));
    }
    std::unique_ptr<shell::RegistryKey> CreateKeyToSetValues(shell::RegRoot root, std::string_view subkey) override {
        return Created("CreateKeyToSetValues", Path(root, subkey));
    }
    bool DeleteKey(shell::RegRoot root, std::string_view subkey) override {
        const std::string key = Path(root, subkey);
        // The root itself (an empty subkey) is never deleted; the call is recorded even then.
        if (!Call("DeleteKey " + key) || !HasKey(key) || subkey.empty()) return false;
        const std::string below = Fold(key) + "\\";
        // A key is refused when any stored path starts with its folded path plus a backslash.
        for (const auto& [name, unused] : keys_) {
            if (name.starts_with(below)) return false;
        }
        keys_.erase(Fold(key));
        return true;
    }
    bool SetString(shell::RegistryKey& key, std::string_view name, std::string_view text) override {
        const std::string& path = static_cast<Key&>(key).path;
        if (!Call("SetString " + path + "|" + std::string(name) + "|" + std::string(text))) return false;
        // Stored with one zero byte appended, and QueryString returns the data with that byte.
        return Store(path, name, {true, std::string(text) + std::string(1, '\0')});
    }
    bool SetExpandableString(shell::RegistryKey& key, std::string_view name, std::string_view text) override {
        const std::string& path = static_cast<Key&>(key).path;
        if (!Call("SetExpandableString " + path + "|" + std::string(name) + "|" + std::string(text))) return false;
        return Store(path, name, {true, std::string(text) + std::string(1, '\0'), true});
    }
    bool SetDword(shell::RegistryKey& key, std::string_view name, std::uint32_t number) override {
        const std::string& path = static_cast<Key&>(key).path;
        if (!Call("SetDword " + path + "|" + std::string(name) + "|" + std::to_string(number))) return false;
        // Kept as decimal text with isString false, so QueryString treats the value as absent.
        return Store(path, name, {false, std::to_string(number)});
    }
    std::optional<std::string> QueryString(shell::RegistryKey& key, std::string_view name) override {
        const std::string& path = static_cast<Key&>(key).path;
        if (!Call("QueryString " + path + "|" + std::string(name))) return std::nullopt;
        auto value = Get(path, std::string(name));
        if (!value || !value->isString) return std::nullopt;
        return value->data;
    }
    bool DeleteValue(shell::RegistryKey& key, std::string_view name) override {
        const std::string& path = static_cast<Key&>(key).path;
        if (!Call("DeleteValue " + path + "|" + std::string(name))) return false;
        auto found = keys_.find(Fold(path));
        // False when the key has gone or the name was not stored.
        return found != keys_.end() && found->second.values.erase(Fold(std::string(name))) > 0;
    }

private:
    // Holds a reference to its registry, so a key must not outlive the FakeRegistry that opened
    // it.
    struct Key : shell::RegistryKey {
        Key(FakeRegistry& owner, std::string path) : owner(owner), path(std::move(path)) {}
        ~Key() override { owner.calls.push_back("Close " + path); }
        FakeRegistry& owner;
        std::string path;
    };
    struct Node {
        std::map<std::string, Value> values;  // folded name -> value
    };
    std::map<std::string, Node> keys_;  // folded full path -> key

    // Lowercases byte by byte with tolower; this folding is what makes keys and names compare
    // without case.
    static std::string Fold(std::string text) {
        std::transform(text.begin(), text.end(), text.begin(),
                       [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
        return text;
    }
    static std::string Path(shell::RegRoot root, std::string_view subkey) {
        std::string path(shell::RootName(root));
        // For example, a subkey "A\\B" becomes the root's name, a backslash, then "A\\B".
        if (!subkey.empty()) path += "\\" + std::string(subkey);
        return path;
    }
    bool Call(std::string call) {
        calls.push_back(call);
        // Throwing is checked first, so a call listed in both sets throws rather than fails.
        if (throwing.contains(call)) throw std::runtime_error("Automation error");
        return !failing.contains(call);
    }
    void Create(const std::string& key) {
        // Makes every prefix that ends before a backslash a key, so "X\\A\\B" also creates "x" and
        // "x\\a", and DeleteKey then refuses those parents.
        for (std::size_t cut = key.find('\\'); cut != std::string::npos; cut = key.find('\\', cut + 1)) {
            keys_[Fold(key.substr(0, cut))];
        }
        keys_[Fold(key)];
    }
    std::unique_ptr<shell::RegistryKey> Created(const char* kind, const std::string& key) {
        // Creating a key that already exists succeeds and opens it.
        if (!Call(std::string(kind) + " " + key)) return nullptr;
        Create(key);
        return std::make_unique<Key>(*this, key);
    }
    bool Store(const std::string& key, std::string_view name, Value value) {
        auto found = keys_.find(Fold(key));
        // A handle kept open after DeleteKey finds no key and writes nothing.
        if (found == keys_.end()) return false;  // deleted while open
        found->second.values[Fold(std::string(name))] = std::move(value);
        return true;
    }
};
