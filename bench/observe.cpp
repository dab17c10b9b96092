/*
 * Watches other processes from outside for the benchmarks. Every time comes from Now, the
 * performance counter in seconds, so the stamp from Process::Start and the moments PollUntil
 * reports subtract directly. Process owns a started child and ends it if it still runs; WindowOf,
 * VisibleMenuOf and ShownAndPainted find and test its windows; RemoteTree reads a tree view in
 * that process through memory allocated inside it; ScreenWatch compares screen copies until they
 * stop changing; FolderWatch collects change notifications in a folder.
 */
#include "bench/observe.h"

#include <psapi.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace observe {

double Now() {
    static const double frequency = [] {
        LARGE_INTEGER f;
        QueryPerformanceFrequency(&f);
        return static_cast<double>(f.QuadPart);
    }();
    LARGE_INTEGER counter;
    QueryPerformanceCounter(&counter);
    return static_cast<double>(counter.QuadPart) / frequency;
}

// Answers the time taken just before the successful check, so done's own cost is not counted, or
// -1 after the deadline; done is checked at least once, even with a zero timeout.
double PollUntil(const std::function<bool()>& done, double timeoutSeconds) {
    const double deadline = Now() + timeoutSeconds;
    for (;;) {
        const double now = Now();
        if (done()) return now;
        if (now > deadline) return -1;
        Sleep(1);
    }
}

// A child still running is ended with exit code 99 and waited for up to five seconds, so no
// started program outlives its Process.
Process::~Process() {
    if (process_) {
        if (Running()) {
            TerminateProcess(process_, 99);
            WaitForSingleObject(process_, 5000);
        }
        CloseHandle(process_);
    }
}

// Stamped before CreateProcessW so creation counts; the command line is copied because
// CreateProcessW may write into its buffer. Answers -1 on failure.
double Process::Start(const std::wstring& exe, const std::wstring& commandLine) {
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION info{};
    std::wstring line = commandLine;
    const double start = Now();
    if (!CreateProcessW(exe.c_str(), line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &info))
        return -1;
    CloseHandle(info.hThread);
    process_ = info.hProcess;
    id_ = info.dwProcessId;
    return start;
}

bool Process::Running() const { return process_ && WaitForSingleObject(process_, 0) == WAIT_TIMEOUT; }

// True at once without a process; on timeout the child is terminated and false answered, and
// ended_ is stamped either way.
bool Process::WaitForExit(double timeoutSeconds) {
    if (!process_) return true;
    const bool ended = WaitForSingleObject(process_, static_cast<DWORD>(timeoutSeconds * 1000)) == WAIT_OBJECT_0;
    ended_ = Now();
    if (!ended) {
        TerminateProcess(process_, 99);
        WaitForSingleObject(process_, 5000);
    }
    return ended;
}

std::size_t Process::PeakWorkingSet() const {
    PROCESS_MEMORY_COUNTERS counters{};
    counters.cb = sizeof counters;
    if (!process_ || !GetProcessMemoryInfo(process_, &counters, sizeof counters)) return 0;
    return counters.PeakWorkingSetSize;
}

// FILETIME counts 100-nanosecond units: 25,000,000 makes 2.5 s.
double Process::CpuSeconds() const {
    FILETIME created, exited, kernel, user;
    if (!process_ || !GetProcessTimes(process_, &created, &exited, &kernel, &user)) return -1;
    const auto seconds = [](const FILETIME& t) {
        return static_cast<double>((static_cast<unsigned long long>(t.dwHighDateTime) << 32) | t.dwLowDateTime) / 1e7;
    };
    return seconds(kernel) + seconds(user);
}

bool Process::WaitUntilIdle(double quietSeconds, double timeoutSeconds) const {
    const double deadline = Now() + timeoutSeconds;
    double used = CpuSeconds();
    double since = Now();
    while (Now() < deadline) {
        Sleep(50);
        const double now = CpuSeconds();
        if (now < 0) return false;
        if (now - used > 0.002) {
            used = now;
            since = Now();
        } else if (Now() - since >= quietSeconds) {
            return true;
        }
    }
    return false;
}

