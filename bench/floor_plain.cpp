// The plain launcher: what a program does that takes the straight road. It reads the menu file,
// parses it with pugixml, fills a tree view with every entry and builds the whole popup menu with
// every entry in its submenus, all before its window shows. Its times are the floor that doing all
// the work up front gives; the benchmark compares the program with it.
//
// usage: tk_floor_plain.exe MENU_FILE [SAVE_FILE]
//   WM_APP + 1 (posted): pops the popup menu up at the pointer, as a tray icon's click would.
//   WM_APP + 2 (sent):   writes the parsed document to SAVE_FILE.

#include <windows.h>
#include <commctrl.h>
#include <shellapi.h>

#include <pugixml.hpp>

#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace {

// Posted, not sent, so the poster does not wait; the handler itself stays inside the popup's own
// message loop until the menu closes.
constexpr UINT kPopUpMessage = WM_APP + 1;
// Sent, so the caller gets the handler's answer back: nonzero when pugixml wrote the file.
constexpr UINT kSaveMessage = WM_APP + 2;

// State shared by wWinMain, Fill and the window procedure; it lives on wWinMain's stack through
// the whole message loop, so the parsed document is still there for a save.
struct Plain {
    pugi::xml_document document;
    HWND window = nullptr;
    HWND tree = nullptr;
    HMENU popup = nullptr;
    std::wstring savePath;
};

// Set before the window is created; the window procedure reaches the state only through it.
Plain* gPlain = nullptr;

// Empty when the file cannot be opened or read; one ReadFile fills the size GetFileSize gave, cut
// to the bytes actually read.
std::string ReadWholeFile(const wchar_t* path) {
    HANDLE file = CreateFileW(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) return {};
    std::string bytes(GetFileSize(file, nullptr), '\0');
    DWORD read = 0;
    if (!bytes.empty() && !ReadFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &read, nullptr)) read = 0;
    CloseHandle(file);
    bytes.resize(read);
    return bytes;
}

// One wide unit per input byte is room enough for the code pages used here: a byte gives at most
// one UTF-16 unit, and a four-byte UTF-8 sequence gives two. A failed conversion gives an empty
// string.
std::wstring FromCodePage(const std::string& bytes, UINT codePage) {
    std::wstring text(bytes.size(), L'\0');
    const int length = MultiByteToWideChar(codePage, 0, bytes.data(), static_cast<int>(bytes.size()), text.data(),
                                           static_cast<int>(text.size()));
    text.resize(length > 0 ? length : 0);
    return text;
}

// Three bytes per UTF-16 unit is the most needed: a character of the basic plane takes up to
// three, and a surrogate pair of two units takes four of the six reserved.
std::string ToUtf8(const std::wstring& text) {
    std::string bytes(text.size() * 3, '\0');
    const int length = WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), bytes.data(),
                                           static_cast<int>(bytes.size()), nullptr, nullptr);
    bytes.resize(length > 0 ? length : 0);
    return bytes;
}

std::wstring Wide(const char* utf8) {
    return FromCodePage(utf8, CP_UTF8);
}

// Reads each Menu element under the document's first child as key, parent key and caption, then
// builds the tree and the popup from that list; an empty document adds only the "Main Menus" item.
void Fill(Plain& plain) {
    struct Entry {
        std::string key, parent;
        std::wstring caption;
    };
    std::vector<Entry> entries;
    const pugi::xml_node root = plain.document.first_child();
    for (pugi::xml_node element : root.children("Menu")) {
        entries.push_back({element.attribute("key").value(), element.attribute("parent").value(),
                           Wide(element.child_value())});
    }
    // Every key that some entry names as its parent; only entries found here get a submenu of
    // their own.
    std::unordered_set<std::string> parents;
    for (const Entry& entry : entries) parents.insert(entry.parent);

    // The tree, in file order: every parent comes before its children.
    SendMessageW(plain.tree, WM_SETREDRAW, FALSE, 0);
    // Keys to tree items, seeded with "M0" for the top item; an entry whose parent key is not
    // found goes under the top item, and a repeated key sends later children to the last item with
    // it.
    std::unordered_map<std::string, HTREEITEM> items;
    TVINSERTSTRUCTW insert{};
    insert.hParent = TVI_ROOT;
    insert.hInsertAfter = TVI_LAST;
    insert.item.mask = TVIF_TEXT;
    insert.item.pszText = const_cast<wchar_t*>(L"Main Menus");
    const HTREEITEM top = TreeView_InsertItem(plain.tree, &insert);
    items["M0"] = top;
    for (Entry& entry : entries) {
        const auto parent = items.find(entry.parent);
        insert.hParent = parent != items.end() ? parent->second : top;
        insert.item.pszText = entry.caption.data();
        items[entry.key] = TreeView_InsertItem(plain.tree, &insert);
    }
    TreeView_Expand(plain.tree, top, TVE_EXPAND);
    SendMessageW(plain.tree, WM_SETREDRAW, TRUE, 0);

    // The popup menu: one submenu for every entry that has entries below it.
    std::unordered_map<std::string, HMENU> menus;
    plain.popup = CreatePopupMenu();
    menus["M0"] = plain.popup;
    for (const Entry& entry : entries) {
        // All submenus exist before any entry is appended, so appending a parent can hand over its
        // submenu's handle whatever the order.
        if (parents.contains(entry.key)) menus[entry.key] = CreatePopupMenu();
    }
    // Commands start at 1 because TrackPopupMenuEx with TPM_RETURNCMD answers 0 when nothing was
    // chosen.
    UINT command = 1;
    for (const Entry& entry : entries) {
        const auto parent = menus.find(entry.parent);
        HMENU into = parent != menus.end() ? parent->second : plain.popup;
        if (const auto own = menus.find(entry.key); own != menus.end()) {
            AppendMenuW(into, MF_STRING | MF_POPUP, reinterpret_cast<UINT_PTR>(own->second), entry.caption.c_str());
        } else {
            AppendMenuW(into, MF_STRING, command++, entry.caption.c_str());
        }
    }
}

