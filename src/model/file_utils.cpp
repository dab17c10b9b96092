/*
 * Reads and writes whole text files through a FileSystem and a CodePage, and splits Windows paths.
 * TryReadTextFile answers empty text for a missing file, and nothing when the bytes cannot be read
 * or decoded or memory runs out; ReadTextFile turns that nothing into empty text. Both write entry
 * points go through the private Write, which encodes the text before touching the file, then
 * replaces the file whole or moves the previous one to a given name, and reports any failure to
 * the user through Prompts. LastPartOfPath and GetLastPathPart share SplitLastPart.
 */
#include "model/file_utils.h"

#include <string>
#include <utility>

#include "model/out_of_memory.h"

bool FileExists(const FileSystem& fs, std::string_view path) {
    return !path.empty() && fs.IsFile(path);
}

bool FolderExists(const FileSystem& fs, std::string_view path) {
    return !path.empty() && fs.IsFolder(path);
}

std::optional<std::string> TryReadTextFile(const FileSystem& fs, const CodePage& cp, std::string_view path) {
    // A missing file counts as empty text, not as an unreadable one, so the optional is empty only
    // for a file that exists but cannot be taken in.
    if (!FileExists(fs, path)) return std::string();
    return NothingWhenOutOfMemory([&]() -> std::optional<std::string> {
        auto bytes = fs.ReadBytes(path);
        if (!bytes) return std::nullopt;
        return cp.TryDecode(*bytes);
    });
}

std::string ReadTextFile(const FileSystem& fs, const CodePage& cp, std::string_view path) {
    return TryReadTextFile(fs, cp, path).value_or(std::string());
}

namespace {

WriteOutcome Write(FileSystem& fs, const CodePage& cp, Prompts& prompts, std::string_view text, std::string_view path,
                   std::string_view keepPreviousAs) {
    bool kept = false;
    // Called at once; nothing means the write succeeded, and `kept` is set only on the branch that
    // asked to keep the previous file.
    const auto failure = [&]() -> std::optional<std::string> {
        if (path.empty()) return DescribeReplaceFailure(kEmptyPath, path, {});
        // A text that cannot be converted is never written at all: an empty or cut file in
        // place of the user's menu would be worse than the old one.
        const auto bytes = NothingWhenOutOfMemory([&] { return cp.EncodeLossy(text); });
        if (!bytes) return DescribeReplaceFailure(kNotConverted, path, KeptContent{FileExists(fs, path), {}, {}});
        if (keepPreviousAs.empty()) return fs.ReplaceWhole(path, *bytes);
        FileSystem::Replaced replaced = fs.ReplaceKeepingPrevious(path, *bytes, keepPreviousAs);
        // Kept only when the previous file was moved and the replace itself reported no failure.
        kept = replaced.previousKept && !replaced.failure;
        return std::move(replaced.failure);
    }();
    if (!failure) return {true, kept};
    prompts.Inform(std::string(kWriteFailed) + *failure, kApplicationTitle);
    return {false, false};
}

}  // namespace

bool WriteTextFile(FileSystem& fs, const CodePage& cp, Prompts& prompts, std::string_view text,
                   std::string_view path, bool overwrite) {
    // A No answer returns false with no write and no message.
    if (!overwrite && FileExists(fs, path) && !prompts.AskYesNo(kOverwriteQuestion, kApplicationTitle)) return false;
    return Write(fs, cp, prompts, text, path, {}).written;
}

WriteOutcome WriteTextFileKeepingPrevious(FileSystem& fs, const CodePage& cp, Prompts& prompts, std::string_view text,
                                          std::string_view path, std::string_view keepPreviousAs) {
    return Write(fs, cp, prompts, text, path, keepPreviousAs);
}

namespace {

// The path without a trailing backslash, and where its last part starts (npos: no backslash).
std::pair<std::string_view, std::size_t> SplitLastPart(std::string_view path) {
    // Example: "C:\Menus\" becomes "C:\Menus" with the backslash found at 2, so the last part is
    // "Menus".
    if (!path.empty() && path.back() == '\\') path.remove_suffix(1);
    return {path, path.rfind('\\')};
}

}  // namespace

std::string LastPartOfPath(std::string_view path) {
    const auto [trimmed, slash] = SplitLastPart(path);
    return std::string(slash == std::string_view::npos ? trimmed : trimmed.substr(slash + 1));
}

LastPathPart GetLastPathPart(const FileSystem& fs, std::string_view path) {
    const auto [trimmed, slash] = SplitLastPart(path);
    LastPathPart result;
    result.part = LastPartOfPath(path);
    if (slash == std::string_view::npos) return result;
    // Only a path holding a backslash is checked; a bare name such as "Menus" keeps folderFlag 0
    // even when it names a folder.
    if (!FileExists(fs, trimmed) && FolderExists(fs, trimmed)) result.folderFlag = 1;
    return result;
}
