// How long the editor takes to show a large menu: the three views (image list, launcher menu,
// tree) built for 1,000, 10,000 and 20,000 nested entries in a real, shown main window, then the
// time until the picture of every top-level entry is final, and the time to build the launcher
// menu's popup from it. Run under Wine by bench/run-views-bench.sh; not a test.
//
// usage: tk_views_bench.exe [entries ...]

#include <windows.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "editor/image_list_win32.h"
#include "editor/main_window.h"
#include "editor/pictures_win32.h"
#include "editor/tree_view_win32.h"
#include "tray/launcher_menu.h"
#include "tray/popup_menu_win32.h"

namespace {

using Clock = std::chrono::steady_clock;

double Seconds(Clock::time_point from, Clock::time_point to) { return std::chrono::duration<double>(to - from).count(); }

// Targets of every kind: folders, files, a web site, a missing file.
const char* const kTargets[] = {"C:\\windows", "C:\\windows\\system32", "C:\\windows\\notepad.exe",
                                "C:\\windows\\win.ini", "https://example.org/", "C:\\missing\\file.txt"};

// Per hundred entries: one at the top level, nine under it, ten under each of those.
void FillCollection(int entries) {
    CreateMenuItems();
    int id = 0;
    auto add = [&](const std::string& parent) {
        auto entry = std::make_shared<clsMenuItem>();
        entry->Menu_ID = ++id;
        entry->Menu_Key = "M" + std::to_string(id);
        entry->Parant_Menu = parent;
        entry->Caption = "Entry number " + std::to_string(id);
        entry->FilePath = kTargets[id % (sizeof kTargets / sizeof kTargets[0])];
        gMenuItems->AddMenu(entry);
        return entry->Menu_Key;
    };
    while (id < entries) {
        const std::string top = add("M0");
        for (int i = 0; i < 9 && id < entries; ++i) {
            const std::string middle = add(top);
            for (int j = 0; j < 10 && id < entries; ++j) add(middle);
        }
    }
}

void PumpOnce() {
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
}

bool TopLevelPicturesFinal(MainWindow& window) {
    TreeModel& tree = window.Views().Tree();
    ImageList& images = window.Views().imgList();
    for (NodeId node : tree.Children(tree.Find("M0")))
        if (!images.IsResolved(images.Find(tree.Node(node).image))) return false;
    return true;
}

void Measure(int entries) {
    FillCollection(entries);
    const auto start = Clock::now();
    MainWindow window(GetModuleHandleW(nullptr), "");
    if (!window.Create()) {
        std::printf("%6d entries: the window could not be created\n", entries);
        return;
    }
    UpdateWindow(window.Handle());
    const auto shown = Clock::now();

    const int topLevel = static_cast<int>(window.Views().Tree().Children(window.Views().Tree().Find("M0")).size());
    const auto deadline = shown + std::chrono::seconds(120);
    while (!TopLevelPicturesFinal(window) && Clock::now() < deadline) {
        PumpOnce();
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 1, QS_ALLINPUT);
    }
    const auto pictures = Clock::now();

    PopupMenu& menu = *window.Views().LauncherMenu();
    ApplyTrayMenuMode(menu);
    Win32Popup popup(menu);
    popup.ResolvePictures(popup.Handle());
    const auto popupBuilt = Clock::now();

    std::printf("%6d entries (%3d at the top): shown with tree and launcher menu %.3f s; "
                "top-level pictures final after %.3f s more; tray popup built %.3f s\n",
                entries, topLevel, Seconds(start, shown), Seconds(shown, pictures), Seconds(pictures, popupBuilt));
    std::fflush(stdout);
    DestroyWindow(window.Handle());
    PumpOnce();
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<int> sizes;
    for (int i = 1; i < argc; ++i) sizes.push_back(std::atoi(argv[i]));
    if (sizes.empty()) sizes = {1000, 10000, 20000};

    // The shell's first answer in a process costs far more than the others; it is not the menu's.
    Pixels warm;
    win::DrawFileIcon("C:\\windows", warm);

    for (int entries : sizes) Measure(entries);
    return 0;
}
