// The command-line forms: any text may arrive as the program's own argument text or from a
// later copy. Whatever it is, carrying it out adds at most one entry, and that entry is what the
// form describes; nothing is left under "Command", and a stored "WinHandle" never makes this copy
// hand a text to itself or to a window that is not another copy's.
//
// Input: one byte of choices, then the text's bytes in the code page (as a hand-off delivers them).

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "editor/parse_command.h"
#include "fuzz_check.h"
#include "model/code_page.h"
#include "model/file_utils.h"
#include "model/menu_items.h"
#include "unit/fakes.h"

namespace {

// Handle values of the three windows the fake system knows: this copy's, another copy's marked
// window and another program's window; the settings store holds them as decimal text.
constexpr std::uintptr_t kOwnWindow = 0x1A2B4;
constexpr std::uintptr_t kOtherCopy = 0x20480;
constexpr std::uintptr_t kForeignWindow = 0x30000;
constexpr std::uint32_t kOwnProcess = 10;

// One run's fakes and counters; each nested interface keeps a reference back to the run, so the
// checks after ParseCommand read what the parser did through these counters.
struct Run {
    FakeSettingsStore store;
    FakeFileSystem fs;
    std::string ownText;
    std::string selected;
    int shows = 0, hides = 0, sends = 0, ended = 0, failures = 0, added = 0;
    std::string current;

    struct Document : CommandDocument {
        Run& run;
        explicit Document(Run& r) : run(r) {}
        void SetProgramTitle(std::string) override {}
        // Opening a menu file only records its path and starts a fresh empty collection, so an
        // opened file never contributes entries; the "/f" check relies on this.
        void OpenMenuFile(const std::string& path) override {
            run.current = path;
            CreateMenuItems();
        }
        void StartEmpty(bool) override {
            run.current.clear();
            CreateMenuItems();
        }
        std::string CurrentFile() const override { return run.current; }
    } document{*this};

    struct Target : AddToMenuTarget {
        Run& run;
        explicit Target(Run& r) : run(r) {}
        std::string SelectedKey() const override { return run.selected; }
        void ShowAddedEntry(const MenuItemPtr&) override { ++run.added; }
        void PumpMessages() override {}
        void RunShow() override { ++run.shows; }
        void ShowFailure(std::string_view) override { ++run.failures; }
    } target{*this};

    struct Window : CommandWindow {
        Run& run;
        explicit Window(Run& r) : run(r) {}
        void SetCaption(std::string_view) override {}
        std::uintptr_t HandleValue() const override { return kOwnWindow; }
        void RunShow() override { ++run.shows; }
        void HideAndStartShowMenuTimer() override { ++run.hides; }
        // Runs the real add routine against the fake store and file system, on whatever collection
        // is current, reporting through the run's target.
        void AddToMenuClick() override { ::AddToMenuClick(run.store, run.fs, gMenuItems.get(), run.target); }
    } window{*this};

    struct Windows : HandOverWindows {
        Run& run;
        explicit Windows(Run& r) : run(r) {}
        // This copy's window, another copy's marked window, and a window of some other program.
        bool WindowExists(std::uintptr_t h) const override {
            return h == kOwnWindow || h == kOtherCopy || h == kForeignWindow;
        }
        // Only the foreign window lacks the marker (0), which is how it is told apart from another
        // copy's window.
        std::uintptr_t MarkerValue(std::uintptr_t h) const override { return h == kForeignWindow ? 0 : 1; }
        // Only this copy's window belongs to this process; every other handle reports process 20,
        // so both other windows count as belonging to some other process.
        std::uint32_t ProcessOf(std::uintptr_t h) const override { return h == kOwnWindow ? kOwnProcess : 20; }
        std::uint32_t OwnProcess() const override { return kOwnProcess; }
        std::uintptr_t OwnWindow() const override { return kOwnWindow; }
        // Every send is checked at the moment it happens, so a hand-off to this copy or to the
        // unmarked window fails the run at once.
        std::string SendAddToMenu(std::uintptr_t handle) override {
            FUZZ_CHECK(handle == kOtherCopy, "a text goes only to another running copy");
            ++run.sends;
            return {};
        }
        void ShowFailure(std::string_view) override { ++run.failures; }
        void EndHandedOff() override { ++run.ended; }
    } windows{*this};
};

// substr clamps to the text's length, so a text shorter than the prefix compares unequal instead
// of throwing.
bool StartsWith(std::string_view text, std::string_view prefix) { return text.substr(0, prefix.size()) == prefix; }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // An empty input has no choice byte to read.
    if (size == 0) return 0;
    const std::uint8_t choices = data[0];
    const std::string text = Windows1252().Decode(std::string_view(reinterpret_cast<const char*>(data) + 1, size - 1));
    // The command stops at the first zero character, while ParseCommand still gets the whole
    // decoded text.
    const std::string_view command = std::string_view(text).substr(0, text.find('\0'));

