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
    // The whole content, or nothing when the file cannot be read (too large for memory included).
    [[nodiscard]] virtual std::optional<std::string> ReadBytes(std::string_view path) const = 0;
    // Makes `bytes` the whole content of the file in one step: either the new content is there
    // or the previous file is left whole. Answers the failure's description, which also tells
    // where the content is now (see DescribeReplaceFailure), or nothing.
    [[nodiscard]] virtual std::optional<std::string> ReplaceWhole(std::string_view path, std::string_view bytes) = 0;
};

// Where the user's content is after a replace that failed.
struct KeptContent {
    bool targetUnchanged = false;   // the file at the path still holds its previous content
    std::string newContentAt;       // a file that holds the complete new content, if one was kept
    std::string previousContentAt;  // where the previous content was moved to, if it was moved
};

// The failure's reason followed by where the content is, so that nobody has to guess which file
// to rescue.
[[nodiscard]] std::string DescribeReplaceFailure(std::string_view reason, std::string_view path, const KeptContent& kept);
