/*
 * Drives the end-to-end benchmark on Windows by starting the program under test and three minimal
 * comparison executables as child processes. It watches their windows from outside and records the
 * time of each step into Samples. Prepare must run first: it finds the executables and writes
 * pictures and generated menus under a fixed work folder, keeping each menu's bytes in menus_.
 * WarmUp and RunOnce then call the Measure methods. Each one starts a process and waits in
 * WaitForShown until the window, its tree and the expected top-level entries appear. It then
 * records figures and ends with Close. The registry settings are reset before the empty start and
 * before each menu-opening start.
 */
#include "bench/bench_session.h"

#include <commctrl.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>

#include "bench/menu_generator.h"
#include "editor/main_window_resources.h"
#include "model/menu_file.h"
#include "win/text.h"
#include "win/windows_code_page.h"

namespace {

using observe::Now;
using observe::PollUntil;

constexpr wchar_t kProgramClass[] = L"TovrinKitsMain";
constexpr wchar_t kTrayClass[] = L"TovrinKitsSystray";
constexpr wchar_t kFloorWindowClass[] = L"TkFloorWindow";
constexpr wchar_t kPlainClass[] = L"TkFloorPlain";
// Private messages that make the plain comparison program open its popup and save. Values from
// WM_APP upward are reserved for an application's own use.
constexpr UINT kPlainPopUp = WM_APP + 1, kPlainSave = WM_APP + 2;
// How long every row must keep its picture before the pictures count as final.
constexpr double kPicturesQuietSeconds = 1.5;
// Generous: a start that takes longer than this is a failure, not a figure.
constexpr double kPatience = 600;

// Used for every command line, so a path containing spaces stays one argument.
std::wstring Quoted(const std::wstring& text) { return L"\"" + text + L"\""; }

bool Exists(const std::wstring& path) { return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

// CREATE_ALWAYS replaces any existing file, and no sharing is allowed while it is open. Success
// requires that every byte was written.
bool WriteBytes(const std::wstring& path, const std::string& bytes) {
    HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    DWORD written = 0;
    const bool ok = WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) &&
                    written == bytes.size();
    CloseHandle(file);
    return ok;
}

// Opens with full sharing, so the menu file can be read while the program may still hold it.
// Returns empty when the file cannot be opened or read; after a short read only the bytes actually
// read remain.
std::string ReadBytes(const std::wstring& path) {
    HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                              nullptr, OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) return {};
    std::string bytes(GetFileSize(file, nullptr), '\0');
    DWORD read = 0;
    if (!bytes.empty() && !ReadFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &read, nullptr)) read = 0;
    CloseHandle(file);
    bytes.resize(read);
    return bytes;
}

// A 32 x 32 picture of one colour with a frame, as a 24-bit BMP file.
std::string BitmapFile(std::uint32_t colour) {
    // Each row holds 32 pixels of 3 bytes, 96 bytes in all, already a multiple of 4, so BMP rows
    // need no padding. The pixel data is 96 x 32 = 3072 bytes after the 54-byte header.
    constexpr int kSide = 32, kRow = kSide * 3, kPixels = kRow * kSide;
    std::string bytes(54 + kPixels, '\0');
    // BMP header fields are little-endian, so the low byte is written first.
    auto put32 = [&](std::size_t at, std::uint32_t v) {
        for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<char>((v >> (8 * i)) & 0xFF);
    };
    bytes[0] = 'B';
    bytes[1] = 'M';
    // Sets the standard header fields: file size at 2, pixel offset 54 at 10, info header size 40
    // at 14, width and height at 18 and 22, one plane at 26, 24 bits per pixel at 28 and image
    // size at 34. All other bytes stay zero, meaning no compression.
    put32(2, static_cast<std::uint32_t>(bytes.size()));
    put32(10, 54);
    put32(14, 40);
    put32(18, kSide);
    put32(22, kSide);
    bytes[26] = 1;
    bytes[28] = 24;
    put32(34, kPixels);
    for (int y = 0; y < kSide; ++y) {
        for (int x = 0; x < kSide; ++x) {
            // Draws a two-pixel frame on every edge in a fixed colour around the given fill.
            const bool frame = x < 2 || y < 2 || x >= kSide - 2 || y >= kSide - 2;
            const std::uint32_t c = frame ? 0x202020 : colour;
            const std::size_t at = 54 + y * kRow + x * 3;
            // Pixels are stored blue, green, red, which is the low byte of the colour first. A
            // positive height means rows run bottom-up, which does not matter for a symmetric
            // picture.
            bytes[at] = static_cast<char>(c & 0xFF);
            bytes[at + 1] = static_cast<char>((c >> 8) & 0xFF);
            bytes[at + 2] = static_cast<char>((c >> 16) & 0xFF);
        }
    }
    return bytes;
}

