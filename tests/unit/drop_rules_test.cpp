/*
 * Tests how data dragged in from outside the tree becomes new menu entries. OutsideDrop's DragOver
 * decides whether an offer is accepted and which node it highlights, and Drop reads the offered
 * formats and adds entries under that node. FakeDropData scripts what each format offers, and the
 * helpers build file lists, text, links and narrow or wide file group descriptors. DropFixture
 * rebuilds a collection of two folders under M0 for each case, so Added and AddedParents read the
 * drop's results from the third entry on. The last tests check GetDroppedURLTitle's bounds and
 * CutLinkTitle alone.
 */
#include <optional>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "editor/drop_rules.h"
#include "model/menu_items.h"
#include "unit/fakes.h"
#include "unit/views_fixture.h"

using ::testing::ElementsAre;
using ::testing::IsEmpty;

namespace {

// OutsideDrop is given this folder, and the expected picture paths are built from it, as in Web()
// and the folder picture of the text case.
constexpr char kProgramFolder[] = "C:\\Program Files\\TovrinKits";
// kMiddle is halfway down a tree of kTreeHeight; WhatADragOverAccepts uses 100 instead and then
// expects a scroll direction of -1.
constexpr int kTreeHeight = 3000, kMiddle = 1500;

// A drag's data as a source offers it. A format that is offered but cannot be read is an offer
// with no content.
struct FakeDropData : DropData {
    // Offering text and being able to read it are separate: offered with an empty optional models
    // text that cannot be read.
    bool textOffered = false;
    std::optional<std::string> text;
    std::optional<std::vector<std::string>> files;
    bool url = false;
    bool descriptorOffered = false;
    std::optional<FileGroupDescriptorBytes> descriptor;

    // The file list is the only format whose offer follows from its content, so an offered list
    // here is always readable, while text and descriptor can be offered yet unreadable.
    bool Has(DropFormat format) override {
        switch (format) {
            case DropFormat::Text: return textOffered;
            case DropFormat::FileList: return files.has_value();
            case DropFormat::Url: return url;
            case DropFormat::FileGroupDescriptor: return descriptorOffered;
        }
        // Reached only for a value outside the four listed formats.
        return false;
    }
    // Text set without textOffered is still not returned.
    std::optional<std::string> Text() override { return textOffered ? text : std::nullopt; }
    std::optional<std::vector<std::string>> Files() override { return files; }
    std::optional<FileGroupDescriptorBytes> Descriptor() override {
        return descriptorOffered ? descriptor : std::nullopt;
    }
};

// Offers only a file list; an empty vector still counts as an offered list.
FakeDropData Files(std::vector<std::string> paths) {
    FakeDropData data;
    data.files = std::move(paths);
    return data;
}

// Offers only text, and that text can be read.
FakeDropData Text(std::string text) {
    FakeDropData data;
    data.textOffered = true;
    data.text = std::move(text);
    return data;
}

// A descriptor of one file with that name: the count, the 72 bytes of the descriptor's other
// fields, then the name in its room of 260 characters.
FileGroupDescriptorBytes Descriptor(const std::string& name) {
    // After the four count bytes, the filler is non-zero, so a reader that took the name from the
    // wrong offset would not find an apparently empty name.
    std::string bytes("\x01\0\0\0", 4);
    bytes.append(72, '\x7f');
    bytes += name;
    // Pads the name's room with zeros, or cuts a name longer than kDescriptorNameLength; only a
    // shorter name ends in a zero.
    bytes.resize(kDescriptorNameOffset + kDescriptorNameLength, '\0');
    return {bytes, false};
}

// Same layout with the name as UTF-16 units, low byte first, in a room twice as many bytes long;
// the flag marks the bytes as wide. A character beyond the basic plane arrives as two units.
FileGroupDescriptorBytes WideDescriptor(const std::u16string& name) {
    std::string bytes("\x01\0\0\0", 4);
    bytes.append(72, '\x7f');
    for (char16_t unit : name) {
        bytes += static_cast<char>(unit & 0xFF);
        bytes += static_cast<char>(unit >> 8);
    }
    bytes.resize(kDescriptorNameOffset + 2 * kDescriptorNameLength, '\0');
    return {bytes, true};
}

// A link is readable text plus the url flag; the descriptor is offered only when one is given, and
// a case that wants an unreadable one sets descriptorOffered by hand.
FakeDropData Link(std::string address, std::optional<FileGroupDescriptorBytes> descriptor) {
    FakeDropData data = Text(std::move(address));
    data.url = true;
    data.descriptorOffered = descriptor.has_value();
    data.descriptor = std::move(descriptor);
    return data;
}

// The four fields of an added entry that the cases compare; the defaulted == compares all of them.
struct Made {
    std::string caption;
    int fileType;
    std::string path;
    std::string image;
    bool operator==(const Made&) const = default;
};

// Lets gtest print Made values in failure messages.
void PrintTo(const Made& made, std::ostream* out) {
    *out << "{" << made.caption << ", " << made.fileType << ", " << made.path << ", " << made.image << "}";
}

// Records every SetDragTimer call in order and ignores scrolling, so a test can count how often
// the timer was started.
struct NullSurface : TreeDragSurface {
    std::vector<bool> timer;
    void SetDragTimer(bool enabled) override { timer.push_back(enabled); }
    void ScrollTreeLine(int) override {}
};

// Members are built in declaration order, so surface, prompts and codePage must come before drag
// and drop, which are given references to them; views, fs, tree and document come from FakeViews.
struct DropFixture : ::testing::Test, FakeViews {
    NullSurface surface;
    FakePrompts prompts;
    Windows1252 codePage;
    TreeDrag drag{views, surface, prompts};
    OutsideDrop drop{views, drag, prompts, fs, codePage, kProgramFolder};

