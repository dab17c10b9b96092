#pragma once
// The real file system, through the wide Win32 calls.

#include "model/file_system.h"

namespace win {

class FileCalls;

class WindowsFileSystem final : public FileSystem {
public:
    WindowsFileSystem();
    // Writes through the given calls (tests make them fail on demand); they must outlive this.
    explicit WindowsFileSystem(FileCalls& calls) : calls_(&calls) {}

    [[nodiscard]] bool IsFile(std::string_view path) const override;
    [[nodiscard]] bool IsFolder(std::string_view path) const override;
    [[nodiscard]] std::optional<std::string> ReadBytes(std::string_view path) const override;
    [[nodiscard]] std::optional<std::string> ReplaceWhole(std::string_view path, std::string_view bytes) override;
    [[nodiscard]] Replaced ReplaceKeepingPrevious(std::string_view path, std::string_view bytes,
                                                  std::string_view keepPreviousAs) override;
    [[nodiscard]] bool MakeFolder(std::string_view path) override;
    [[nodiscard]] bool RenameFile(std::string_view from, std::string_view to) override;
    [[nodiscard]] bool RemoveFile(std::string_view path) override;

private:
    Replaced Replace(std::string_view path, std::string_view bytes, std::string_view keepPreviousAs);

    FileCalls* calls_;
};

}  // namespace win