HWND WindowOf(DWORD processId, const wchar_t* windowClass) {
    for (HWND window = FindWindowExW(nullptr, nullptr, windowClass, nullptr); window;
         window = FindWindowExW(nullptr, window, windowClass, nullptr)) {
        DWORD owner = 0;
        GetWindowThreadProcessId(window, &owner);
        if (owner == processId) return window;
    }
    return nullptr;
}

// #32768 is the system class of popup menus; only a visible one owned by the process counts.
HWND VisibleMenuOf(DWORD processId) {
    for (HWND menu = FindWindowExW(nullptr, nullptr, L"#32768", nullptr); menu;
         menu = FindWindowExW(nullptr, menu, L"#32768", nullptr)) {
        DWORD owner = 0;
        GetWindowThreadProcessId(menu, &owner);
        if (owner == processId && IsWindowVisible(menu)) return menu;
    }
    return nullptr;
}

bool ShownAndPainted(HWND window) {
    return window && IsWindowVisible(window) && !GetUpdateRect(window, nullptr, FALSE);
}

namespace {

// Room for this many rows' items and one text.
constexpr std::size_t kRows = 256;
// The remote block: 256 TVITEMW slots, then a 1024-character text buffer after them.
constexpr std::size_t kTextOffset = kRows * sizeof(TVITEMW);
constexpr std::size_t kTextChars = 1024;
constexpr std::size_t kRemoteSize = kTextOffset + kTextChars * sizeof(wchar_t);

// Waits up to a minute; a timeout or failure answers 0, which reads as no item or a count of zero.
LRESULT Ask(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    DWORD_PTR answer = 0;
    if (!SendMessageTimeoutW(window, message, wParam, lParam, SMTO_NORMAL, 60000, &answer)) return 0;
    return static_cast<LRESULT>(answer);
}

}  // namespace

// Tree view messages carrying pointers are resolved in the tree's process, so items and text must
// live in memory allocated there; without access the reads answer empty.
RemoteTree::RemoteTree(HWND tree, DWORD processId) : tree_(tree) {
    process_ = OpenProcess(PROCESS_VM_OPERATION | PROCESS_VM_READ | PROCESS_VM_WRITE, FALSE, processId);
    if (process_) memory_ = VirtualAllocEx(process_, nullptr, kRemoteSize, MEM_COMMIT, PAGE_READWRITE);
}

RemoteTree::~RemoteTree() {
    if (memory_) VirtualFreeEx(process_, memory_, 0, MEM_RELEASE);
    if (process_) CloseHandle(process_);
}

HTREEITEM RemoteTree::Next(HTREEITEM item, UINT how) const {
    return reinterpret_cast<HTREEITEM>(Ask(tree_, TVM_GETNEXTITEM, how, reinterpret_cast<LPARAM>(item)));
}

int RemoteTree::Count() const { return static_cast<int>(Ask(tree_, TVM_GETCOUNT, 0, 0)); }

// The request goes into the first slot with its text pointer aimed at the remote text buffer; the
// whole buffer is read back and cut at the first null. Empty on any failure.
std::wstring RemoteTree::Text(HTREEITEM item) {
    if (!memory_ || !item) return {};
    auto* base = static_cast<char*>(memory_);
    TVITEMW request{};
    request.mask = TVIF_TEXT | TVIF_HANDLE;
    request.hItem = item;
    request.pszText = reinterpret_cast<wchar_t*>(base + kTextOffset);
    request.cchTextMax = kTextChars;
    if (!WriteProcessMemory(process_, base, &request, sizeof request, nullptr)) return {};
    if (!Ask(tree_, TVM_GETITEMW, 0, reinterpret_cast<LPARAM>(base))) return {};
    std::wstring text(kTextChars, L'\0');
    if (!ReadProcessMemory(process_, base + kTextOffset, text.data(), kTextChars * sizeof(wchar_t), nullptr)) return {};
    text.resize(std::min(text.find(L'\0'), text.size()));
    return text;
}

