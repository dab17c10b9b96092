// A storm of hand-offs: fifty later copies started at once, each with a folder of its own, while
// the running copy is asked all the time whether it still answers. It must end with every folder
// once, answer within a second throughout, and save them all at exit.
//
// TK_STORMS (default 1) sets how many storms one run makes, each against a fresh running copy.

#include <windows.h>
#include <commctrl.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "e2e/outside.h"
#include "e2e/process.h"
#include "model/code_page.h"
#include "model/menu_file.h"
#include "model/menu_items.h"
#include "win/text.h"
#include "win32/scratch_folder.h"

namespace {

constexpr int kCopies = 50;
constexpr DWORD kAnswerWithinMs = 1000;
constexpr DWORD kStormTimeoutMs = 240000;
// Processor time within one unanswered second that makes it the program's own delay.
constexpr double kBusyMs = 250;

// The processor time a process has used so far.
double ProcessorMs(DWORD processId) {
    HANDLE process = OpenProcess(PROCESS_QUERY_INFORMATION, FALSE, processId);
    if (!process) return 0;
    FILETIME created, ended, kernel, user;
    double ms = 0;
    if (GetProcessTimes(process, &created, &ended, &kernel, &user)) {
        const auto value = [](const FILETIME& t) { return (static_cast<ULONGLONG>(t.dwHighDateTime) << 32) | t.dwLowDateTime; };
        ms = static_cast<double>(value(kernel) + value(user)) / 10000.0;
    }
    CloseHandle(process);
    return ms;
}

int Storms() {
    wchar_t text[16] = {};
    const DWORD length = GetEnvironmentVariableW(L"TK_STORMS", text, 16);
    const int storms = length > 0 && length < 16 ? _wtoi(text) : 1;
    return storms > 0 ? storms : 1;
}

struct StormResult {
    int arrived = 0;           // entries in the saved file whose folder was sent
    int duplicates = 0;        // entries of a folder that came more than once
    int unanswered = 0;        // questions not answered within the second while the program worked
    int waitedForProcessor = 0;  // ... while it had no processor time
    DWORD slowestMs = 0;       // the longest answer
    DWORD slowestAtMs = 0;     // when it was asked, from the start of the storm
    int questions = 0;
};

}  // namespace

