// The editor with a sample menu, for the pictures of the README (scripts/screenshots.sh drives it).
// It makes a few sample files and pictures, shows the main window with nested entries of every
// kind, and tells the script through marker files when what it shows is ready:
//
//   tk_showcase.exe tree MARKERS   the editor; "ready" once every shown picture is final
//   tk_showcase.exe tray MARKERS   the launcher menu in its tray form, popped up beside the editor;
//                                  "menu" once it is up, "cascade" once a submenu has opened
//   tk_showcase.exe systray MARKERS  the editor closed to the tray; "ready" once it is hidden. The
//                                  script right-clicks the tray icon itself; "menu" and "cascade"
//                                  follow as in "tray"
//
//   tk_showcase.exe dialog-folder|dialog-file|dialog-website MARKERS
//                                  the item details dialog over the editor, for one kind each: an
//                                  entry added under "Documents" with the kind Folder picked, the
//                                  file entry "Notes" edited, a web site added under "Web sites";
//                                  "dialog" (holding the dialog's screen rectangle as WxH+X+Y) once
//                                  it is filled in
//
//   tk_showcase.exe settings MARKERS  the settings dialog over the editor, opened as Options >
//                                  Settings opens it; "dialog" once it is up, holding its place
//                                  on the screen as "WIDTHxHEIGHT+X+Y"
//
// In every mode it ends when the script creates MARKERS\done. The editing form is popped up by the
// script itself with a right click in the tree, as the user does it.

#include <windows.h>
#include <shellapi.h>
#include <wincodec.h>

#include <chrono>
#include <cmath>
#include <string>
#include <vector>

#include "editor/image_list_win32.h"
#include "editor/item_dialog_resources.h"
#include "editor/main_window.h"
#include "editor/main_window_resources.h"
#include "editor/tree_view_win32.h"
#include "tray/launcher_menu.h"
#include "tray/popup_menu_win32.h"
#include "win/com_ptr.h"
#include "win/registry_settings_store.h"
#include "win/text.h"

namespace {

const std::wstring kSampleFolder = L"C:\\TovrinSample";
std::wstring gMarkers;
bool gMenuSeen = false;
std::wstring gDialogMode;  // "dialog-folder", "dialog-file" or "dialog-website"; empty in other modes
bool gDialogReady = false;

bool Exists(const std::wstring& path) { return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

void Mark(const wchar_t* name) {
    HANDLE file = CreateFileW((gMarkers + L"\\" + name).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    if (file != INVALID_HANDLE_VALUE) CloseHandle(file);
}

void WriteText(const std::wstring& path, const char* text);

void MarkWith(const wchar_t* name, const std::string& text) {
    WriteText(gMarkers + L"\\" + name + L".part", text.c_str());
    MoveFileExW((gMarkers + L"\\" + name + L".part").c_str(), (gMarkers + L"\\" + name).c_str(),
                MOVEFILE_REPLACE_EXISTING);
}

void WriteText(const std::wstring& path, const char* text) {
    HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) return;
    DWORD written = 0;
    WriteFile(file, text, static_cast<DWORD>(strlen(text)), &written, nullptr);
    CloseHandle(file);
}

// A little landscape: sky, a sun and hills, in the colours of the time of day.
std::vector<BYTE> Landscape(int width, int height, bool sunset) {
    std::vector<BYTE> bgr;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const double u = static_cast<double>(x) / width, v = static_cast<double>(y) / height;
            double r, g, b;
            if (sunset) {
                r = 250 - 40 * v; g = 120 + 60 * v; b = 80 + 40 * v;
            } else {
                r = 90 + 80 * v; g = 150 + 70 * v; b = 235;
            }
            const double sx = sunset ? 0.5 : 0.75, sy = sunset ? 0.62 : 0.25;
            if ((u - sx) * (u - sx) + (v - sy) * (v - sy) < 0.018) {
                r = 255; g = sunset ? 220 : 235; b = sunset ? 90 : 120;
            }
            const double hill = 0.68 + 0.08 * std::sin(u * 7.0) + 0.04 * std::sin(u * 17.0);
            if (v > hill) {
                r = sunset ? 70 : 60; g = sunset ? 60 : 150 - 40 * (v - hill); b = sunset ? 70 : 60;
            }
            bgr.insert(bgr.end(), {static_cast<BYTE>(b), static_cast<BYTE>(g), static_cast<BYTE>(r)});
        }
    }
    return bgr;
}

void WritePicture(IWICImagingFactory* factory, const GUID& container, const std::wstring& path, bool sunset) {
    constexpr int width = 64, height = 48;
    win::ComPtr<IWICStream> stream;
    win::ComPtr<IWICBitmapEncoder> encoder;
    win::ComPtr<IWICBitmapFrameEncode> frame;
    if (FAILED(factory->CreateStream(stream.Put())) ||
        FAILED(stream->InitializeFromFilename(path.c_str(), GENERIC_WRITE)) ||
        FAILED(factory->CreateEncoder(container, nullptr, encoder.Put())) ||
        FAILED(encoder->Initialize(stream.Get(), WICBitmapEncoderNoCache)) ||
        FAILED(encoder->CreateNewFrame(frame.Put(), nullptr)) || FAILED(frame->Initialize(nullptr)) ||
        FAILED(frame->SetSize(width, height)))
        return;
    WICPixelFormatGUID format = GUID_WICPixelFormat24bppBGR;
    std::vector<BYTE> pixels = Landscape(width, height, sunset);
    if (FAILED(frame->SetPixelFormat(&format)) ||
        FAILED(frame->WritePixels(height, width * 3, static_cast<UINT>(pixels.size()), pixels.data())))
        return;
    frame->Commit();
    encoder->Commit();
}