// Gives names such as "nested-10000" or "flat-500". MeasurePlain and MeasureOpen recognise a flat
// menu by the "flat" prefix.
std::string Name(int entries, bool flat) { return (flat ? "flat-" : "nested-") + std::to_string(entries); }

// The program's settings as a user who has started it before has them: no first-run tasks, and
// the menu to open given as the last one, so that a hand-off adds to the open menu.
void ResetSettings(const std::wstring* lastOpen) {
    // Deleting the whole key tree first leaves nothing from an earlier start; with a null argument
    // that is all it does. The value size counts the terminating null in bytes, so a 10-character
    // path gives 22.
    RegDeleteTreeW(HKEY_CURRENT_USER, L"Software\\Tovrinkits");
    if (!lastOpen) return;
    RegSetKeyValueW(HKEY_CURRENT_USER, L"Software\\Tovrinkits\\Files", L"LastOpen", REG_SZ, lastOpen->c_str(),
                    static_cast<DWORD>((lastOpen->size() + 1) * sizeof(wchar_t)));
}

void Report(int run, const char* figure, int entries, double seconds) {
    std::printf("  run %d %-16s %7d entries: %8.3f s\n", run, figure, entries, seconds);
    std::fflush(stdout);
}

// Steps, when TK_BENCH_VERBOSE is set: where a run that hangs stands.
void Trace(const char* step) {
    // Static, so the environment is read only once, on the first call.
    static const bool verbose = std::getenv("TK_BENCH_VERBOSE") != nullptr;
    if (!verbose) return;
    std::printf("    [%.3f] %s\n", Now(), step);
    std::fflush(stdout);
}

void Warn(const char* what, int entries) {
    std::printf("  !! %s (%d entries): not measured\n", what, entries);
    std::fflush(stdout);
}

}  // namespace

