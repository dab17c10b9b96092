// How long the editor takes to show a large menu: the three views (image list, launcher menu,
// tree) built in a real, shown main window, then the time until the picture of every top-level
// entry is final, and the time to build the launcher menu's popup from it. Before that, the same
// views are built on their portable models alone (no window), which separates the program's own
// work from the controls'. Run under Wine by bench/run-views-bench.sh; not a test.
//
// Menus of several shapes, so that work growing faster than linearly with depth or width shows:
//   shallow:N  per hundred entries one at the top level, nine under it, ten under each of those
//   deep:N     one chain, each entry under the one before
//   top:N      every entry at the top level
//   folder:N   one folder at the top level holding all the others
//   offline:N  every entry at the top level, on a network share that never answers
//              (\\192.0.2.1, a documentation address) or a drive that is not there, its picture
//              file too; first the platform's own calls on such paths are timed, and how long a
//              hand-off of such a path and the opening of such an entry hold the interface thread
//
// usage: tk_views_bench.exe [--pictures-here] [shape:entries | entries ...]   (a bare number is shallow)
//   --pictures-here  makes the entries' pictures on the interface thread, without the workers,
//                    for a comparison

#include <windows.h>
#include <shellapi.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "editor/image_list_win32.h"
#include "editor/main_window.h"
#include "editor/menu_views.h"
#include "editor/pictures_win32.h"
#include "editor/tree_view_win32.h"
#include "model/bounded_file_system.h"
#include "model/file_utils.h"
#include "win/windows_file_system.h"
#include "win/windows_shell.h"
#include "win/text.h"
#include "tray/launcher_menu.h"
#include "tray/popup_menu_win32.h"

