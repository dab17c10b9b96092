/*
 * Turns what another program drags onto the menu tree into new menu entries. OutsideDrop::DragOver
 * decides from the drag's text and file list whether it carries anything, and if so switches the
 * tree drag to its external mode and highlights the node under the pointer. Drop takes the
 * highlighted node as the parent and adds a web link, a text taken as a folder, or one entry per
 * file. The free functions pick a link's title out of the file-group descriptor, cut it to length
 * and strip shortcut extensions.
 */
#include "editor/drop_rules.h"

#include <algorithm>
#include <cstdint>

#include "model/file_utils.h"
#include "model/menu_items.h"

// A folder given without a trailing backslash, such as "C:\App", gives "C:\App\Images\web.bmp";
// both pictures are joined this way.
std::string LinkPicture(std::string_view programFolder) {
    return std::string(programFolder) + "\\Images\\web.bmp";
}

std::string TextFolderPicture(std::string_view programFolder) {
    return std::string(programFolder) + "\\folder01.bmp";
}

namespace {

constexpr std::string_view kShortcutExtension = ".lnk";
constexpr std::string_view kLinkExtension = ".url";

// Reads the descriptor's leading count as a little-endian 32-bit number, so bytes 01 00 00 00 give
// 1; the caller has already checked that more than four bytes are there.
std::uint32_t ReadCount(std::string_view bytes) {
    std::uint32_t count = 0;
    for (int i = 3; i >= 0; --i) count = count << 8 | static_cast<unsigned char>(bytes[static_cast<std::size_t>(i)]);
    return count;
}

// The first descriptor's file name as UTF-8, read only within the data and within the name's
// room, up to its terminating zero; nothing when the data is too short to hold a name.
std::optional<std::string> FirstFileName(const FileGroupDescriptorBytes& descriptor, const CodePage& codePage) {
    const std::string_view bytes = descriptor.bytes;
    const std::size_t unit = descriptor.wide ? 2 : 1;
    if (bytes.size() < kDescriptorNameOffset + unit || ReadCount(bytes) == 0) return std::nullopt;
    // The room is the smaller of the name's 260 units and what the data still holds past the
    // offset: wide data of 100 bytes leaves (100 - 76) / 2 = 12 units, so 24 bytes.
    const std::size_t units = std::min(kDescriptorNameLength, (bytes.size() - kDescriptorNameOffset) / unit);
    const std::string_view room = bytes.substr(kDescriptorNameOffset, units * unit);
    // A narrow name ends at its first zero, or fills the whole room when it holds none; the code
    // page turns it into UTF-8.
    if (!descriptor.wide) return codePage.Decode(room.substr(0, room.find('\0')));

    std::u16string name;
    // Wide names are read as little-endian 16-bit units up to the first zero unit; an odd last
    // byte is left out.
    for (std::size_t at = 0; at + 1 < room.size(); at += 2) {
        const auto low = static_cast<unsigned char>(room[at]);
        const auto high = static_cast<unsigned char>(room[at + 1]);
        const auto code = static_cast<char16_t>(low | high << 8);
        if (code == 0) break;
        name.push_back(code);
    }
    std::string text;
    for (std::size_t i = 0; i < name.size(); ++i) {
        char32_t cp = name[i];
        // A high surrogate followed by a low one makes one code point: 0xD801 then 0xDC00 give
        // 0x10000 + (1 << 10) + 0 = 0x10400.
        if (cp >= 0xD800 && cp <= 0xDBFF && i + 1 < name.size() && name[i + 1] >= 0xDC00 && name[i + 1] <= 0xDFFF) {
            cp = 0x10000 + ((cp - 0xD800) << 10) + (name[i + 1] - 0xDC00);
            ++i;
        } else if (cp >= 0xD800 && cp <= 0xDFFF) {
            cp = utf8::kReplacement;  // half a pair
        }
        utf8::Append(text, cp);
    }
    return text;
}

// lowerNeedle must already be lower case: only the text's ASCII capitals are lowered before
// comparing, so ".URL" in the text matches ".url". Answers the first match's offset.
std::size_t FindIgnoringCase(std::string_view text, std::string_view lowerNeedle) {
    if (text.size() < lowerNeedle.size()) return std::string_view::npos;
    for (std::size_t at = 0; at + lowerNeedle.size() <= text.size(); ++at) {
        bool same = true;
        for (std::size_t i = 0; i < lowerNeedle.size() && same; ++i) {
            char c = text[at + i];
            if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
            same = c == lowerNeedle[i];
        }
        if (same) return at;
    }
    return std::string_view::npos;
}

}  // namespace

std::optional<std::string> GetDroppedURLTitle(DropData& data, const CodePage& codePage) {
    if (!data.Has(DropFormat::FileGroupDescriptor)) return std::string();
    const std::optional<FileGroupDescriptorBytes> descriptor = data.Descriptor();
    if (!descriptor) return std::nullopt;
    const std::optional<std::string> name = FirstFileName(*descriptor, codePage);
    if (!name) return std::nullopt;
    // The first ".url" ends the title, so "a.url.url" gives "a" and "Example.URL" gives "Example";
    // a name that begins with ".url" has no title.
    const std::size_t end = FindIgnoringCase(*name, kLinkExtension);
    if (end == std::string_view::npos || end == 0) return std::nullopt;
    return name->substr(0, end);
}