// TK_PROGRAM is required, and its forward slashes become backslashes.
bool BenchSession::Prepare() {
    wchar_t buffer[MAX_PATH * 2] = {};
    if (GetEnvironmentVariableW(L"TK_PROGRAM", buffer, MAX_PATH * 2) == 0) {
        std::fprintf(stderr, "TK_PROGRAM names the program to measure\n");
        return false;
    }
    program_ = buffer;
    for (wchar_t& c : program_) c = c == L'/' ? L'\\' : c;
    GetModuleFileNameW(nullptr, buffer, MAX_PATH * 2);
    std::wstring own = buffer;
    // Keeps the folder of this benchmark's own executable, where the floor executables must lie.
    // If there is no backslash, npos + 1 wraps to 0 and the prefix is empty.
    own.resize(own.find_last_of(L'\\') + 1);
    floorWindow_ = own + L"tk_floor_window.exe";
    floorLinked_ = own + L"tk_floor_linked.exe";
    floorPlain_ = own + L"tk_floor_plain.exe";
    // Stops at the first executable that is absent and prints its path.
    for (const std::wstring& exe : {program_, floorWindow_, floorLinked_, floorPlain_}) {
        if (!Exists(exe)) {
            std::fprintf(stderr, "missing: %s\n", win::Narrow(exe).c_str());
            return false;
        }
    }

    // A failure from CreateDirectoryW is ignored here, so a folder left by an earlier session is
    // reused.
    work_ = L"C:\\tkbench\\";
    CreateDirectoryW(work_.c_str(), nullptr);
    CreateDirectoryW((work_ + L"pictures").c_str(), nullptr);
    MenuTargets targets;
    targets.folders = {"C:\\windows", "C:\\windows\\system32", "C:\\windows\\Fonts", "C:\\users"};
    targets.files = {"C:\\windows\\notepad.exe", "C:\\windows\\win.ini", "C:\\windows\\system32\\cmd.exe",
                     "C:\\windows\\regedit.exe"};
    targets.webSites = {"https://example.org/docs", "http://intranet.example/wiki", "ftp://files.example/pub"};
    const std::uint32_t colours[] = {0xC04030, 0x30A040, 0x3050C0, 0xD0B020};
    // The four pictures are written before the menus because the menus refer to their paths
    // through targets.pictures.
    for (int i = 0; i < 4; ++i) {
        const std::wstring path = work_ + L"pictures\\picture" + std::to_wstring(i + 1) + L".bmp";
        if (!WriteBytes(path, BitmapFile(colours[i]))) return false;
        targets.pictures.push_back(win::Narrow(path));
    }
    // A path under the work folder that Prepare never creates.
    targets.missing = "C:\\tkbench\\gone\\missing.txt";
    targets_ = targets;

    // Makes one nested menu per measured size, plus a flat one when flat is above 0. Any failure
    // stops Prepare.
    for (int size : options_.sizes) {
        if (!MakeMenu(Name(size, false), size, false)) return false;
    }
    if (options_.flat > 0 && !MakeMenu(Name(options_.flat, true), options_.flat, true)) return false;
    return true;
}

bool BenchSession::MakeMenu(const std::string& name, int entries, bool flat) {
    const GeneratedMenu generated = GenerateMenu(entries, flat ? MenuShape::Flat : MenuShape::Nested, targets_);
    win::WindowsCodePage codePage;
    // Encode returns nothing when the text cannot be represented in the code page, and then the
    // menu is refused.
    const std::optional<std::string> bytes = codePage.Encode(FormatMenuText(generated.entries, codePage));
    if (!bytes) {
        std::fprintf(stderr, "the %s menu does not encode\n", name.c_str());
        return false;
    }
    // Read back as the program reads it: every entry must come in.
    clsMenuItems check;
    // The parse goes into a throwaway clsMenuItems. Only its report matters: the menu must be well
    // formed and must yield exactly the requested number of entries.
    const MenuTextReport report = ParseMenuText(codePage.Decode(*bytes), check);
    if (!report.wellFormed || report.added != entries) {
        std::fprintf(stderr, "the %s menu reads back with %d of %d entries\n", name.c_str(), report.added, entries);
        return false;
    }
    // operator[] inserts the entry, or overwrites an earlier menu of the same name.
    Menu& menu = menus_[name];
    menu.bytes = *bytes;
    menu.path = work_ + L"menu-" + win::Widen(name) + L".tkm";
    menu.topLevel = generated.topLevel;
    for (const MenuItemPtr& entry : generated.entries) {
        // The last entry whose Parant_Menu is "M0", in generation order, becomes lastTopLevel.
        // WaitForShown compares it with the tree's last visible row.
        if (entry->Parant_Menu == "M0") menu.lastTopLevel = win::Widen(entry->Caption);
    }
    std::printf("menu %s: %d entries, %d at the top level, %zu bytes\n", name.c_str(), entries, menu.topLevel,
                menu.bytes.size());
    return true;
}

bool BenchSession::WriteMenu(const Menu& menu) const { return WriteBytes(menu.path, menu.bytes); }

