#pragma once
// What the end-to-end benchmark sees of a program from outside, in the same Wine prefix: its
// process, its windows, its tree view read across the process boundary, its popup menus and the
// files it writes. Nothing here asks the program anything that a user's tools could not ask.

#include <windows.h>
#include <commctrl.h>

#include <functional>
#include <string>
#include <vector>

namespace observe {

// Seconds on a monotonic clock.
[[nodiscard]] double Now();

// Calls `done` until it holds or `timeoutSeconds` pass, about every millisecond; answers the time
// at which it first held, or a negative number on time-out.
double PollUntil(const std::function<bool()>& done, double timeoutSeconds);

class Process {
public:
    Process() = default;
    Process(const Process&) = delete;
    Process& operator=(const Process&) = delete;
    ~Process();

    // Starts `exe` with the command line given (which names the exe first). Answers the time just
    // before the system was asked, or a negative number when it refused.
    double Start(const std::wstring& exe, const std::wstring& commandLine);
    [[nodiscard]] bool Running() const;
    [[nodiscard]] DWORD Id() const { return id_; }
    [[nodiscard]] HANDLE Handle() const { return process_; }
    // Waits for the end; ends it by force after the time-out. Answers whether it ended by itself.
    bool WaitForExit(double timeoutSeconds);
    [[nodiscard]] double EndTime() const { return ended_; }
    // The largest working set the process has had, in bytes; 0 when the system does not say.
    [[nodiscard]] std::size_t PeakWorkingSet() const;
    // User and kernel time used so far, in seconds; negative when the system does not say.
    [[nodiscard]] double CpuSeconds() const;
    // Waits until the process has used no processor time for `quietSeconds`, at most `timeoutSeconds`.
    bool WaitUntilIdle(double quietSeconds, double timeoutSeconds) const;

private:
    HANDLE process_ = nullptr;
    DWORD id_ = 0;
    double ended_ = -1;
};

// A top-level window of a class that belongs to the process, or none.
[[nodiscard]] HWND WindowOf(DWORD processId, const wchar_t* windowClass);
// A visible popup menu window of the process, or none.
[[nodiscard]] HWND VisibleMenuOf(DWORD processId);
// Shown and painted: visible, and nothing of it waits to be painted.
[[nodiscard]] bool ShownAndPainted(HWND window);

// The tree view of another process, read with memory lent by that process.
class RemoteTree {
public:
    RemoteTree(HWND tree, DWORD processId);
    RemoteTree(const RemoteTree&) = delete;
    RemoteTree& operator=(const RemoteTree&) = delete;
    ~RemoteTree();

    [[nodiscard]] bool Usable() const { return memory_ != nullptr; }
    [[nodiscard]] HWND Handle() const { return tree_; }
    [[nodiscard]] HTREEITEM Next(HTREEITEM item, UINT how) const;
    [[nodiscard]] int Count() const;
    [[nodiscard]] std::wstring Text(HTREEITEM item);
    // The children of the first root item, counted one by one.
    [[nodiscard]] int TopLevelCount() const;
    // The picture index of every row on the screen, first row first, as the tree draws it now.
    struct Row {
        HTREEITEM item;
        int image;
    };
    [[nodiscard]] std::vector<Row> VisibleRows();

private:
    HWND tree_;
    HANDLE process_ = nullptr;
    void* memory_ = nullptr;
};

// Whether every row on the screen shows a picture of its own: a picture that is not made yet shows
// as a placeholder that the rows of its kind share, while each entry's own picture has an index of
// its own. (A lone row with a placeholder cannot be told from one with its picture this way.)
[[nodiscard]] bool RowsShowOwnPictures(const std::vector<RemoteTree::Row>& rows);

// The pixels of a window's client area (its `width` leftmost columns, all of them when 0) as the
// screen shows them, taken from the screen, so that watching asks the program nothing. The watch
// is settled once nothing has changed for `quietSeconds`; the answer is the moment of the last
// change (or of the first look).
class ScreenWatch {
public:
    ScreenWatch(HWND window, double quietSeconds, int width = 0);
    ScreenWatch(const ScreenWatch&) = delete;
    ScreenWatch& operator=(const ScreenWatch&) = delete;
    ~ScreenWatch();

    [[nodiscard]] bool Usable() const { return bits_ != nullptr; }
    // One look at time `now`; answers whether the watch is settled.
    bool Look(double now);
    [[nodiscard]] double StillSince() const { return stillSince_; }
    [[nodiscard]] int Changes() const { return changes_; }

private:
    double quiet_;
    RECT area_{};  // on the screen
    HDC screen_ = nullptr;
    HDC memory_ = nullptr;
    HBITMAP bitmap_ = nullptr;
    HGDIOBJ previous_ = nullptr;
    void* bits_ = nullptr;
    std::vector<unsigned char> last_;
    double stillSince_ = -1;
    int changes_ = 0;
};

// The changes to the files of a folder while it is watched.
class FolderWatch {
public:
    explicit FolderWatch(const std::wstring& folder);
    FolderWatch(const FolderWatch&) = delete;
    FolderWatch& operator=(const FolderWatch&) = delete;
    ~FolderWatch();

    [[nodiscard]] bool Watching() const { return watching_; }
    struct Change {
        DWORD action;
        std::wstring name;
    };
    // Everything reported until nothing more comes for `settleSeconds`.
    std::vector<Change> Collect(double settleSeconds);

private:
    bool Issue();
    HANDLE folder_ = INVALID_HANDLE_VALUE;
    HANDLE event_ = nullptr;
    OVERLAPPED overlapped_{};
    alignas(DWORD) char buffer_[64 * 1024];
    bool watching_ = false;
};

}  // namespace observe