namespace {

using Clock = std::chrono::steady_clock;

double Seconds(Clock::time_point from, Clock::time_point to) { return std::chrono::duration<double>(to - from).count(); }

// Targets of every kind: folders, files, a web site, a missing file.
const char* const kTargets[] = {"C:\\windows", "C:\\windows\\system32", "C:\\windows\\notepad.exe",
                                "C:\\windows\\win.ini", "https://example.org/", "C:\\missing\\file.txt"};

// Targets on volumes that do not answer, and picture files beside them.
const char* const kOfflineTargets[] = {"\\\\192.0.2.1\\share\\x", "Q:\\nothing"};
const char* const kOfflinePictures[] = {"\\\\192.0.2.1\\share\\pic.bmp", "Q:\\pic.jpg"};

enum class Shape { Shallow, Deep, Top, Folder, Offline };

bool picturesHere = false;

const char* Name(Shape shape) {
    switch (shape) {
        case Shape::Shallow: return "shallow";
        case Shape::Deep: return "deep";
        case Shape::Top: return "top";
        case Shape::Folder: return "folder";
        case Shape::Offline: return "offline";
    }
    return "";
}

void FillCollection(Shape shape, int entries) {
    CreateMenuItems();
    int id = 0;
    auto add = [&](const std::string& parent) {
        auto entry = std::make_shared<clsMenuItem>();
        entry->Menu_ID = ++id;
        entry->Menu_Key = "M" + std::to_string(id);
        entry->Parant_Menu = parent;
        entry->Caption = "Entry number " + std::to_string(id);
        entry->FilePath = kTargets[id % (sizeof kTargets / sizeof kTargets[0])];
        if (shape == Shape::Offline) {
            entry->FilePath = std::string(kOfflineTargets[id % 2]) + "\\" + std::to_string(id);
            entry->Image = kOfflinePictures[id % 2];
        }
        gMenuItems->AddMenu(entry);
        return entry->Menu_Key;
    };
    switch (shape) {
        case Shape::Shallow:
            while (id < entries) {
                const std::string top = add("M0");
                for (int i = 0; i < 9 && id < entries; ++i) {
                    const std::string middle = add(top);
                    for (int j = 0; j < 10 && id < entries; ++j) add(middle);
                }
            }
            break;
        case Shape::Deep: {
            std::string parent = "M0";
            while (id < entries) parent = add(parent);
            break;
        }
        case Shape::Top:
        case Shape::Offline:
            while (id < entries) add("M0");
            break;
        case Shape::Folder: {
            const std::string folder = add("M0");
            while (id < entries) add(folder);
            break;
        }
    }
}

// The views built on their models alone, as the document commands do, then rebuilt the way a
// removal or a drag does (RefreshMenu) and after an edit (SyncMenuIcons).
void MeasureModels(Shape shape, int entries) {
    TreeModel tree;
    DocumentState document;
    MenuViews views(tree, std::make_shared<ImageList>(), document);
    const auto start = Clock::now();
    views.BuildViews();
    const auto built = Clock::now();
    views.RefreshMenu(true);
    const auto refreshed = Clock::now();
    views.SyncMenuIcons();
    const auto synced = Clock::now();
    std::printf("%-7s %6d entries, models only: BuildViews %.3f s, RefreshMenu %.3f s, SyncMenuIcons %.3f s\n",
                Name(shape), entries, Seconds(start, built), Seconds(built, refreshed), Seconds(refreshed, synced));
    std::fflush(stdout);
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

double MillisecondsOf(const std::function<void()>& call) {
    const auto start = Clock::now();
    call();
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// What the platform does with paths whose volume does not answer, call by call, and how long the
// interface thread is held by the program's own handling of them: the bounded existence check of
// a handed-over path, and an open handed to the shell's workers.
void MeasureOfflineCalls() {
    for (const char* path : kOfflineTargets) {
        const std::wstring wide = win::Widen(path);
        DWORD error = 0;
        const double attributes = MillisecondsOf([&] {
            if (GetFileAttributesW(wide.c_str()) == INVALID_FILE_ATTRIBUTES) error = GetLastError();
        });
        const double shellInfo = MillisecondsOf([&] {
            SHFILEINFOW info{};
            SHGetFileInfoW(wide.c_str(), 0, &info, sizeof info, SHGFI_SYSICONINDEX | SHGFI_ICON | SHGFI_SMALLICON);
            if (info.hIcon) DestroyIcon(info.hIcon);
        });
        BoundedFileSystem bounded(std::make_shared<win::WindowsFileSystem>());
        const double handOff = MillisecondsOf([&] { (void)GetLastPathPart(bounded, std::string(path) + "\\Photos\\"); });
        win::WindowsShell shell;
        const double open = MillisecondsOf([&] { shell.Open(path, "open", 1); });
        const double openHere = MillisecondsOf([&] { (void)shell.Execute(path, "open", 1); });
        std::printf("%s: GetFileAttributesW %.2f ms (error %lu), SHGetFileInfoW %.2f ms; on the interface thread: "
                    "folder flag of a hand-off %.2f ms, opening %.2f ms (the shell itself takes %.2f ms)\n",
                    path, attributes, error, shellInfo, handOff, open, openHere);
    }
    std::fflush(stdout);
}

void Measure(Shape shape, int entries) {
    if (shape == Shape::Offline) MeasureOfflineCalls();
    FillCollection(shape, entries);
    MeasureModels(shape, entries);
    // The window's load step starts the last menu file, here none, with an empty collection: the
    // filled one comes back and the views are built from it, as opening a menu file does.
    const std::shared_ptr<clsMenuItems> filled = gMenuItems;
    const auto start = Clock::now();
    MainWindow window(GetModuleHandleW(nullptr), "");
    if (!window.Create()) {
        std::printf("%-7s %6d entries: the window could not be created\n", Name(shape), entries);
        return;
    }
    gMenuItems = filled;
    if (picturesHere) window.Views().SetPictureMaking(nullptr);
    window.Views().BuildViews();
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
    auto popup = std::make_unique<Win32Popup>(menu);
    popup->ResolvePictures(popup->Handle());
    const auto popupBuilt = Clock::now();

    std::printf("%-7s %6d entries (%5d at the top), main window: shown with tree and launcher menu %.3f s; "
                "top-level pictures final after %.3f s more; tray popup built %.3f s\n",
                Name(shape), entries, topLevel, Seconds(start, shown), Seconds(shown, pictures), Seconds(pictures, popupBuilt));
    std::fflush(stdout);

    // Taken down one control at a time, each reported, so that a run that fails there shows where.
    popup.reset();
    const auto popupGone = Clock::now();
    std::printf("%-7s %6d entries: tray popup destroyed %.3f s\n", Name(shape), entries, Seconds(popupBuilt, popupGone));
    std::fflush(stdout);
    DestroyWindow(window.Handle());
    PumpOnce();
    std::printf("%-7s %6d entries: main window with its tree destroyed %.3f s\n", Name(shape), entries,
                Seconds(popupGone, Clock::now()));
    std::fflush(stdout);
}

bool ParseShape(std::string_view text, Shape& shape, int& entries) {
    shape = Shape::Shallow;
    if (const auto colon = text.find(':'); colon != std::string_view::npos) {
        const std::string_view name = text.substr(0, colon);
        if (name == "shallow") shape = Shape::Shallow;
        else if (name == "deep") shape = Shape::Deep;
        else if (name == "top") shape = Shape::Top;
        else if (name == "folder") shape = Shape::Folder;
        else if (name == "offline") shape = Shape::Offline;
        else return false;
        text.remove_prefix(colon + 1);
    }
    entries = std::atoi(std::string(text).c_str());
    return entries > 0;
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> runs;
    for (int i = 1; i < argc; ++i) {
        if (std::string_view(argv[i]) == "--pictures-here") picturesHere = true;
        else runs.emplace_back(argv[i]);
    }
    if (runs.empty())
        runs = {"shallow:1000", "shallow:10000", "shallow:20000", "deep:20000", "deep:100000", "top:20000", "folder:20000",
                "offline:1000"};

    // The shell's first answer in a process costs far more than the others; it is not the menu's.
    Pixels warm;
    win::DrawFileIcon("C:\\windows", warm);

    for (const std::string& run : runs) {
        Shape shape;
        int entries;
        if (!ParseShape(run, shape, entries)) {
            std::fprintf(stderr, "not a shape: %s\n", run.c_str());
            return 2;
        }
        Measure(shape, entries);
    }
    return 0;
}