// Runs each kind of start once against the smallest menu into a throwaway Samples, with run 0, so
// that no first start is recorded. Requires options_.sizes to be non-empty, because min_element's
// result is dereferenced.
void BenchSession::WarmUp() {
    std::printf("warming up (not recorded)\n");
    Samples unrecorded;
    const int smallest = *std::min_element(options_.sizes.begin(), options_.sizes.end());
    MeasureFloorWindow(0, unrecorded);
    MeasureFloorWindow(0, unrecorded, true);
    MeasureEmptyStart(0, unrecorded);
    MeasurePlain(0, unrecorded, Name(smallest, false), smallest, false);
    MeasureOpen(0, unrecorded, Name(smallest, false), smallest, false);
}

// Only the size equal to options_.session gets the tray, hand-off and save measurements. The flat
// menu comes last and has no session.
void BenchSession::RunOnce(int run, Samples& samples) {
    MeasureFloorWindow(run, samples);
    MeasureFloorWindow(run, samples, true);
    MeasureEmptyStart(run, samples);
    for (int size : options_.sizes) {
        const bool session = size == options_.session;
        // The extra floor start before each size adds to the same run's floor.window samples,
        // whose median RatioPerRun divides by.
        MeasureFloorWindow(run, samples);
        MeasurePlain(run, samples, Name(size, false), size, session);
        MeasureOpen(run, samples, Name(size, false), size, session);
    }
    if (options_.flat > 0) {
        MeasurePlain(run, samples, Name(options_.flat, true), options_.flat, false);
        MeasureOpen(run, samples, Name(options_.flat, true), options_.flat, false);
    }
}

void BenchSession::Close(observe::Process& process, HWND window) {
    // WM_CLOSE is posted only when a window was found; either way the process is then waited for.
    if (window) PostMessageW(window, WM_CLOSE, 0, 0);
    if (!process.WaitForExit(120)) std::printf("  !! the program did not end when closed; it was ended\n");
}

void BenchSession::MeasureFloorWindow(int run, Samples& samples, bool linked) {
    const std::wstring& exe = linked ? floorLinked_ : floorWindow_;
    const char* figure = linked ? "floor.linked" : "floor.window";
    observe::Process process;
    // Start and PollUntil return negative values on failure or timeout. The figure is the shown
    // time minus the start time, in the same clock.
    const double start = process.Start(exe, Quoted(exe));
    HWND window = nullptr;
    const double shown = PollUntil(
        [&] {
            // The window is looked up inside the poll because it does not exist yet right after
            // the start. If it never appears, Close is given null and only waits.
            if (!window) window = observe::WindowOf(process.Id(), kFloorWindowClass);
            return observe::ShownAndPainted(window);
        },
        kPatience);
    if (start < 0 || shown < 0) {
        Warn(linked ? "minimal exe with the libraries" : "minimal exe", 0);
    } else {
        samples.Add(run, figure, 0, shown - start);
        Report(run, figure, 0, shown - start);
    }
    Close(process, window);
}

// Interleaves the executables within each run so that slow drift affects them all alike. Failed
// starts are dropped, and the spreads are printed but not recorded. Every executable must create a
// window of class kFloorWindowClass.
void BenchSession::CompareWindows(const std::vector<std::wstring>& exes, int runs) {
    std::vector<std::vector<double>> times(exes.size());
    for (int run = 0; run < runs; ++run) {
        for (std::size_t i = 0; i < exes.size(); ++i) {
            observe::Process process;
            const double start = process.Start(exes[i], Quoted(exes[i]));
            HWND window = nullptr;
            const double shown = PollUntil(
                [&] {
                    if (!window) window = observe::WindowOf(process.Id(), kFloorWindowClass);
                    return observe::ShownAndPainted(window);
                },
                kPatience);
            if (start >= 0 && shown >= 0) times[i].push_back(shown - start);
            Close(process, window);
        }
    }
    for (std::size_t i = 0; i < exes.size(); ++i) {
        const Spread spread = SpreadOf(times[i]);
        std::printf("%-60s min %6.3f  median %6.3f  max %6.3f s\n", win::Narrow(exes[i]).c_str(), spread.min,
                    spread.median, spread.max);
    }
}

