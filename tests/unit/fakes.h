#pragma once
// Scripted stand-ins for the platform, with Windows paths.

#include <map>
#include <set>
#include <string>
#include <vector>

#include "model/file_system.h"
#include "model/prompts.h"

class FakeFileSystem : public FileSystem {
public:
    std::map<std::string, std::string> files;
    std::set<std::string> folders;
    std::set<std::string> unreadable;
    std::map<std::string, std::string> failWrites;  // path -> failure description

    bool IsFile(std::string_view path) const override { return files.contains(std::string(path)); }
    bool IsFolder(std::string_view path) const override {
        std::string p(path);
        if (p.size() > 3 && p.back() == '\\') p.pop_back();
        return folders.contains(p);
    }
    std::optional<std::string> ReadBytes(std::string_view path) const override {
        if (unreadable.contains(std::string(path))) return std::nullopt;
        auto found = files.find(std::string(path));
        if (found == files.end()) return std::nullopt;
        return found->second;
    }
    std::optional<std::string> ReplaceWhole(std::string_view path, std::string_view bytes) override {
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

    bool AskYesNo(std::string_view text, std::string_view title) override {
        shown.push_back({"question", std::string(text), std::string(title)});
        return answer;
    }
    void Inform(std::string_view text, std::string_view title) override {
        shown.push_back({"message", std::string(text), std::string(title)});
    }
};
