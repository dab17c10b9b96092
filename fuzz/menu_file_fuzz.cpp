// The menu-file reader and writer: any bytes may be a menu file. What the reader takes in and
// the writer then writes must read back as the same entries and write as the same bytes, and a
// second pass through the whole document (open, save, open, save) must change nothing more.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "editor/document_state.h"
#include "editor/document_views_adapter.h"
#include "editor/image_list.h"
#include "editor/menu_views.h"
#include "editor/tree_model.h"
#include "fuzz_check.h"
#include "model/code_page.h"
#include "model/menu_document.h"
#include "model/menu_file.h"
#include "model/menu_items.h"
#include "unit/fakes.h"

namespace {

const Windows1252 kCodePage;

std::vector<MenuItemPtr> InOrder(clsMenuItems& items) {
    std::vector<MenuItemPtr> entries;
    for (const std::string& key : items.Ids()) entries.push_back(items.MenuItem(key));
    return entries;
}

std::string Describe(const clsMenuItem& e) {
    return std::to_string(e.Menu_ID) + "|" + e.Menu_Key + "|" + e.Parant_Menu + "|" + e.Image + "|" + e.FilePath + "|" +
           std::to_string(e.FileType) + "|" + e.Caption;
}

void CheckSameEntries(const std::vector<MenuItemPtr>& a, const std::vector<MenuItemPtr>& b) {
    FUZZ_CHECK(a.size() == b.size(), "the entries read back are as many as were written");
    for (std::size_t i = 0; i < a.size(); ++i) {
        const std::string left = Describe(*a[i]), right = Describe(*b[i]);
        FUZZ_CHECK(left == right, left + " read back as " + right);
    }
}

// The file format alone: decode, read, write, encode, and back.
std::string RoundTripText(std::string_view bytes) {
    const std::string text = kCodePage.Decode(bytes);
    clsMenuItems first;
    const MenuTextReport report = ParseMenuText(text, first);
    FUZZ_CHECK(report.added == static_cast<int>(first.Count()), "every entry counted as added is stored");
    const std::vector<MenuItemPtr> entries = InOrder(first);

    const std::string written = FormatMenuText(entries, kCodePage);
    const auto encoded = kCodePage.Encode(written);
    FUZZ_CHECK(encoded.has_value(), "the writer's text has every character in the code page: " + written);

    clsMenuItems second;
    const MenuTextReport again = ParseMenuText(kCodePage.Decode(*encoded), second);
    FUZZ_CHECK(again.wellFormed, "the writer's text is well-formed: " + written);
    FUZZ_CHECK(again.skipped == 0, "the writer's text has nothing to skip: " + written);
    CheckSameEntries(entries, InOrder(second));
    const std::string rewritten = FormatMenuText(InOrder(second), kCodePage);
    FUZZ_CHECK(rewritten == written, "written twice: " + written + " then " + rewritten);
    return *encoded;
}

// The whole document as the program handles a file: opened into the views, saved in the tree's
// order, opened again and saved again.
struct Document {
    FakeFileSystem fs;
    FakePrompts prompts;
    FakeSettingsStore settings;
    TreeModel tree;
    DocumentState state;
    MenuViews views{tree, std::make_shared<ImageList>(), state};
    MenuViewsDocument adapter{views, [](std::string_view) {}, [](bool) {}};
    MenuDocument document{fs, kCodePage, prompts, settings, adapter, state};

    std::string OpenAndSave(const std::string& from, const std::string& to) {
        document.OpenMenuFile(from);
        state.IsDirty = true;  // as after any change
        document.SaveMenuFile(to, false);
        FUZZ_CHECK(prompts.shown.empty(), "a save to a working file asks and tells nothing");
        FUZZ_CHECK(!state.IsDirty, "the save went through");
        return fs.files.at(to);
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const std::string written = RoundTripText(bytes);
    FUZZ_CHECK(RoundTripText(written) == written, "the written file reads and writes as itself");

    Document d;
    d.fs.files["C:\\Menus\\Work.tkm"] = std::string(bytes);
    const std::string saved = d.OpenAndSave("C:\\Menus\\Work.tkm", "C:\\Menus\\Saved.tkm");
    const std::string resaved = d.OpenAndSave("C:\\Menus\\Saved.tkm", "C:\\Menus\\Again.tkm");
    FUZZ_CHECK(saved == resaved, "saved twice: " + saved + " then " + resaved);
    FUZZ_CHECK(d.fs.files.at("C:\\Menus\\Work.tkm") == bytes, "the opened file is never changed by a save elsewhere");
    gMenuItems.reset();
    return 0;
}