void BenchSession::MeasureEmptyStart(int run, Samples& samples) {
    ResetSettings(nullptr);
    observe::Process process;
    Trace("TovrinKits empty: start");
    const double start = process.Start(program_, Quoted(program_));
    // With no menu, topLevel is 0, so the poll is satisfied once the tree holds at least one item.
    // No pictures are checked.
    const Shown shown = WaitForShown(process, kProgramClass, nullptr, false);
    if (start < 0 || shown.shown < 0) {
        Warn("empty start", 0);
    } else {
        samples.Add(run, "tk.empty", 0, shown.shown - start);
        Report(run, "tk.empty", 0, shown.shown - start);
    }
    Close(process, shown.window);
}

BenchSession::Shown BenchSession::WaitForShown(observe::Process& process, const wchar_t* windowClass,
                                               const Menu* menu, bool pictures) {
    // The window and tree handles are filled in even when waiting fails, so the caller can still
    // close the window. Failure shows as a negative shown or final time.
    Shown result;
    std::unique_ptr<observe::RemoteTree> remote;
    const int topLevel = menu ? menu->topLevel : 0;
    // Nothing is sent to the program until its window is on the screen: a message sent while it
    // loads would wait for it, and the poll with it.
    const double shown = PollUntil(
        [&] {
            // A process that has ended stops the poll early; the checks after the poll turn that
            // into a failure.
            if (!process.Running()) return true;
            if (!result.window) result.window = observe::WindowOf(process.Id(), windowClass);
            if (!observe::ShownAndPainted(result.window)) return false;
            if (!result.tree) result.tree = FindWindowExW(result.window, nullptr, WC_TREEVIEWW, nullptr);
            if (!observe::ShownAndPainted(result.tree)) return false;
            if (!remote) remote = std::make_unique<observe::RemoteTree>(result.tree, process.Id());
            // One question only: the answer waits for whatever the program does meanwhile. The top
            // level is counted one by one afterwards.
            return remote->Count() >= topLevel + 1;
        },
        kPatience);
    Trace("shown");
    if (shown < 0 || !process.Running() || !remote || !remote->Usable()) {
        std::printf("  !! %s: %s\n", win::Narrow(windowClass).c_str(),
                    shown < 0 ? "no window shown with its tree in time" : !process.Running() ? "the program ended" : "its tree cannot be read");
        return result;
    }
    result.shown = shown;
    if (pictures) {
        // The column of the root's and the top level's pictures until it stops changing: the rows'
        // pictures replace their placeholders. Only that column, and only every few milliseconds:
        // reading the screen costs the display server, which the program needs too.
        DWORD_PTR indent = 0;
        SendMessageTimeoutW(result.tree, TVM_GETINDENT, 0, 0, SMTO_NORMAL, 10000, &indent);
        // The column width is twice the tree's indent plus 24, so an indent of 19 gives 62. If the
        // indent is unknown, 0 is passed.
        observe::ScreenWatch watch(result.tree, kPicturesQuietSeconds, indent > 0 ? 2 * static_cast<int>(indent) + 24 : 0);
        if (!watch.Usable()) std::printf("  !! the screen cannot be read\n");
        // Looks every 4 ms or more until Look reports the column quiet for kPicturesQuietSeconds.
        const double settled = watch.Usable() ? PollUntil(
                                                    [&] {
                                                        Sleep(4);
                                                        return watch.Look(Now());
                                                    },
                                                    kPatience)
                                              : -1;
        // final takes watch.StillSince() rather than the time the poll ended.
        result.final = settled < 0 ? -1 : watch.StillSince();
        if (settled < 0) std::printf("  !! the tree's pictures did not settle\n");
        // What the screen showed, checked against what the tree says it draws.
        const std::vector<observe::RemoteTree::Row> rows = remote->VisibleRows();
        // If any row still shows a placeholder, the rows' image indices are printed and final is
        // set to -1.
        if (!observe::RowsShowOwnPictures(rows)) {
            std::printf("  !! the screen settled while some rows still show a placeholder:");
            for (const auto& row : rows) std::printf(" %d", row.image);
            std::printf("\n");
            result.final = -1;
        }
        if (std::getenv("TK_BENCH_VERBOSE")) std::printf("    the tree changed %d times after it showed\n", watch.Changes());
    }
    // Counted one by one only now, untimed.
    const int counted = remote->TopLevelCount();
    // The tree's last visible row must carry the last top-level caption of the generated menu.
    // This check is skipped when no top level is expected.
    const bool last = topLevel == 0 || remote->Text(remote->Next(nullptr, TVGN_LASTVISIBLE)) == menu->lastTopLevel;
    if (counted != topLevel || !last) {
        std::printf("  !! the tree shows %d top-level entries of %d%s\n", counted, topLevel,
                    last ? "" : ", and not the last one last");
        // Clearing both times makes every caller treat the start as not measured.
        result.shown = result.final = -1;
    }
    return result;
}

