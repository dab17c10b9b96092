#pragma once
// The file utilities that the document commands and the command line use.

#include <optional>
#include <string>
#include <string_view>

#include "model/code_page.h"
#include "model/file_system.h"
#include "model/prompts.h"

inline constexpr std::string_view kOverwriteQuestion = "File already exists. Do you want to overwrite the file?";
inline constexpr std::string_view kWriteFailed = "Error on writing to file:";
inline constexpr std::string_view kEmptyPath = "The path is empty.";
inline constexpr std::string_view kNotConverted = "The text could not be converted to the system code page.";

// True when a file (not a folder) is at the path; false for an empty path.
[[nodiscard]] bool FileExists(const FileSystem& fs, std::string_view path);
[[nodiscard]] bool FolderExists(const FileSystem& fs, std::string_view path);

// The whole file decoded from the code page; empty text when no file is at the path.
[[nodiscard]] std::string ReadTextFile(const FileSystem& fs, const CodePage& cp, std::string_view path);
// As ReadTextFile, but tells a file that exists and cannot be read (nothing) from an empty one;
// a file too large for memory, or one the code page cannot convert, is one that cannot be read.
[[nodiscard]] std::optional<std::string> TryReadTextFile(const FileSystem& fs, const CodePage& cp, std::string_view path);

// Writes the text as the whole file in the code page. Without `overwrite`, an existing file is
// replaced only when the user says Yes. A failure is shown to the user with where the content is
// now; the previous file stays. A text the code page cannot convert writes nothing.
// Answers whether the text was written (false after a No or a failure).
bool WriteTextFile(FileSystem& fs, const CodePage& cp, Prompts& prompts, std::string_view text,
                   std::string_view path, bool overwrite);

struct WriteOutcome {
    bool written = false;
    bool previousKept = false;  // the previous file was moved to the name given
};
// WriteTextFile with overwriting, where the previous file (if any) moves to `keepPreviousAs` in
// the same step when that name is not empty and the file system can (FileSystem::ReplaceKeepingPrevious).
WriteOutcome WriteTextFileKeepingPrevious(FileSystem& fs, const CodePage& cp, Prompts& prompts, std::string_view text,
                                          std::string_view path, std::string_view keepPreviousAs);

struct LastPathPart {
    std::string part;
    int folderFlag = 0;  // 1 when the path names an existing folder and no file
};

// The last part of a Windows path (after the last backslash, a trailing one dropped first).
[[nodiscard]] LastPathPart GetLastPathPart(const FileSystem& fs, std::string_view path);
// The same part alone, without asking the file system anything.
[[nodiscard]] std::string LastPartOfPath(std::string_view path);