// Counts the children of the first root item, not the root items themselves.
int RemoteTree::TopLevelCount() const {
    int count = 0;
    const HTREEITEM root = Next(nullptr, TVGN_ROOT);
    for (HTREEITEM item = Next(root, TVGN_CHILD); item; item = Next(item, TVGN_NEXT)) ++count;
    return count;
}

// The items are written in one piece, asked for one by one and read back in one piece.
std::vector<RemoteTree::Row> RemoteTree::VisibleRows() {
    std::vector<Row> rows;
    if (!memory_) return rows;
    // TVM_GETVISIBLECOUNT counts only whole rows; one more takes in a partly shown last row. At
    // most kRows are asked for, as the block holds no more.
    const auto shown = static_cast<std::size_t>(Ask(tree_, TVM_GETVISIBLECOUNT, 0, 0)) + 1;
    for (HTREEITEM item = Next(nullptr, TVGN_FIRSTVISIBLE); item && rows.size() < std::min(shown, kRows);
         item = Next(item, TVGN_NEXTVISIBLE))
        rows.push_back({item, -1});
    if (rows.empty()) return rows;
    std::vector<TVITEMW> items(rows.size());
    for (std::size_t i = 0; i < rows.size(); ++i) {
        items[i].mask = TVIF_IMAGE | TVIF_HANDLE;
        items[i].hItem = rows[i].item;
        // Left at -1 so a row whose request fails counts as having no picture.
        items[i].iImage = -1;
    }
    auto* base = static_cast<char*>(memory_);
    if (!WriteProcessMemory(process_, base, items.data(), items.size() * sizeof(TVITEMW), nullptr)) return {};
    // Each message points at its own slot, so one write and one read serve every row.
    for (std::size_t i = 0; i < rows.size(); ++i)
        Ask(tree_, TVM_GETITEMW, 0, reinterpret_cast<LPARAM>(base + i * sizeof(TVITEMW)));
    if (!ReadProcessMemory(process_, base, items.data(), items.size() * sizeof(TVITEMW), nullptr)) return {};
    for (std::size_t i = 0; i < rows.size(); ++i) rows[i].image = items[i].iImage;
    return rows;
}

// True only when every row has a picture and no two rows share an index: images 3, 5, 3 give
// false, and no rows at all give false.
bool RowsShowOwnPictures(const std::vector<RemoteTree::Row>& rows) {
    if (rows.empty()) return false;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        if (rows[i].image < 0) return false;
        for (std::size_t j = i + 1; j < rows.size(); ++j) {
            if (rows[i].image == rows[j].image) return false;
        }
    }
    return true;
}

// Captures the client area, clipped to width pixels from its left edge, where the window is now;
// the negative height makes a top-down 32-bit bitmap. An empty area or failed call leaves no bits,
// and Look then answers false.
ScreenWatch::ScreenWatch(HWND window, double quietSeconds, int width) : quiet_(quietSeconds) {
    RECT client{};
    if (!GetClientRect(window, &client)) return;
    if (width > 0 && width < client.right) client.right = width;
    POINT corner{0, 0};
    ClientToScreen(window, &corner);
    area_ = {corner.x, corner.y, corner.x + client.right, corner.y + client.bottom};
    width = client.right;
    const int height = client.bottom;
    if (width <= 0 || height <= 0) return;
    screen_ = GetDC(nullptr);
    memory_ = CreateCompatibleDC(screen_);
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = -height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    bitmap_ = CreateDIBSection(memory_, &info, DIB_RGB_COLORS, &bits_, nullptr, 0);
    if (bitmap_) previous_ = SelectObject(memory_, bitmap_);
    else bits_ = nullptr;
}

ScreenWatch::~ScreenWatch() {
    if (memory_) {
        if (previous_) SelectObject(memory_, previous_);
        DeleteDC(memory_);
    }
    if (bitmap_) DeleteObject(bitmap_);
    if (screen_) ReleaseDC(nullptr, screen_);
}