void BenchSession::MeasurePlain(int run, Samples& samples, const std::string& name, int entries, bool session) {
    const Menu& menu = menus_.at(name);
    const bool flat = name.starts_with("flat");
    // The generated bytes are written again before each start, so every start reads the same file.
    if (!WriteMenu(menu)) return Warn("the menu file cannot be written", entries);
    observe::Process process;
    const std::wstring savePath = work_ + L"plain-save.xml";
    const double start =
        process.Start(floorPlain_, Quoted(floorPlain_) + L" " + Quoted(menu.path) + L" " + Quoted(savePath));
    const Shown shown = WaitForShown(process, kPlainClass, &menu, false);
    if (start < 0 || shown.shown < 0) {
        Warn("plain program", entries);
        return Close(process, shown.window);
    }
    const char* figure = flat ? "plain.open-flat" : "plain.open";
    samples.Add(run, figure, entries, shown.shown - start);
    Report(run, figure, entries, shown.shown - start);
    Trace("plain: waiting until idle");
    // Waits for idleness before reading the peak working set, so the figure includes the work done
    // after the window showed. Only nested menus record it.
    process.WaitUntilIdle(0.3, 60);
    Trace("plain: peak working set");
    if (!flat) samples.Add(run, "plain.peak-ws", entries, static_cast<double>(process.PeakWorkingSet()));

    // The popup over every menu with a session, and over the flat one (a level of thousands).
    if (session || flat) {
        SetCursorPos(640, 300);
        for (int i = 0; i < options_.popups; ++i) {
            HWND popup = nullptr;
            const double asked = Now();
            Trace("plain: popup");
            PostMessageW(shown.window, kPlainPopUp, 0, 0);
            const double up = PollUntil(
                [&] { return (popup = observe::VisibleMenuOf(process.Id())) && !GetUpdateRect(popup, nullptr, FALSE); },
                60);
            if (up < 0) break;
            samples.Add(run, flat ? "plain.tray-flat" : "plain.tray", entries, up - asked);
            Trace("plain: popup shown");
            // Escape closes the popup, and the next one starts only after it is gone and the
            // process is idle.
            PostMessageW(popup, WM_KEYDOWN, VK_ESCAPE, 0);
            PollUntil([&] { return !observe::VisibleMenuOf(process.Id()); }, 10);
            process.WaitUntilIdle(0.2, 30);
        }
    }
    if (session) {
        DWORD_PTR answer = 0;
        Trace("plain: save");
        const double asked = Now();
        // Timed as a synchronous send with a 120000 ms timeout. It is recorded only if the program
        // answers with a nonzero result.
        if (SendMessageTimeoutW(shown.window, kPlainSave, 0, 0, SMTO_NORMAL, 120000, &answer) && answer)
            samples.Add(run, "plain.save", entries, Now() - asked);
    }
    Close(process, shown.window);
}

