#pragma once
// The platform's drawing of the editor's pictures: picture files decoded with WIC, the shell's
// small icons, and the product's own pictures from the program's resources.

#include <windows.h>

#include <commctrl.h>

#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "editor/entry_pictures.h"
#include "editor/picture.h"
#include "win/unique.h"

namespace win {

// The small icon that the shell shows for a path, as the shell hands it out: a copy of the icon
// (ours to destroy) and its place in the shell's small image list, which tells targets that share
// an icon.
struct ShellSmallIcon {
    Unique<HICON, &DestroyIcon> icon;
    std::uintptr_t list = 0;
    int index = 0;
};

// One call to the shell; nothing when it has no icon for the path (a web address, a missing
// file). It may take as long as the path's volume takes to answer: call it from a worker. Any
// thread (with COM, which it takes for the call when the thread has none).
[[nodiscard]] std::optional<ShellSmallIcon> FindShellIcon(std::string_view path);
// Draws an icon into `box` with its transparency; false (and `box` unchanged) when nothing could be drawn.
bool DrawIconPixels(HICON icon, Pixels& box);

// Draws the small icon that the shell shows for a path into `box` and answers true; answers false
// and leaves `box` as it was when the shell has no icon for it (a web address, a missing file).
// As FindShellIcon, it waits for the path's volume.
bool DrawFileIcon(std::string_view path, Pixels& box);

// Premultiplied 0xAARRGGBB pixels, top row first.
struct PictureData {
    int width = 0, height = 0;
    std::vector<std::uint32_t> pixels;
};

// A picture file (BMP, ICO, JPEG, GIF, PNG) decoded with WIC. Of a file with several images (an
// icon file) the one `preferredSide` on its shorter side, else the smallest larger one, else the
// largest; with no preferred side (0), the largest. A side longer than `maxSide` is scaled down
// first, keeping the proportions. Nothing when the file cannot be decoded. It waits for the
// file's volume: the program calls it from its workers, and on the interface thread only for a
// file the user has just picked. Any thread (with COM, which it takes for the call when the
// thread has none).
[[nodiscard]] std::optional<PictureData> DecodePictureFile(std::string_view path, int maxSide, int preferredSide = 0);

// The 16 x 16 image of an icon resource of `module`, premultiplied; empty when there is none.
[[nodiscard]] Pixels LoadIconResourcePixels(HMODULE module, int resourceId);

// Takes calls from any thread: the picture workers make pictures with it several at a time.
class WindowsPictureMaker final : public PictureMaker {
public:
    // `module` holds the picture resources (the program itself).
    explicit WindowsPictureMaker(HMODULE module) : module_(module) {}
    WindowsPictureMaker(const WindowsPictureMaker&) = delete;
    WindowsPictureMaker& operator=(const WindowsPictureMaker&) = delete;

    [[nodiscard]] std::optional<Pixels> LoadPictureFile(std::string_view path) override;
    [[nodiscard]] std::optional<Pixels> ShellIcon(std::string_view path) override;
    [[nodiscard]] Pixels Generic(GenericIcon icon) override;
    [[nodiscard]] Pixels Fixed(std::string_view name) override;

private:
    HMODULE module_;
    std::mutex drawnMutex_;
    std::map<std::pair<std::uintptr_t, int>, Pixels> drawnIcons_;  // by system image list and index
};

}  // namespace win