std::string CutLinkTitle(std::string_view title) {
    // Counted in characters, so that no character is cut in half.
    std::size_t at = 0, characters = 0;
    // utf8::Next moves at past one whole character, however many bytes it takes.
    while (at < title.size() && characters < kLinkTitleLimit) {
        utf8::Next(title, at);
        ++characters;
    }
    // A title of 50 characters or fewer comes back whole; one of 60 ASCII characters keeps its
    // first 50 and ends in "..", 52 in all.
    if (at >= title.size()) return std::string(title);
    std::string cut(title.substr(0, at));
    cut += "..";
    return cut;
}

std::string WithoutShortcutExtension(std::string_view lastPart) {
    std::string caption;
    // Every occurrence is taken out, not only a last one: "Tool.lnk" gives "Tool", "a.lnk.txt"
    // gives "a.txt", and ".LNK" stays.
    for (std::size_t at = 0; at < lastPart.size();) {
        if (lastPart.substr(at, kShortcutExtension.size()) == kShortcutExtension) {
            at += kShortcutExtension.size();
        } else {
            caption += lastPart[at++];
        }
    }
    return caption;
}

bool OutsideDrop::DragOver(DropData& data, NodeId hit, int yTwips, int heightTwips) {
    // Text that reads as empty counts only with files beside it; data without text at all is
    // taken as it is.
    bool carries = true;
    if (const std::optional<std::string> text = data.Text(); text && text->empty()) {
        const std::optional<std::vector<std::string>> files = data.Files();
        if (!files) return false;  // nothing to tell from: the state stays as it is
        // Empty text beside an empty file list carries nothing.
        carries = !files->empty();
    }
    // A drag that carries nothing switches the external mode off and is refused.
    if (!carries) {
        drag_.SetExternalDrag(false);
        return false;
    }
    // On every call that accepts, the external mode, the timer and the highlight of the node under
    // the pointer are set in that order.
    drag_.SetExternalDrag(true);
    drag_.EnableTimer();
    drag_.HighlightForOutsideDrop(hit, yTwips, heightTwips);
    return true;
}

void OutsideDrop::DragLeave() {
    drag_.EndExternalDrag();
}

int OutsideDrop::Drop(DropData& data) {
    // The pointer has let go: the tree no longer scrolls under a question below.
    drag_.StopScrolling();
    TreeModel& tree = views_.Tree();
    const NodeId target = tree.DropHighlight();
    // The highlighted node is the new entries' parent; with no highlight nothing is added, so the
    // empty parent key is never used.
    const std::string parent = target == kNoNode ? std::string() : tree.Node(target).key;

    // Text that reads as empty, or cannot be read, is no text: the files decide then.
    std::optional<std::string> text = data.Has(DropFormat::Text) ? data.Text() : std::nullopt;
    if (text && text->empty()) text.reset();
    // A link is told by the URL format alone; its title is looked for only then.
    const bool isLink = data.Has(DropFormat::Url);
    std::optional<std::string> title;
    if (isLink) title = GetDroppedURLTitle(data, codePage_);

    int added = 0;
    // Text wins over files: a drag with readable non-empty text adds only from its text.
    if (text && target != kNoNode) {
        if (isLink) {
            // A descriptor that names no title: the link's address stands for it.
            const std::string caption = CutLinkTitle(title ? *title : *text);
            // A link's address becomes its path, and it shows the program folder's web picture.
            if (AddEntry(caption, kLinkFileType, *text, LinkPicture(programFolder_), parent)) ++added;
        } else if (prompts_.AskYesNo(kRegularTextQuestion, kRegularTextTitle)) {
            std::string caption = GetLastPathPart(fs_, *text).part;
            if (AddEntry(std::move(caption), kTextFolderFileType, *text, TextFolderPicture(programFolder_), parent))
                ++added;
        }
    } else if (target != kNoNode) {
        // A file list that cannot be read adds nothing.
        if (const std::optional<std::vector<std::string>> files = data.Files()) {
            // Each path becomes one entry, typed by its folder flag and with no picture of its
            // own; the first entry that cannot be added stops the rest, so the count covers only
            // those before it.
            for (const std::string& path : *files) {
                const LastPathPart last = GetLastPathPart(fs_, path);
                if (!AddEntry(WithoutShortcutExtension(last.part), last.folderFlag, path, {}, parent)) break;
                ++added;
            }
        }
    }
    // Highlight and external mode are cleared whatever was added, even when nothing was.
    tree.SetDropHighlight(kNoNode);
    drag_.SetExternalDrag(false);
    return added;
}

bool OutsideDrop::AddEntry(std::string caption, int fileType, std::string path, std::string image,
                           const std::string& parent) {
    if (!gMenuItems) return false;
    // The entry's number comes from NewMenu, and its key is "M" followed by it, so number 12 gives
    // "M12".
    const MenuItemPtr entry = gMenuItems->NewMenu();
    if (!entry) return false;
    entry->Caption = std::move(caption);
    entry->FileType = fileType;
    entry->FilePath = std::move(path);
    entry->Image = std::move(image);
    entry->Menu_Key = "M" + std::to_string(entry->Menu_ID);
    entry->Parant_Menu = parent;
    // The views hear of the entry only after the menu items accept it, so they never show an entry
    // the items do not hold.
    if (!gMenuItems->AddMenu(entry)) return false;
    views_.AddMenu(entry);
    return true;
}