void BenchSession::MeasureOpen(int run, Samples& samples, const std::string& name, int entries, bool session) {
    const Menu& menu = menus_.at(name);
    const bool flat = name.starts_with("flat");
    if (!WriteMenu(menu)) return Warn("the menu file cannot be written", entries);
    // Rewriting the file removes entries that a previous session's hand-offs saved into it. The
    // settings then name it as the last open menu.
    ResetSettings(&menu.path);
    Trace("TovrinKits /f: start");
    observe::Process process;
    // The menu path follows "/f" directly, with no space between them.
    const double start = process.Start(program_, Quoted(program_) + L" /f" + Quoted(menu.path));
    Trace("TovrinKits /f: started");
    const Shown shown = WaitForShown(process, kProgramClass, &menu, true);
    if (start < 0 || shown.shown < 0 || shown.final < 0) {
        Warn("TovrinKits /f", entries);
        return Close(process, shown.window);
    }
    // A flat menu records only the time until the pictures are final. A nested menu records both
    // tk.shown, when the tree shows the top level, and tk.open, when the pictures are final.
    if (flat) {
        samples.Add(run, "tk.open-flat", entries, shown.final - start);
        Report(run, "tk.open-flat", entries, shown.final - start);
    } else {
        samples.Add(run, "tk.shown", entries, shown.shown - start);
        samples.Add(run, "tk.open", entries, shown.final - start);
        Report(run, "tk.shown", entries, shown.shown - start);
        Report(run, "tk.open", entries, shown.final - start);
    }
    process.WaitUntilIdle(0.5, 300);
    if (!flat) samples.Add(run, "tk.peak-ws", entries, static_cast<double>(process.PeakWorkingSet()));
    if (session || flat) MeasureTray(run, samples, process, entries, flat ? "-flat" : "");
    if (session) MeasureHandOffsAndSaves(run, samples, process, shown, menu, entries);
    Close(process, shown.window);
}

void BenchSession::MeasureTray(int run, Samples& samples, observe::Process& process, int entries,
                               const std::string& suffix) {
    HWND tray = nullptr;
    // Waits for the tray window for up to 30; without it no popup is measured.
    if (PollUntil([&] { return (tray = observe::WindowOf(process.Id(), kTrayClass)) != nullptr; }, 30) < 0)
        return Warn("no tray window", entries);
    // Where the whole menu fits below and beside the pointer.
    SetCursorPos(640, 300);
    for (int i = 0; i < options_.popups; ++i) {
        HWND popup = nullptr;
        const double clicked = Now();
        // The program's tray window is posted WM_MOUSEMOVE with WM_RBUTTONUP in lParam, as a
        // notification-area callback carries the mouse event.
        PostMessageW(tray, WM_MOUSEMOVE, 0, WM_RBUTTONUP);
        const double up = PollUntil(
            [&] { return (popup = observe::VisibleMenuOf(process.Id())) && !GetUpdateRect(popup, nullptr, FALSE); }, 60);
        if (up < 0) return Warn("the tray popup did not show", entries);
        // The first popup after the start is recorded separately, as "tk.tray-first" plus the
        // suffix; later ones become "tk.tray" plus the suffix. A popup that fails to show ends the
        // loop.
        const std::string figure = (i == 0 ? "tk.tray-first" : "tk.tray") + suffix;
        samples.Add(run, figure, entries, up - clicked);
        Report(run, figure.c_str(), entries, up - clicked);
        PostMessageW(popup, WM_KEYDOWN, VK_ESCAPE, 0);
        PollUntil([&] { return !observe::VisibleMenuOf(process.Id()); }, 10);
        process.WaitUntilIdle(0.3, 60);
    }
}