    Run run;
    CreateMenuItems();
    // Bit 0 picks the origin, bit 1 the own argument text, bits 2 to 4 the stored handle, bits 5
    // and 6 whether the command names a folder or a file (both may hold), bit 7 a selected node.
    const CommandOrigin origin = (choices & 1) ? CommandOrigin::HandedOver : CommandOrigin::OwnText;
    if (choices & 2) run.ownText = "/m";
    static const char* const kStoredHandles[] = {"", "107188", "132224", "196608", "junk"};  // own, other, foreign
    // The selector ranges over 0 to 7, so values 5 to 7 wrap onto the first three entries; for
    // example choices 0x1C gives 7 % 5 = 2, the other copy's handle.
    run.store.WriteSetting("Tovrinkits", "Settings", "WinHandle", kStoredHandles[(choices >> 2) % 5]);
    if (choices & 0x20) run.fs.folders.insert(std::string(command));  // the text names a folder
    if (choices & 0x40) run.fs.files[std::string(command)] = "";      // ... or a file
    if (choices & 0x80) run.selected = "M7";
    run.store.WriteSetting("TovrinKits", "Files", "LastOpen", "C:\\Menus\\Last.tkm");
    run.fs.files["C:\\Menus\\Last.tkm"] = "";

    ParseCommand(text, {run.store, run.fs, run.document, run.window, run.windows, run.ownText, origin});

    // A copy that ended after handing off must have sent exactly once and stored nothing locally.
    if (run.ended) {
        FUZZ_CHECK(run.sends == 1 && gMenuItems->Count() == 0, "a handed-over text adds nothing here");
        gMenuItems.reset();
        return 0;
    }
    // On every run that did not hand off, "Command" has been consumed and "WinHandle" now holds
    // this copy's handle, whatever junk or foreign value was stored before.
    FUZZ_CHECK(run.store.ReadSetting("Tovrinkits", "Settings", "Command", "") == "", "\"Command\" is always taken");
    FUZZ_CHECK(run.store.ReadSetting("Tovrinkits", "Settings", "WinHandle", "") == std::to_string(kOwnWindow),
               "the running window's handle is stored");
    FUZZ_CHECK(gMenuItems->Count() <= 1, "one text adds at most one entry");
    // `added` counts ShowAddedEntry calls, so this ties every stored entry to exactly one display.
    FUZZ_CHECK(run.added == static_cast<int>(gMenuItems->Count()), "every stored entry is shown");
    if (StartsWith(command, "/f")) {
        const std::string loaded = FileToLoad(command, run.store);
        FUZZ_CHECK(loaded.find('"') == std::string::npos, "the quotes are removed from a \"/f\" path");
        FUZZ_CHECK(gMenuItems->Count() == 0, "\"/f\" opens and adds nothing");
    }
    if (gMenuItems->Count() == 1) {
        const MenuItemPtr entry = gMenuItems->MenuItem(gMenuItems->Ids().front());
        FUZZ_CHECK(entry && entry->Menu_Key == "M" + std::to_string(entry->Menu_ID), "the key names the id");
        FUZZ_CHECK(entry->Parant_Menu == (run.selected.empty() ? "M0" : run.selected), "under the selected node");
        if (StartsWith(command, "ie")) {
            const std::string_view rest = command.substr(std::min<std::size_t>(3, command.size()));
            FUZZ_CHECK(entry->FileType == 2 && entry->Caption == rest.substr(0, rest.find('^')) &&
                           entry->FilePath == rest.substr(rest.find('^') + 1),
                       "the web site entry is the text's caption and address");
        } else if (!StartsWith(command, "sm^")) {
            FUZZ_CHECK(entry->FilePath == command, "a path entry keeps the text as its path");
            FUZZ_CHECK(entry->FileType == 0 || entry->FileType == 1, "a path is a folder or not");
        }
    }
    // Releasing the global collection keeps an entry from one input from being counted in the
    // next.
    gMenuItems.reset();
    return 0;
}