LRESULT CALLBACK Procedure(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_SIZE:
            // The tree fills the client area; WM_SIZE can come before the tree is created, hence
            // the check.
            if (gPlain && gPlain->tree) MoveWindow(gPlain->tree, 0, 0, LOWORD(lParam), HIWORD(lParam), TRUE);
            return 0;
        case kPopUpMessage: {
            POINT pointer{};
            GetCursorPos(&pointer);
            // Making the window foreground before tracking and posting WM_NULL after it lets the
            // menu close when the user clicks elsewhere, as tray menus need.
            SetForegroundWindow(hwnd);
            TrackPopupMenuEx(gPlain->popup, TPM_RETURNCMD | TPM_RIGHTBUTTON, pointer.x, pointer.y, hwnd, nullptr);
            PostMessageW(hwnd, WM_NULL, 0, 0);
            return 0;
        }
        case kSaveMessage:
            // Raw format with no indent: the entries are written without added whitespace.
            return gPlain->document.save_file(gPlain->savePath.c_str(), "", pugi::format_raw, pugi::encoding_utf8);
        case WM_DESTROY:
            PostQuitMessage(0);
            return 0;
        default:
            return DefWindowProcW(hwnd, message, wParam, lParam);
    }
}

}  // namespace

int WINAPI wWinMain(HINSTANCE module, HINSTANCE, PWSTR, int) {
    int count = 0;
    wchar_t** arguments = CommandLineToArgvW(GetCommandLineW(), &count);
    if (!arguments || count < 2) return 2;
    Plain plain;
    gPlain = &plain;
    if (count > 2) plain.savePath = arguments[2];

    INITCOMMONCONTROLSEX controls{sizeof controls, ICC_TREEVIEW_CLASSES};
    InitCommonControlsEx(&controls);
    // The menu file is in the system code page; it is turned into UTF-8 so pugixml parses it as
    // such, and an unreadable file leaves the document empty.
    const std::string text = ToUtf8(FromCodePage(ReadWholeFile(arguments[1]), CP_ACP));
    plain.document.load_buffer(text.data(), text.size(), pugi::parse_default, pugi::encoding_utf8);

    WNDCLASSEXW windowClass{};
    windowClass.cbSize = sizeof windowClass;
    windowClass.lpfnWndProc = Procedure;
    windowClass.hInstance = module;
    windowClass.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    windowClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    windowClass.lpszClassName = L"TkFloorPlain";
    if (!RegisterClassExW(&windowClass)) return 1;
    plain.window = CreateWindowExW(0, windowClass.lpszClassName, L"Plain launcher", WS_OVERLAPPEDWINDOW,
                                   CW_USEDEFAULT, CW_USEDEFAULT, 480, 520, nullptr, nullptr, module, nullptr);
    if (!plain.window) return 1;
    plain.tree = CreateWindowExW(WS_EX_CLIENTEDGE, WC_TREEVIEWW, L"",
                                 WS_CHILD | WS_VISIBLE | TVS_HASLINES | TVS_HASBUTTONS | TVS_LINESATROOT, 0, 0, 0, 0,
                                 plain.window, nullptr, module, nullptr);
    RECT client;
    GetClientRect(plain.window, &client);
    MoveWindow(plain.tree, 0, 0, client.right, client.bottom, FALSE);
    Fill(plain);
    // UpdateWindow paints at once, so the window is shown and painted before the message loop
    // starts.
    ShowWindow(plain.window, SW_SHOWNORMAL);
    UpdateWindow(plain.window);

    MSG message;
    while (GetMessageW(&message, nullptr, 0, 0) > 0) {
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
    // The popup was never attached to a window, so it is destroyed here, and its submenus with it.
    DestroyMenu(plain.popup);
    LocalFree(arguments);
    return 0;
}
