#pragma once
// How an entry's picture is chosen: the picture file the user gave, else the small icon the shell
// shows for the target, else a generic icon for the kind of target. The drawing itself is the
// platform's (PictureMaker); the choice is made here.

#include <optional>
#include <string_view>

#include "editor/image_list.h"
#include "editor/picture.h"
#include "model/file_system.h"

enum class GenericIcon { Globe, Folder, Document };

// A web address: a URL scheme of two or more letters before the colon ("http:", "about:");
// a drive letter ("C:") is not one.
[[nodiscard]] bool IsWebAddress(std::string_view target);

// The generic icon of a target that has neither a usable picture nor a shell icon.
[[nodiscard]] GenericIcon ChooseGenericIcon(const FileSystem& fs, std::string_view target);

// What stands in until the real picture is made; decided from the text alone, without touching
// the file system.
[[nodiscard]] GenericIcon PlaceholderIcon(std::string_view target);

// What only the platform can draw. Every picture is kPictureSize square, premultiplied. The
// program calls a maker from its picture workers, several at a time: a maker that is handed to
// workers must take calls from any thread.
class PictureMaker {
public:
    virtual ~PictureMaker() = default;
    // A picture file decoded and fitted to the picture size; nothing when it cannot be decoded.
    [[nodiscard]] virtual std::optional<Pixels> LoadPictureFile(std::string_view path) = 0;
    // The small icon the shell shows for a path; nothing when the shell has none.
    [[nodiscard]] virtual std::optional<Pixels> ShellIcon(std::string_view path) = 0;
    [[nodiscard]] virtual Pixels Generic(GenericIcon icon) = 0;
    // One of the product's own images by name ("mainmenu", "new", ...); empty when unknown.
    [[nodiscard]] virtual Pixels Fixed(std::string_view name) = 0;
};

class EntryPictureResolver final : public PictureResolver {
public:
    EntryPictureResolver(const FileSystem& fs, PictureMaker& maker) : fs_(fs), maker_(maker) {}
    [[nodiscard]] Pixels Resolve(const ImageSource& source) override;
    [[nodiscard]] Pixels Placeholder(const ImageSource& source) override;

private:
    const FileSystem& fs_;
    PictureMaker& maker_;
};
