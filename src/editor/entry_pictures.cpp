#include "editor/entry_pictures.h"

#include "model/file_utils.h"

namespace {

bool IsAsciiLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

}  // namespace

bool IsWebAddress(std::string_view target) {
    const auto colon = target.find(':');
    if (colon == std::string_view::npos || colon < 2 || !IsAsciiLetter(target[0])) return false;
    for (char c : target.substr(1, colon - 1)) {
        if (!IsAsciiLetter(c) && !(c >= '0' && c <= '9') && c != '+' && c != '-' && c != '.') return false;
    }
    return true;
}

GenericIcon ChooseGenericIcon(const FileSystem& fs, std::string_view target) {
    // Web addresses are told first, so the file system is asked only about other targets.
    if (IsWebAddress(target)) return GenericIcon::Globe;
    if (FolderExists(fs, target)) return GenericIcon::Folder;
    return GenericIcon::Document;
}

GenericIcon PlaceholderIcon(std::string_view target) {
    return IsWebAddress(target) ? GenericIcon::Globe : GenericIcon::Document;
}

// A picture file that exists but cannot be decoded counts as no picture: the target's icon shows.
Pixels EntryPictureResolver::Resolve(const ImageSource& source) {
    if (source.kind == ImageSource::Kind::Fixed) return maker_.Fixed(source.fixedName);
    if (FileExists(fs_, source.picture)) {
        if (auto picture = maker_.LoadPictureFile(source.picture)) return std::move(*picture);
    }
    // An empty target asks the shell for nothing and falls through to the generic icon.
    if (!source.target.empty()) {
        if (auto icon = maker_.ShellIcon(source.target)) return std::move(*icon);
    }
    return maker_.Generic(ChooseGenericIcon(fs_, source.target));
}

Pixels EntryPictureResolver::Placeholder(const ImageSource& source) {
    if (source.kind == ImageSource::Kind::Fixed) return maker_.Fixed(source.fixedName);
    return maker_.Generic(PlaceholderIcon(source.target));
}