void MakeSampleFiles() {
    CreateDirectoryW(kSampleFolder.c_str(), nullptr);
    CreateDirectoryW((kSampleFolder + L"\\Letters").c_str(), nullptr);
    WriteText(kSampleFolder + L"\\notes.txt", "Things to remember.\r\n");
    WriteText(kSampleFolder + L"\\setup.ini", "[sample]\r\n");
    win::ComPtr<IWICImagingFactory> factory;
    if (FAILED(CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER, IID_IWICImagingFactory,
                                reinterpret_cast<void**>(factory.Put()))))
        return;
    WritePicture(factory.Get(), GUID_ContainerFormatJpeg, kSampleFolder + L"\\holiday.jpg", false);
    WritePicture(factory.Get(), GUID_ContainerFormatBmp, kSampleFolder + L"\\sunset.bmp", true);
}

void FillSampleMenu() {
    CreateMenuItems();
    struct Sample {
        int id, parent;
        const char* caption;
        std::string target, picture;
        int kind = 0;  // 0 folder, 1 file, 2 web site
    };
    const std::string folder = win::Narrow(kSampleFolder);
    const Sample samples[] = {
        {1, 0, "Documents", "C:\\users\\Public\\Documents", ""},
        {2, 1, "Letters", folder + "\\Letters", ""},
        {3, 1, "Notes", folder + "\\notes.txt", "", 1},
        {4, 1, "Settings file", folder + "\\setup.ini", "", 1},
        {5, 0, "Programs", "C:\\Program Files", ""},
        {6, 5, "Notepad", "C:\\windows\\notepad.exe", "", 1},
        {7, 5, "Registry Editor", "C:\\windows\\regedit.exe", "", 1},
        {8, 5, "Minesweeper", "C:\\windows\\system32\\winemine.exe", "", 1},
        {9, 0, "Web sites", "https://www.example.org/", "", 2},
        {10, 9, "Example", "https://www.example.org/", "", 2},
        {11, 9, "Wine", "https://www.winehq.org/", "", 2},
        {12, 0, "Holiday photo", folder + "\\holiday.jpg", folder + "\\holiday.jpg", 1},
        {13, 0, "Sunset", folder + "\\sunset.bmp", folder + "\\sunset.bmp", 1},
        {14, 0, "Windows folder", "C:\\windows", ""},
    };
    for (const Sample& sample : samples) {
        auto entry = std::make_shared<clsMenuItem>();
        entry->Menu_ID = sample.id;
        entry->Menu_Key = "M" + std::to_string(sample.id);
        entry->Parant_Menu = "M" + std::to_string(sample.parent);
        entry->Caption = sample.caption;
        entry->FilePath = sample.target;
        entry->Image = sample.picture;
        entry->FileType = sample.kind;
        gMenuItems->AddMenu(entry);
    }
}

// What the user has typed and picked in the item dialog by the time of the picture.
void FillDialog(HWND dialog) {
    const auto pick = [dialog](int kind) {
        HWND list = GetDlgItem(dialog, IDC_ITEM_KIND);
        SendMessageW(list, CB_SETCURSEL, static_cast<WPARAM>(kind), 0);
        SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDC_ITEM_KIND, CBN_SELCHANGE), reinterpret_cast<LPARAM>(list));
    };
    if (gDialogMode == L"dialog-folder") {
        SetDlgItemTextW(dialog, IDC_ITEM_CAPTION, L"Letters");
        pick(0);
        SetDlgItemTextW(dialog, IDC_ITEM_PATH, (kSampleFolder + L"\\Letters").c_str());
    } else if (gDialogMode == L"dialog-website") {
        SetDlgItemTextW(dialog, IDC_ITEM_CAPTION, L"Wine HQ");
        pick(2);
        SetDlgItemTextW(dialog, IDC_ITEM_PATH, L"https://www.winehq.org/");
    }
    RedrawWindow(dialog, nullptr, nullptr, RDW_INVALIDATE | RDW_ALLCHILDREN | RDW_UPDATENOW);
}