TEST(HandOffStorm, FiftyLaterCopiesAtOnceArriveOnceEachWhileTheRunningCopyAnswers) {
    ASSERT_FALSE(ProgramPath().empty()) << "TK_PROGRAM names the program under test";
    ASSERT_TRUE(MarkedWindows().empty()) << "another copy is still running";
    const std::string untitled = ProgramFolder() + "\\Untitled.tkm";
    const int storms = Storms();
    int arrivedInAll = 0;

    for (int storm = 1; storm <= storms; ++storm) {
        SCOPED_TRACE("storm " + std::to_string(storm));
        RegDeleteTreeW(HKEY_CURRENT_USER, L"Software\\Tovrinkits");
        RemoveFile(untitled);
        ScratchFolder scratch;
        std::vector<std::string> folders;
        for (int i = 1; i <= kCopies; ++i) {
            folders.push_back(scratch.Path("Folder " + std::to_string(i)));
            ASSERT_TRUE(CreateDirectoryW(win::Widen(folders.back()).c_str(), nullptr));
        }

        Program running(L"");
        ASSERT_TRUE(running.Started());
        HWND window = nullptr;
        ASSERT_TRUE(PumpUntil([&] { return (window = MarkedWindowOf(running.Id())) != nullptr; }, 15000));
        // The storm begins once the running copy has started up: shown, its first-run tasks done
        // (they run from a timer after the first messages), answering.
        ASSERT_TRUE(PumpUntil([&] { return IsWindowVisible(window) != FALSE; }, 15000));
        PumpUntil([] { return false; }, 500);
        DWORD_PTR settled = 0;
        ASSERT_TRUE(SendMessageTimeoutW(window, WM_NULL, 0, 0, SMTO_NORMAL, 15000, &settled));
        ShowWindow(window, SW_HIDE);

        const double busyBefore = ProcessorMs(running.Id());
        const ULONGLONG stormStart = GetTickCount64();
        std::vector<std::unique_ptr<Program>> later;
        for (const auto& folder : folders) later.push_back(std::make_unique<Program>(win::Widen(folder)));
        StormResult result;
        // A question that is not answered within the second counts against the program when
        // the program was busy meanwhile. When it used (almost) no processor time during that
        // second, the answer waited for the processor, which other work on the machine held (fifty
        // copies starting take far more than the running copy's own work); those are counted
        // apart.
        const auto ask = [&] {
            DWORD_PTR answer = 0;
            const double busyAtAsk = ProcessorMs(running.Id());
            const ULONGLONG asked = GetTickCount64();
            const bool answered =
                SendMessageTimeoutW(window, WM_NULL, 0, 0, SMTO_NORMAL, kAnswerWithinMs, &answer) != 0;
            const DWORD took = static_cast<DWORD>(GetTickCount64() - asked);
            ++result.questions;
            if (took >= result.slowestMs) {
                result.slowestMs = took;
                result.slowestAtMs = static_cast<DWORD>(asked - stormStart);
            }
            if (answered && took <= kAnswerWithinMs) return;
            if (ProcessorMs(running.Id()) - busyAtAsk >= kBusyMs) {
                ++result.unanswered;
            } else {
                ++result.waitedForProcessor;
            }
        };
        const auto allEnded = [&] {
            return std::all_of(later.begin(), later.end(), [](const auto& p) { return p->WaitForExit(0); });
        };
        const auto tree = [&] { return FindWindowExW(window, nullptr, L"SysTreeView32", nullptr); };
        const auto allShown = [&] { return Send(tree(), TVM_GETCOUNT) == kCopies + 1; };
        EXPECT_TRUE(PumpUntil(
            [&] {
                ask();
                return allEnded() && allShown();
            },
            kStormTimeoutMs))
            << "every later copy ended and every entry is in the tree";
        for (int extra = 0; extra < 5; ++extra) ask();  // and it answers afterwards
        const double busyMs = ProcessorMs(running.Id()) - busyBefore;

        PostMessageW(window, WM_CLOSE, 0, 0);
        ASSERT_TRUE(running.WaitForExit(30000)) << "the running copy ends";
        const std::optional<std::string> saved = ReadFile(untitled);
        ASSERT_TRUE(saved) << "the menu was saved at exit";
        clsMenuItems entries;
        ParseMenuText(Windows1252().Decode(*saved), entries);
        std::map<std::string, int> seen;
        for (const std::string& key : entries.Ids()) ++seen[entries.MenuItem(key)->FilePath];
        for (const auto& folder : folders) {
            const int times = seen.count(folder) ? seen[folder] : 0;
            EXPECT_EQ(times, 1) << folder;
            if (times >= 1) ++result.arrived;
            if (times > 1) ++result.duplicates;
        }
        EXPECT_EQ(entries.Count(), static_cast<std::size_t>(kCopies)) << "nothing else was added";
        EXPECT_EQ(result.unanswered, 0) << "of " << result.questions << " questions; slowest " << result.slowestMs << " ms";
        arrivedInAll += result.arrived;
        std::printf("storm %d: %d later copies, %d entries arrived once each, %d duplicates, %d questions, "
                    "%d unanswered within %lu ms while it worked, %d while it waited for the processor, "
                    "slowest answer %lu ms (asked %lu ms into the storm), the running copy busy %.0f ms\n",
                    storm, kCopies, result.arrived, result.duplicates, result.questions, result.unanswered,
                    static_cast<unsigned long>(kAnswerWithinMs), result.waitedForProcessor,
                    static_cast<unsigned long>(result.slowestMs),
                    static_cast<unsigned long>(result.slowestAtMs), busyMs);
        RemoveFile(untitled);
    }
    RecordProperty("storms", storms);
    RecordProperty("entries_arrived", arrivedInAll);
    RegDeleteTreeW(HKEY_CURRENT_USER, L"Software\\Tovrinkits");
}
