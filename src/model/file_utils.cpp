#include "model/file_utils.h"

#include <string>

bool FileExists(const FileSystem& fs, std::string_view path) {
    return !path.empty() && fs.IsFile(path);
}

bool FolderExists(const FileSystem& fs, std::string_view path) {
    return !path.empty() && fs.IsFolder(path);
}

std::optional<std::string> TryReadTextFile(const FileSystem& fs, const CodePage& cp, std::string_view path) {
    if (!FileExists(fs, path)) return std::string();
    auto bytes = fs.ReadBytes(path);
    if (!bytes) return std::nullopt;
    return cp.Decode(*bytes);
}

std::string ReadTextFile(const FileSystem& fs, const CodePage& cp, std::string_view path) {
    return TryReadTextFile(fs, cp, path).value_or(std::string());
}

bool WriteTextFile(FileSystem& fs, const CodePage& cp, Prompts& prompts, std::string_view text,
                   std::string_view path, bool overwrite) {
    if (!overwrite && FileExists(fs, path) && !prompts.AskYesNo(kOverwriteQuestion, kApplicationTitle)) return false;
    auto failure = path.empty() ? std::optional<std::string>("The path is empty.")
                                : fs.ReplaceWhole(path, cp.EncodeLossy(text));
    if (!failure) return true;
    prompts.Inform(std::string(kWriteFailed) + *failure, kApplicationTitle);
    return false;
}

LastPathPart GetLastPathPart(const FileSystem& fs, std::string_view path) {
    if (!path.empty() && path.back() == '\\') path.remove_suffix(1);
    LastPathPart result;
    const auto slash = path.rfind('\\');
    if (slash == std::string_view::npos) {
        result.part = std::string(path);
        return result;
    }
    result.part = std::string(path.substr(slash + 1));
    if (!FileExists(fs, path) && FolderExists(fs, path)) result.folderFlag = 1;
    return result;
}