void BenchSession::MeasureHandOffsAndSaves(int run, Samples& samples, observe::Process& process, const Shown& shown,
                                           const Menu& menu, int entries) {
    observe::RemoteTree remote(shown.tree, process.Id());
    const std::wstring menuName = menu.path.substr(menu.path.find_last_of(L'\\') + 1);
    for (int i = 0; i < options_.handoffs; ++i) {
        // A folder the shell's "Add To" command would pass, and the entry it makes.
        const std::wstring name = L"Ablage-" + std::to_wstring(run) + L"-" + std::to_wstring(i + 1);
        const std::wstring folder = work_ + name;
        CreateDirectoryW(folder.c_str(), nullptr);
        // Notes the selection before the start; the hand-off counts only when a different item
        // with the folder's name becomes selected.
        const HTREEITEM before = remote.Next(nullptr, TVGN_CARET);
        observe::Process later;
        const double start = later.Start(program_, Quoted(program_) + L" " + folder);
        double laterEnded = -1;
        const double added = PollUntil(
            [&] {
                // The later copy's end is noted inside the poll. If it is still running when the
                // entry arrives, it is waited for and its EndTime is used.
                if (laterEnded < 0 && !later.Running()) laterEnded = Now();
                const HTREEITEM selected = remote.Next(nullptr, TVGN_CARET);
                return selected && selected != before && remote.Text(selected) == name;
            },
            120);
        if (start < 0 || added < 0) return Warn("the hand-off did not arrive", entries);
        later.WaitForExit(60);
        if (laterEnded < 0) laterEnded = later.EndTime();
        samples.Add(run, "tk.handoff", entries, added - start);
        samples.Add(run, "tk.handoff-later", entries, laterEnded - start);
        Report(run, "tk.handoff", entries, added - start);
        process.WaitUntilIdle(0.3, 60);

        // The entry makes the menu changed; Save writes it.
        observe::FolderWatch watch(work_.substr(0, work_.size() - 1));
        DWORD_PTR answer = 0;
        const double asked = Now();
        // The save is sent synchronously, so the time to the return is the whole save.
        const bool sent = SendMessageTimeoutW(shown.window, WM_COMMAND, MAKEWPARAM(IDM_SAVE, 0), 0, SMTO_NORMAL,
                                              120000, &answer) != 0;
        const double saved = Now();
        // New versions of the menu file: each time it is made or renamed to its name; a file only
        // changed in place counts once.
        int made = 0;
        bool changedInPlace = false;
        for (const observe::FolderWatch::Change& change : watch.Collect(0.3)) {
            if (std::getenv("TK_BENCH_VERBOSE"))
                std::printf("    change %lu %s\n", change.action, win::Narrow(change.name).c_str());
            if (lstrcmpiW(change.name.c_str(), menuName.c_str()) != 0) continue;
            if (change.action == FILE_ACTION_ADDED || change.action == FILE_ACTION_RENAMED_NEW_NAME) ++made;
            if (change.action == FILE_ACTION_MODIFIED) changedInPlace = true;
        }
        // A save that writes a temporary file and renames it to the menu name gives made = 1.
        // Changes in place alone give 1, and nothing gives 0.
        const int writes = made > 0 ? made : changedInPlace ? 1 : 0;
        const bool holdsEntry = ReadBytes(menu.path).find(win::Narrow(name)) != std::string::npos;
        // If any check fails, this save records no samples, and the loop goes on with the next
        // hand-off.
        if (!sent || !holdsEntry || !watch.Watching()) {
            Warn("the save did not write the entry", entries);
            continue;
        }
        samples.Add(run, "tk.save", entries, saved - asked);
        samples.Add(run, "tk.save-writes", entries, writes);
        Report(run, "tk.save", entries, saved - asked);
    }
}
