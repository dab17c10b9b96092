#pragma once
// A stand-in for the platform's drawing: every picture is one flat colour that tells what was
// drawn, and every request is recorded.

#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "editor/entry_pictures.h"

class FakePictureMaker : public PictureMaker {
public:
    std::set<std::string> decodable;   // picture files that decode
    std::set<std::string> shellIcons;  // paths the shell has an icon for
    std::vector<std::string> calls;    // "picture:<path>", "shell:<path>", "generic:<n>", "fixed:<name>"

    static Pixels Flat(std::uint32_t colour) { return Pixels(kPicturePixelCount, colour); }
    // The colour that each kind of drawing gives, so a test can tell which one an image shows.
    static std::uint32_t PictureColour(const std::string& path) { return Colour("picture:" + path); }
    static std::uint32_t ShellColour(const std::string& path) { return Colour("shell:" + path); }
    static std::uint32_t GenericColour(GenericIcon icon) { return 0xFF000010u + static_cast<std::uint32_t>(icon); }
    static std::uint32_t FixedColour(const std::string& name) { return Colour("fixed:" + name); }

    std::optional<Pixels> LoadPictureFile(std::string_view path) override {
        calls.push_back("picture:" + std::string(path));
        if (!decodable.contains(std::string(path))) return std::nullopt;
        return Flat(PictureColour(std::string(path)));
    }
    std::optional<Pixels> ShellIcon(std::string_view path) override {
        calls.push_back("shell:" + std::string(path));
        if (!shellIcons.contains(std::string(path))) return std::nullopt;
        return Flat(ShellColour(std::string(path)));
    }
    Pixels Generic(GenericIcon icon) override {
        calls.push_back("generic:" + std::to_string(static_cast<int>(icon)));
        return Flat(GenericColour(icon));
    }
    Pixels Fixed(std::string_view name) override {
        calls.push_back("fixed:" + std::string(name));
        return Flat(FixedColour(std::string(name)));
    }

private:
    static std::uint32_t Colour(const std::string& text) {
        return 0xFF000000u | (static_cast<std::uint32_t>(std::hash<std::string>{}(text)) & 0xFFFFFFu);
    }
};
