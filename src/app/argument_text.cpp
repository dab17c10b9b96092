/*
 * Returns the argument text of a command line by skipping the program's own path and one blank
 * after it. A quoted path ends at its closing quote; an unquoted one is found by matching
 * candidates against the running executable's path. Matching ignores ASCII case and treats '/' as
 * '\'.
 */
#include "app/argument_text.h"

#include <algorithm>
#include <optional>

namespace {

char Fold(char c) {
    if (c == '/') return '\\';
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

bool SameText(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) { return Fold(x) == Fold(y); });
}

bool EndsWithText(std::string_view text, std::string_view suffix) {
    return text.size() >= suffix.size() && SameText(text.substr(text.size() - suffix.size()), suffix);
}

// Cuts after the last '\', '/' or ':', so "C:app" gives "app"; a path with no separator is its own
// last component.
std::string_view LastComponent(std::string_view path) {
    const auto cut = path.find_last_of("\\/:");
    return cut == std::string_view::npos ? path : path.substr(cut + 1);
}

std::string_view WithoutExe(std::string_view path) {
    return EndsWithText(path, ".exe") ? path.substr(0, path.size() - 4) : path;
}

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// The same executable by its full path, with or without ".exe".
bool IsModulePath(std::string_view candidate, std::string_view modulePath) {
    return !modulePath.empty() && (SameText(candidate, modulePath) || SameText(candidate, WithoutExe(modulePath)));
}

// Started by name or by a relative path: the last component is the executable's file name.
bool EndsWithModuleName(std::string_view candidate, std::string_view modulePath) {
    const auto name = LastComponent(modulePath);
    const auto last = LastComponent(candidate);
    return !name.empty() && (SameText(last, name) || SameText(last, WithoutExe(name)));
}

// Length of the program's path at the start of an unquoted command line.
std::size_t UnquotedProgramLength(std::string_view line, std::string_view modulePath) {
    std::optional<std::size_t> byPath, byName;
    // Candidates end only at a blank or the line's end. For "C:\My App\t.exe x" with that module
    // path, "C:\My" fails and "C:\My App\t.exe" matches by path, giving 15.
    for (std::size_t end = 1; end <= line.size(); ++end) {
        if (end < line.size() && !IsBlank(line[end])) continue;
        const auto candidate = line.substr(0, end);
        if (IsModulePath(candidate, modulePath)) byPath = end;                // the longest
        if (!byName && EndsWithModuleName(candidate, modulePath)) byName = end;  // the shortest
    }
    if (byPath) return *byPath;
    if (byName) return *byName;
    // With no match, the path runs to the first blank, or the whole line when there is none.
    return std::find_if(line.begin(), line.end(), IsBlank) - line.begin();
}

}  // namespace

std::string ArgumentText(std::string_view line, std::string_view modulePath) {
    std::size_t end;
    if (!line.empty() && line.front() == '"') {
        const auto close = line.find('"', 1);
        // An unclosed quote makes the whole line the path, leaving an empty argument text.
        end = close == std::string_view::npos ? line.size() : close + 1;
    } else {
        end = UnquotedProgramLength(line, modulePath);
    }
    // Only one blank is dropped; any further blanks stay in the argument text.
    if (end < line.size() && IsBlank(line[end])) ++end;
    return std::string(line.substr(end));
}
