#pragma once
// What the program needs of the file system, by Windows path (UTF-8).

#include <optional>
#include <string>
#include <string_view>

class FileSystem {
public:
    virtual ~FileSystem() = default;
    [[nodiscard]] virtual bool IsFile(std::string_view path) const = 0;
    [[nodiscard]] virtual bool IsFolder(std::string_view path) const = 0;
    // The whole content, or nothing when the file cannot be read.
    [[nodiscard]] virtual std::optional<std::string> ReadBytes(std::string_view path) const = 0;
    // Makes `bytes` the whole content of the file in one step: either the new content is there
    // or the previous file is left whole. Answers the failure's description, or nothing.
    [[nodiscard]] virtual std::optional<std::string> ReplaceWhole(std::string_view path, std::string_view bytes) = 0;
};