    // Also called again for each case of a table, so every case starts from the same collection,
    // tree and file system.
    void SetUp() override {
        CreateMenuItems();
        for (int id : {1, 2}) {
            auto entry = std::make_shared<clsMenuItem>();
            entry->Menu_ID = id;
            entry->Menu_Key = "M" + std::to_string(id);
            entry->Parant_Menu = "M0";
            entry->Caption = "Folder " + std::to_string(id);
            entry->FilePath = "C:\\Folder" + std::to_string(id);
            gMenuItems->AddMenu(entry);
        }
        views.BuildViews();
        // Cleared after the views are built, so IsDirty reflects only what the drop changed.
        document.IsDirty = false;
        // This folder is what makes the "folder" and "three files" cases expect FileType 1; the
        // shortcut file exists too.
        fs.folders.insert("C:\\Work\\Projects");
        fs.files["C:\\Work\\Report.lnk"] = "";
    }

    // What the drop added, in the collection's order, after the two folders.
    std::vector<Made> Added() {
        // Relies on Ids listing entries in the order they were added, with the two folders first.
        std::vector<Made> made;
        const std::vector<std::string> ids = gMenuItems->Ids();
        for (std::size_t i = 2; i < ids.size(); ++i) {
            const MenuItemPtr entry = gMenuItems->MenuItem(ids[i]);
            made.push_back({entry->Caption, entry->FileType, entry->FilePath, entry->Image});
        }
        return made;
    }
    std::vector<std::string> AddedParents() {
        std::vector<std::string> parents;
        const std::vector<std::string> ids = gMenuItems->Ids();
        for (std::size_t i = 2; i < ids.size(); ++i) {
            const MenuItemPtr entry = gMenuItems->MenuItem(ids[i]);
            parents.push_back(entry->Parant_Menu);
            // Each new key is "M" followed by its id, and the tree node's parent carries the same
            // key as Parant_Menu, so collection and tree agree.
            EXPECT_EQ(entry->Menu_Key, "M" + std::to_string(entry->Menu_ID));
            EXPECT_EQ(tree.Node(tree.Node(tree.Find(ids[i])).parent).key, entry->Parant_Menu);
        }
        return parents;
    }
    // Drags the data over a node (none: empty space) and drops it there.
    int DropOn(FakeDropData& data, const char* key) {
        // kNoNode stands for empty space below the entries; such a drop goes under M0.
        EXPECT_TRUE(drop.DragOver(data, key ? tree.Find(key) : kNoNode, kMiddle, kTreeHeight));
        return drop.Drop(data);
    }
};

std::string Web() { return std::string(kProgramFolder) + "\\Images\\web.bmp"; }

using DropRules = DropFixture;

}  // namespace

