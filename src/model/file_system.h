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

    struct Replaced {
        std::optional<std::string> failure;  // as ReplaceWhole answers it
        bool previousKept = false;           // the previous file is now at `keepPreviousAs`
    };
    // As ReplaceWhole; in the same step the previous file, when there was one, moves to
    // `keepPreviousAs` (a rename, so nothing is written twice), a free name on the same volume.
    // When it cannot go there, the content is replaced all the same and `previousKept` is false.
    // File systems that cannot keep it only replace.
    [[nodiscard]] virtual Replaced ReplaceKeepingPrevious(std::string_view path, std::string_view bytes,
                                                          std::string_view keepPreviousAs) {
        (void)keepPreviousAs;
        return {ReplaceWhole(path, bytes), false};
    }

    // What the numbered backups beside a menu file need; each answers whether it succeeded, and
    // a file system that has no such operations answers false.
    // A folder at the path (true when there is one already).
    [[nodiscard]] virtual bool MakeFolder(std::string_view path) {
        (void)path;
        return false;
    }
    // Gives a file another name in the same folder tree; never over a file that exists.
    [[nodiscard]] virtual bool RenameFile(std::string_view from, std::string_view to) {
        (void)from, (void)to;
        return false;
    }
    [[nodiscard]] virtual bool RemoveFile(std::string_view path) {
        (void)path;
        return false;
    }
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
