#pragma once
// The platform's drawing of the editor's pictures: picture files decoded with WIC, the shell's
// small icons, and the product's own pictures from the program's resources.

#include <windows.h>

#include <commctrl.h>

#include <map>
#include <optional>
#include <string_view>
#include <utility>

#include "editor/entry_pictures.h"
#include "editor/picture.h"
#include "win/com_ptr.h"

struct IWICImagingFactory;

namespace win {

// An icon of the shell's small system image list.
struct SystemIcon {
    HIMAGELIST list;
    int index;
};

// The small icon that the shell shows for a path; nothing when it has none. One call to the
// shell, with SHGFI_SYSICONINDEX | SHGFI_SMALLICON.
[[nodiscard]] std::optional<SystemIcon> FindSystemIcon(std::string_view path);
// Draws a system icon into `box` with its transparency; false (and `box` unchanged) when nothing
// could be drawn.
bool DrawSystemIcon(const SystemIcon& icon, Pixels& box);

// Draws the small icon that the shell shows for a path into `box` and answers true; answers false
// and leaves `box` as it was when the shell has no icon for it (a web address, a missing file).
bool DrawFileIcon(std::string_view path, Pixels& box);

// The 16 x 16 image of an icon resource of `module`, premultiplied; empty when there is none.
[[nodiscard]] Pixels LoadIconResourcePixels(HMODULE module, int resourceId);

class WindowsPictureMaker final : public PictureMaker {
public:
    // `module` holds the picture resources (the program itself).
    explicit WindowsPictureMaker(HMODULE module);
    ~WindowsPictureMaker() override;
    WindowsPictureMaker(const WindowsPictureMaker&) = delete;
    WindowsPictureMaker& operator=(const WindowsPictureMaker&) = delete;

    [[nodiscard]] std::optional<Pixels> LoadPictureFile(std::string_view path) override;
    [[nodiscard]] std::optional<Pixels> ShellIcon(std::string_view path) override;
    [[nodiscard]] Pixels Generic(GenericIcon icon) override;
    [[nodiscard]] Pixels Fixed(std::string_view name) override;

private:
    HMODULE module_;
    bool uninitialize_ = false;
    ComPtr<IWICImagingFactory> factory_;
    std::map<std::pair<std::uintptr_t, int>, Pixels> drawnIcons_;  // by system image list and index
};

}  // namespace win
