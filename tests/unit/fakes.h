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
    std::map<std::string, std::string> files;
    std::set<std::string> folders;
    std::set<std::string> unreadable;
    std::set<std::string> tooLarge;                 // reading them runs out of memory
    std::map<std::string, std::string> failWrites;  // path -> failure description
    int replaceCalls = 0;

    bool IsFile(std::string_view path) const override { return files.contains(std::string(path)); }
    bool IsFolder(std::string_view path) const override {
        std::string p(path);
        if (p.size() > 3 && p.back() == '\\') p.pop_back();
        return folders.contains(p);
    }
    std::optional<std::string> ReadBytes(std::string_view path) const override {
        if (unreadable.contains(std::string(path))) return std::nullopt;
        if (tooLarge.contains(std::string(path))) throw std::bad_alloc();
        auto found = files.find(std::string(path));
        if (found == files.end()) return std::nullopt;
        return found->second;
    }
    std::optional<std::string> ReplaceWhole(std::string_view path, std::string_view bytes) override {
        ++replaceCalls;
        if (auto failure = failWrites.find(std::string(path)); failure != failWrites.end()) return failure->second;
        files[std::string(path)] = std::string(bytes);
        return std::nullopt;
    }
};

class FakePrompts : public Prompts {
public:
    struct Shown {
        std::string kind, text, title;
        bool operator==(const Shown&) const = default;
    };
    std::vector<Shown> shown;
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
    std::optional<std::string> PickFileToOpen(const FileDialogSpec& spec) override {
        return Pick("open", spec, openAnswers);
    }
    std::optional<std::string> PickFileToSave(const FileDialogSpec& spec) override {
        return Pick("save", spec, saveAnswers);
    }

private:
    std::optional<std::string> Pick(const char* kind, const FileDialogSpec& spec,
                                    std::deque<std::optional<std::string>>& answers) {
        shown.push_back({kind, std::string(spec.filter), std::string(spec.title)});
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

    static std::string Address(std::string_view application, std::string_view section, std::string_view key) {
        std::string address = std::string(application) + "\\" + std::string(section) + "\\" + std::string(key);
        std::transform(address.begin(), address.end(), address.begin(),
                       [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
        return address;
    }
    std::string ReadSetting(std::string_view application, std::string_view section, std::string_view key,
                            std::string_view fallback) const override {
        auto found = values.find(Address(application, section, key));
        return found == values.end() ? std::string(fallback) : found->second;
    }
    void WriteSetting(std::string_view application, std::string_view section, std::string_view key,
                      std::string_view text) override {
        values[Address(application, section, key)] = std::string(text);
    }
};
