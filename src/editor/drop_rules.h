#pragma once
// Adding entries by dropping from other programs onto the menu tree: whether a drag carries
// something to drop, which node it highlights, and the entries that its drop makes (a web link,
// text taken as a folder, or one entry per dropped file, folder or shortcut).
//
// The drag's data is read through DropData, which the drop target on the screen puts over the
// system's data object.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "editor/menu_views.h"
#include "editor/tree_drag.h"
#include "model/code_page.h"
#include "model/file_system.h"
#include "model/prompts.h"

// The formats of a drag that are looked at. The two links' formats are the registered ones named
// "UniformResourceLocator" and "FileGroupDescriptor".
enum class DropFormat { Text, FileList, Url, FileGroupDescriptor };

// A file-group descriptor as the source gave it: a 32-bit count, then descriptors whose file
// names begin at byte 76 of the data. The wide form holds UTF-16 names, the other form names in
// the system's code page.
struct FileGroupDescriptorBytes {
    std::string bytes;
    bool wide = false;
};

class DropData {
public:
    virtual ~DropData() = default;
    [[nodiscard]] virtual bool Has(DropFormat format) = 0;
    // The plain text as UTF-8; nothing when the data has none or it cannot be read.
    [[nodiscard]] virtual std::optional<std::string> Text() = 0;
    // The dropped paths as UTF-8, in the list's order; nothing when the data has no file list or
    // it cannot be read.
    [[nodiscard]] virtual std::optional<std::vector<std::string>> Files() = 0;
    // Nothing when the data has no descriptor or it cannot be read.
    [[nodiscard]] virtual std::optional<FileGroupDescriptorBytes> Descriptor() = 0;
};

inline constexpr std::string_view kRegularTextQuestion = "This is regular text. Copy it as a Folder?";
inline constexpr std::string_view kRegularTextTitle = "Regular Text";
// A link's title is cut to this many characters, followed by "..".
inline constexpr std::size_t kLinkTitleLimit = 50;
inline constexpr int kLinkFileType = 2;
inline constexpr int kTextFolderFileType = 1;
// The offset of the first descriptor's file name, and the room the name has there.
inline constexpr std::size_t kDescriptorNameOffset = 76;
inline constexpr std::size_t kDescriptorNameLength = 260;

// The pictures of the program folder that dropped links and texts show.
[[nodiscard]] std::string LinkPicture(std::string_view programFolder);
[[nodiscard]] std::string TextFolderPicture(std::string_view programFolder);

// The title of a dragged link: the name of the first file in its descriptor, up to the first
// ".url" (in any letter case). Empty text when the data has no descriptor; nothing when it has one
// that holds no title (cannot be read, is too short for a name, names no ".url" or nothing before it).
[[nodiscard]] std::optional<std::string> GetDroppedURLTitle(DropData& data, const CodePage& codePage);
// At most kLinkTitleLimit characters; a longer title is cut there and ".." follows.
[[nodiscard]] std::string CutLinkTitle(std::string_view title);
// A dropped path's last part with every ".lnk" (in exactly this letter case) taken out.
[[nodiscard]] std::string WithoutShortcutExtension(std::string_view lastPart);

class OutsideDrop {
public:
    OutsideDrop(MenuViews& views, TreeDrag& drag, Prompts& prompts, const FileSystem& fs, const CodePage& codePage,
                std::string programFolder)
        : views_(views), drag_(drag), prompts_(prompts), fs_(fs), codePage_(codePage),
          programFolder_(std::move(programFolder)) {}
    OutsideDrop(const OutsideDrop&) = delete;
    OutsideDrop& operator=(const OutsideDrop&) = delete;

    // `tvMenu_OLEDragOver`: `hit` is the node under the pointer (kNoNode over empty space), `yTwips`
    // its height below the tree's top edge. Answers whether the drag can be dropped here.
    bool DragOver(DropData& data, NodeId hit, int yTwips, int heightTwips);
    // The drag left the tree, or was called off: no highlight, no scrolling, no `ExternalDrag`.
    void DragLeave();
    // `tvMenu_OLEDragDrop`; answers how many entries were added.
    int Drop(DropData& data);

private:
    bool AddEntry(std::string caption, int fileType, std::string path, std::string image, const std::string& parent);

    MenuViews& views_;
    TreeDrag& drag_;
    Prompts& prompts_;
    const FileSystem& fs_;
    const CodePage& codePage_;
    std::string programFolder_;
};