// Each case drops on M2 and checks the entries, their parents, the dirty flag, the cleared
// highlight and the ended drag. Captions follow the cases: ".lnk" is removed wherever it occurs
// but ".LNK" is kept, so "a.lnk.b.lnk" gives "a.b". A link's caption is the descriptor name before
// its first ".url", in any case, converted from the code page or UTF-16 to UTF-8, and cut after 50
// characters with "..". Without a usable name the address is the caption.
TEST_F(DropRules, EachKindOfDataMakesItsEntries) {
    std::string title60;
    // Cycles through the alphabet to 60 letters, so the cut at 50 characters shows in the expected
    // caption.
    for (int i = 0; i < 60; ++i) title60 += static_cast<char>('a' + i % 26);
    // The 20-character prefix plus 60 letters makes an 80-character address, long enough to be cut
    // when it becomes the caption.
    const std::string longAddress = "https://example.com/" + title60;
    struct Case {
        const char* name;
        FakeDropData data;
        bool answer;
        std::vector<Made> made;
    };
    const std::vector<Case> cases = {
        {"shortcut", Files({"C:\\Work\\Report.lnk"}), true, {{"Report", 0, "C:\\Work\\Report.lnk", ""}}},
        {"shortcut in capitals", Files({"C:\\Work\\Report.LNK"}), true,
         {{"Report.LNK", 0, "C:\\Work\\Report.LNK", ""}}},
        {"every .lnk", Files({"C:\\Work\\a.lnk.b.lnk"}), true, {{"a.b", 0, "C:\\Work\\a.lnk.b.lnk", ""}}},
        {"internet shortcut file", Files({"C:\\Work\\News.url"}), true, {{"News.url", 0, "C:\\Work\\News.url", ""}}},
        {"folder", Files({"C:\\Work\\Projects"}), true, {{"Projects", 1, "C:\\Work\\Projects", ""}}},
        {"drive root", Files({"D:\\"}), true, {{"D:", 0, "D:\\", ""}}},
        {"three files in order",
         Files({"C:\\b.txt", "C:\\a.txt", "C:\\Work\\Projects"}),
         true,
         {{"b.txt", 0, "C:\\b.txt", ""}, {"a.txt", 0, "C:\\a.txt", ""}, {"Projects", 1, "C:\\Work\\Projects", ""}}},
        {"link", Link("https://example.com/week", Descriptor("Weekly Schedule.url")), true,
         {{"Weekly Schedule", 2, "https://example.com/week", Web()}}},
        {"link, extension in capitals", Link("https://example.com/", Descriptor("News.URL")), true,
         {{"News", 2, "https://example.com/", Web()}}},
        {"link, code page name", Link("https://example.com/", Descriptor("Caf\xE9 Men\xFC.url")), true,
         {{"Caf\xC3\xA9 Men\xC3\xBC", 2, "https://example.com/", Web()}}},
        {"link, wide name", Link("https://example.com/", WideDescriptor(u"\u4E2D\u6587 \U0001F600.url")), true,
         {{"\xE4\xB8\xAD\xE6\x96\x87 \xF0\x9F\x98\x80", 2, "https://example.com/", Web()}}},
        {"link title of 60 characters", Link("https://example.com/", Descriptor(title60 + ".url")), true,
         {{title60.substr(0, 50) + "..", 2, "https://example.com/", Web()}}},
        {"link title of 50 characters", Link("https://example.com/", Descriptor(title60.substr(0, 50) + ".url")),
         true, {{title60.substr(0, 50), 2, "https://example.com/", Web()}}},
        {"link without .url in its descriptor", Link("https://example.com/a", Descriptor("Weekly.txt")), true,
         {{"https://example.com/a", 2, "https://example.com/a", Web()}}},
        {"link with .url first", Link("https://example.com/a", Descriptor(".url")), true,
         {{"https://example.com/a", 2, "https://example.com/a", Web()}}},
        {"link with a short descriptor",
         Link(longAddress, FileGroupDescriptorBytes{std::string(40, 'x'), false}), true,
         {{longAddress.substr(0, 50) + "..", 2, longAddress, Web()}}},
        {"link with a descriptor of no files",
         Link("https://example.com/a", FileGroupDescriptorBytes{std::string(kDescriptorNameOffset + 20, '\0'), false}),
         true, {{"https://example.com/a", 2, "https://example.com/a", Web()}}},
        {"link whose descriptor cannot be read", [] {
             // An offered descriptor that cannot be read falls back to the address as caption,
             // unlike a link with no descriptor at all, whose caption is empty.
             FakeDropData data = Link("https://example.com/a", std::nullopt);
             data.descriptorOffered = true;
             return data;
         }(), true, {{"https://example.com/a", 2, "https://example.com/a", Web()}}},
        {"link without descriptor", Link("https://example.com/a", std::nullopt), true,
         {{"", 2, "https://example.com/a", Web()}}},
        {"text answered Yes", Text("C:\\Work\\Notes\\"), true,
         {{"Notes", 1, "C:\\Work\\Notes\\", std::string(kProgramFolder) + "\\folder01.bmp"}}},
        {"text answered No", Text("C:\\Work\\Notes\\"), false, {}},
        {"empty text beside files", [] {
             // Empty text beside a file list: the files are added and no question is asked.
             FakeDropData data = Files({"C:\\Work\\Report.lnk"});
             data.textOffered = true;
             data.text = "";
             return data;
         }(), true, {{"Report", 0, "C:\\Work\\Report.lnk", ""}}},
        {"text that cannot be read beside files", [] {
             // Offered text that reads as nothing gives way to the file list in the same way.
             FakeDropData data = Files({"C:\\a.txt"});
             data.textOffered = true;
             return data;
         }(), true, {{"a.txt", 0, "C:\\a.txt", ""}}},
        {"neither text nor files", FakeDropData{}, true, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Resets the collection, tree, file system and dirty flag; prompts are reset by hand
        // below.
        SetUp();
        prompts.shown.clear();
        prompts.answer = c.answer;
        // Copied because DropOn takes the data by non-const reference.
        FakeDropData data = c.data;
        EXPECT_EQ(DropOn(data, "M2"), static_cast<int>(c.made.size()));
        EXPECT_EQ(Added(), c.made);
        EXPECT_EQ(AddedParents(), std::vector<std::string>(c.made.size(), "M2"));
        // Dirty exactly when an entry was added, so "text answered No" leaves the document clean.
        EXPECT_EQ(document.IsDirty, !c.made.empty());
        EXPECT_EQ(tree.DropHighlight(), kNoNode);
        EXPECT_FALSE(drag.ExternalDrag());
        // The question is asked only for readable, non-empty text that is not part of a link.
        const bool asked = c.data.textOffered && !c.data.url && c.data.text && !c.data.text->empty();
        if (asked) {
            EXPECT_THAT(prompts.shown, ElementsAre(FakePrompts::Shown{"question", std::string(kRegularTextQuestion),
                                                                      std::string(kRegularTextTitle)}));
        } else {
            EXPECT_THAT(prompts.shown, IsEmpty());
        }
        // Each new entry is selected as it is added: the last one stays selected.
        if (!c.made.empty()) EXPECT_EQ(tree.Selected(), tree.Find(gMenuItems->Ids().back()));
    }
}

// A drop on empty space below the entries goes under the root key M0.
TEST_F(DropRules, ADropBelowTheLastEntryGoesUnderTheRoot) {
    FakeDropData data = Files({"C:\\a.txt"});
    EXPECT_EQ(DropOn(data, nullptr), 1);
    EXPECT_THAT(AddedParents(), ElementsAre("M0"));
}

// Without a DragOver before it there is no highlight, so Drop returns 0, asks nothing and leaves
// the document clean, for both files and text.
TEST_F(DropRules, ADropWithoutHighlightAddsNothing) {
    FakeDropData data = Files({"C:\\a.txt"});
    EXPECT_EQ(drop.Drop(data), 0);
    FakeDropData text = Text("C:\\Notes");
    EXPECT_EQ(drop.Drop(text), 0);
    EXPECT_THAT(Added(), IsEmpty());
    EXPECT_THAT(prompts.shown, IsEmpty());
    EXPECT_FALSE(document.IsDirty);
}

// Every case starts with an external drag under way and drags over M1 near the top of the tree.
// Only empty text with an empty list is rejected; the others highlight M1, scroll upwards and
// enable the timer. DragLeave then clears the highlight and ends the drag whatever the case.
TEST_F(DropRules, WhatADragOverAccepts) {
    struct Case {
        const char* name;
        FakeDropData data;
        bool accepted;
    };
    const std::vector<Case> cases = {
        {"text", Text("x"), true},
        {"files without text", Files({"C:\\a"}), true},
        {"no text at all", FakeDropData{}, true},
        {"empty text beside files", [] {
             FakeDropData data = Files({"C:\\a"});
             data.textOffered = true;
             data.text = "";
             return data;
         }(), true},
        {"empty text and an empty list", [] {
             FakeDropData data = Files({});
             data.textOffered = true;
             data.text = "";
             return data;
         }(), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Set beforehand, so a rejected DragOver shows that it ends the external drag.
        drag.SetExternalDrag(true);
        FakeDropData data = c.data;
        EXPECT_EQ(drop.DragOver(data, tree.Find("M1"), 100, kTreeHeight), c.accepted);
        EXPECT_EQ(drag.ExternalDrag(), c.accepted);
        if (c.accepted) {
            EXPECT_EQ(tree.DropHighlight(), tree.Find("M1"));
            EXPECT_EQ(drag.ScrollDirection(), -1);
            EXPECT_TRUE(drag.TimerEnabled());
        }
        drop.DragLeave();
        EXPECT_EQ(tree.DropHighlight(), kNoNode);
        EXPECT_FALSE(drag.ExternalDrag());
    }
    EXPECT_THAT(surface.timer, ElementsAre(true));  // started once, and left to stop itself
}

// A DragOver that rejects its data after an accepted one keeps the earlier highlight and external
// drag. A Drop in that state finds only empty text, adds nothing and returns 0.
TEST_F(DropRules, EmptyTextWithAFileListThatCannotBeReadChangesNothing) {
    FakeDropData files = Files({"C:\\a"});
    drop.DragOver(files, tree.Find("M1"), kMiddle, kTreeHeight);
    FakeDropData data = Text("");
    ASSERT_TRUE(drag.ExternalDrag());
    EXPECT_FALSE(drop.DragOver(data, tree.Find("M2"), kMiddle, kTreeHeight));
    EXPECT_TRUE(drag.ExternalDrag());
    EXPECT_EQ(tree.DropHighlight(), tree.Find("M1"));
    // Dropped all the same: nothing to add, and no failure.
    EXPECT_EQ(drop.Drop(data), 0);
    EXPECT_THAT(Added(), IsEmpty());
}

// GetDroppedURLTitle reads the name only within the data and within the name's room, returns
// nullopt when no title can be read, and returns an empty string when no descriptor is offered.
TEST(DroppedUrlTitle, IsReadWithinTheDataOnly) {
    Windows1252 codePage;
    struct Case {
        const char* name;
        std::string bytes;
        bool wide;
        std::optional<std::string> title;
    };
    // Zero filler here, and the name has no terminator; it is still read up to the end of the
    // data.
    std::string unterminated("\x01\0\0\0", 4);
    unterminated.append(72, '\0');
    unterminated += "Cut.url";  // the name runs to the end of the data
    // The data ends exactly where the name would begin.
    std::string noRoom("\x01\0\0\0", 4);
    noRoom.append(72, '\0');
    // Wide name "A.url" followed by one stray byte; the odd byte is ignored and the title is "A".
    std::string oddWide = noRoom + std::string("A\0.\0u\0r\0l\0B", 11);
    const std::vector<Case> cases = {
        {"unterminated", unterminated, false, "Cut"},
        {"no room for a name", noRoom, false, std::nullopt},
        {"empty data", "", false, std::nullopt},
        {"odd length wide", oddWide, true, "A"},
        {"first .url wins", Descriptor("My.url.page.url").bytes, false, "My"},
        {"beyond the name's room", [] {
             // The name fills its whole room with no terminator, and "Late.url" lies beyond the
             // room, so it is never found.
             std::string bytes = Descriptor(std::string(kDescriptorNameLength, 'x')).bytes;
             return bytes + "Late.url";
         }(), false, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FakeDropData data;
        data.descriptorOffered = true;
        data.descriptor = FileGroupDescriptorBytes{c.bytes, c.wide};
        EXPECT_EQ(GetDroppedURLTitle(data, codePage), c.title);
    }
    FakeDropData none;
    // With no descriptor offered the title is an empty string, not nullopt.
    EXPECT_EQ(GetDroppedURLTitle(none, codePage), std::optional<std::string>(""));
}

// 50 two-byte characters (100 bytes) are kept whole; one more character cuts the text to those 50
// plus "..".
TEST(LinkTitle, IsCutByCharactersNotBytes) {
    std::string fifty;
    for (int i = 0; i < 50; ++i) fifty += "\xC3\xA9";  // é
    EXPECT_EQ(CutLinkTitle(fifty), fifty);
    EXPECT_EQ(CutLinkTitle(fifty + "x"), fifty + "..");
    EXPECT_EQ(CutLinkTitle(""), "");
}