bool ScreenWatch::Look(double now) {
    if (!bits_) return false;
    const int width = area_.right - area_.left, height = area_.bottom - area_.top;
    BitBlt(memory_, 0, 0, width, height, screen_, area_.left, area_.top, SRCCOPY);
    GdiFlush();
    const auto* pixels = static_cast<const unsigned char*>(bits_);
    const std::size_t size = static_cast<std::size_t>(width) * height * 4;
    // The first look only keeps the picture; each later change stores it, restarts the quiet time
    // and is counted, and the answer is whether the area has stayed the same for quiet_ seconds.
    if (last_.empty()) {
        last_.assign(pixels, pixels + size);
        stillSince_ = now;
    } else if (!std::equal(last_.begin(), last_.end(), pixels)) {
        if (std::getenv("TK_BENCH_VERBOSE")) {
            int left = width, top = height, right = -1, bottom = -1;
            for (int y = 0; y < height; ++y) {
                for (int x = 0; x < width; ++x) {
                    const std::size_t at = (static_cast<std::size_t>(y) * width + x) * 4;
                    if (std::equal(pixels + at, pixels + at + 4, last_.begin() + at)) continue;
                    left = std::min(left, x), right = std::max(right, x), top = std::min(top, y), bottom = std::max(bottom, y);
                }
            }
            std::printf("    [%.3f] the tree changed in x %d-%d, y %d-%d\n", now, left, right, top, bottom);
        }
        std::copy(pixels, pixels + size, last_.begin());
        stillSince_ = now;
        ++changes_;
    }
    return now - stillSince_ >= quiet_;
}

// A directory handle needs FILE_FLAG_BACKUP_SEMANTICS; overlapped so reads can wait on the event
// with a timeout. Any failure leaves watching_ false, and Collect then answers nothing.
FolderWatch::FolderWatch(const std::wstring& folder) {
    folder_ = CreateFileW(folder.c_str(), FILE_LIST_DIRECTORY, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                          nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OVERLAPPED, nullptr);
    event_ = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    watching_ = folder_ != INVALID_HANDLE_VALUE && event_ && Issue();
}

FolderWatch::~FolderWatch() {
    if (folder_ != INVALID_HANDLE_VALUE) {
        CancelIo(folder_);
        CloseHandle(folder_);
    }
    if (event_) CloseHandle(event_);
}

// The manual-reset event is cleared before each request; only this folder is watched, not its
// subfolders.
bool FolderWatch::Issue() {
    ResetEvent(event_);
    overlapped_ = OVERLAPPED{};
    overlapped_.hEvent = event_;
    constexpr DWORD kWhat = FILE_NOTIFY_CHANGE_FILE_NAME | FILE_NOTIFY_CHANGE_LAST_WRITE | FILE_NOTIFY_CHANGE_SIZE;
    return ReadDirectoryChangesW(folder_, buffer_, sizeof buffer_, FALSE, kWhat, nullptr, &overlapped_, nullptr) != 0;
}

// Keeps collecting while each notification comes within settleSeconds of the last, returning once
// the folder stays quiet that long. A zero byte count, as after an overflowing buffer, records
// nothing and just reissues.
std::vector<FolderWatch::Change> FolderWatch::Collect(double settleSeconds) {
    std::vector<Change> changes;
    while (watching_ && WaitForSingleObject(event_, static_cast<DWORD>(settleSeconds * 1000)) == WAIT_OBJECT_0) {
        DWORD bytes = 0;
        if (!GetOverlappedResult(folder_, &overlapped_, &bytes, FALSE)) break;
        for (DWORD offset = 0; bytes > 0;) {
            const auto* info = reinterpret_cast<const FILE_NOTIFY_INFORMATION*>(buffer_ + offset);
            changes.push_back({info->Action, std::wstring(info->FileName, info->FileNameLength / sizeof(wchar_t))});
            if (!info->NextEntryOffset) break;
            offset += info->NextEntryOffset;
        }
        watching_ = Issue();
    }
    return changes;
}

}  // namespace observe