// Ticks also while a popup menu runs its own message loop: they see it open and close it when the
// script is done.
// Tells the script where the settings dialog is, once it shows.
void MarkSettingsDialog() {
    static bool marked = false;
    HWND dialog = FindWindowW(L"#32770", L"Settings");
    if (marked || !dialog || !IsWindowVisible(dialog)) return;
    marked = true;
    RECT place{};
    GetWindowRect(dialog, &place);
    const std::string geometry = std::to_string(place.right - place.left) + "x" + std::to_string(place.bottom - place.top) +
                                 "+" + std::to_string(place.left) + "+" + std::to_string(place.top);
    std::wstring name = gMarkers + L"\\dialog.tmp";
    HANDLE file = CreateFileW(name.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) return;
    DWORD written = 0;
    WriteFile(file, geometry.data(), static_cast<DWORD>(geometry.size()), &written, nullptr);
    CloseHandle(file);
    // Whole before the script sees it.
    MoveFileW(name.c_str(), (gMarkers + L"\\dialog").c_str());
}

void CALLBACK Watch(HWND, UINT, UINT_PTR, DWORD) {
    MarkSettingsDialog();
    int menus = 0;
    for (HWND window = FindWindowExW(nullptr, nullptr, L"#32768", nullptr); window;
         window = FindWindowExW(nullptr, window, L"#32768", nullptr))
        menus += IsWindowVisible(window) ? 1 : 0;
    if (menus >= 1 && !gMenuSeen) {
        gMenuSeen = true;
        Mark(L"menu");
    }
    if (menus >= 2) Mark(L"cascade");
    HWND dialog = gDialogMode.empty() ? nullptr : FindWindowW(L"#32770", L"Menu Details");
    if (dialog && IsWindowVisible(dialog) && !gDialogReady) {
        gDialogReady = true;
        FillDialog(dialog);
        RECT bounds{};
        GetWindowRect(dialog, &bounds);
        MarkWith(L"dialog", std::to_string(bounds.right - bounds.left) + "x" + std::to_string(bounds.bottom - bounds.top) +
                                "+" + std::to_string(bounds.left) + "+" + std::to_string(bounds.top));
    }
    if (Exists(gMarkers + L"\\done")) {
        if (dialog) PostMessageW(dialog, WM_COMMAND, IDCANCEL, 0);
        if (menus) EndMenu();
        PostQuitMessage(0);
    }
}

void MakeShownPictures(MainWindow& window) {
    UpdateWindow(window.Handle());
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    MSG message;
    while (std::chrono::steady_clock::now() < deadline) {
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&message);
            DispatchMessageW(&message);
        }
        if (window.ImageListView().Idle()) break;
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 5, QS_ALLINPUT);
    }
    // The launcher menu's pictures too, so that both forms show final icons.
    ImageList& images = window.Views().imgList();
    for (ImageId image : images.InOrder()) images.Resolve(image);
    RedrawWindow(window.Handle(), nullptr, nullptr, RDW_INVALIDATE | RDW_ALLCHILDREN | RDW_UPDATENOW);
}

}  // namespace

int WINAPI wWinMain(HINSTANCE module, HINSTANCE, PWSTR, int) {
    int count = 0;
    LPWSTR* arguments = CommandLineToArgvW(GetCommandLineW(), &count);
    if (!arguments || count < 3) return 2;
    const std::wstring mode = arguments[1];
    gMarkers = arguments[2];
    LocalFree(arguments);

    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    MakeSampleFiles();
    if (mode == L"settings") {
        // A user who asked for the explorer command; start-up was never stored, so it shows ticked.
        win::RegistrySettingsStore().WriteSetting("TovrinKits", "Settings", "ShowinFE", "1");
    }
    MainWindow window(module, "");
    if (!window.Create()) return 1;
    // The window starts with the empty menu of a first start; the sample takes its place.
    FillSampleMenu();
    window.Views().BuildViews();
    MoveWindow(window.Handle(), 40, 40, 330, 420, TRUE);

    // Some of the nesting opened, as a user would leave it.
    TreeModel& tree = window.Views().Tree();
    for (const char* key : {"M1", "M5", "M9"}) tree.SetExpanded(tree.Find(key), true);
    tree.Select(tree.Find("M6"));
    MakeShownPictures(window);

    SetTimer(nullptr, 0, 50, &Watch);
    if (mode == L"tray") {
        PopupMenu& menu = *window.Views().LauncherMenu();
        ApplyTrayMenuMode(menu);
        ShowAtScreenPoint(menu, 400, 80, true);
    } else if (mode.starts_with(L"dialog-")) {
        // The dialog for one kind, opened by its command as the menu bar gives it.
        gDialogMode = mode;
        const char* node = mode == L"dialog-folder" ? "M1" : mode == L"dialog-file" ? "M3" : "M9";
        tree.Select(tree.Find(node));
        PostMessageW(window.Handle(), WM_COMMAND, mode == L"dialog-file" ? IDM_EDITITEM : IDM_ADDITEM, 0);
    } else if (mode == L"settings") {
        PostMessageW(window.Handle(), WM_COMMAND, IDM_SETTINGS, 0);
    } else if (mode == L"systray") {
        // Closed to the tray as the user does it: only the icon is left to click.
        SendMessageW(window.Handle(), WM_SYSCOMMAND, SC_CLOSE, 0);
        Mark(L"ready");
    } else {
        Mark(L"ready");
    }
    MSG message;
    while (GetMessageW(&message, nullptr, 0, 0) > 0) {
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
    return 0;
}
