#pragma once
// One run of the end-to-end benchmark: the floors and the program, started one after the other
// and timed from outside (see e2e_bench.cpp for the figures).

#include <windows.h>

#include <map>
#include <string>
#include <vector>

#include "bench/bench_report.h"
#include "bench/menu_generator.h"
#include "bench/observe.h"

struct BenchOptions {
    int runs = 5;
    std::vector<int> sizes{1000, 10000, 20000, 100000};
    int session = 10000;  // the menu the hand-off, the tray popup and the save run over
    int flat = 20000;     // a menu with every entry at the top level; 0: none
    int popups = 5;
    int handoffs = 3;
    std::string csv;
    std::string markdown;
};

class BenchSession {
public:
    explicit BenchSession(BenchOptions options) : options_(std::move(options)) {}

    // Finds the programs, makes the working folder, the picture files and the menus.
    bool Prepare();
    // Every program started once, unrecorded: the first start in a fresh prefix fills caches
    // (fonts, the shell's icons, the registry) that every later start finds filled.
    void WarmUp();
    void RunOnce(int run, Samples& samples);
    // Start-to-shown of other programs that show a window of the minimal exe's class, each in turn:
    // what a change to the minimal exe (a library more, a manifest) costs.
    void CompareWindows(const std::vector<std::wstring>& exes, int runs);

private:
    struct Menu {
        std::string bytes;          // the file's content
        std::wstring path;          // where it is written before each start
        int topLevel = 0;
        std::wstring lastTopLevel;  // the caption of the last top-level entry
    };
    // What the observer learnt of a started program's window.
    struct Shown {
        HWND window = nullptr;
        HWND tree = nullptr;
        double shown = -1;  // shown and painted, every top-level entry in the tree
        double final = -1;  // and the rows on the screen with their final pictures
    };

    bool MakeMenu(const std::string& name, int entries, bool flat);
    bool WriteMenu(const Menu& menu) const;

    // The minimal exe, or (`linked`) the minimal exe with the program's libraries and manifest.
    void MeasureFloorWindow(int run, Samples& samples, bool linked = false);
    void MeasureEmptyStart(int run, Samples& samples);
    void MeasurePlain(int run, Samples& samples, const std::string& name, int entries, bool session);
    void MeasureOpen(int run, Samples& samples, const std::string& name, int entries, bool session);
    // Waits for the window of `windowClass` shown with the menu's top level in its tree, then (when
    // `pictures`) for the rows' final pictures.
    Shown WaitForShown(observe::Process& process, const wchar_t* windowClass, const Menu* menu, bool pictures);
    // The tray popup, several times; `suffix` tells the figures of the flat menu apart.
    void MeasureTray(int run, Samples& samples, observe::Process& process, int entries, const std::string& suffix);
    void MeasureHandOffsAndSaves(int run, Samples& samples, observe::Process& process, const Shown& shown,
                                 const Menu& menu, int entries);
    // Closes the program's window and waits for its end.
    static void Close(observe::Process& process, HWND window);

    BenchOptions options_;
    std::wstring program_, floorWindow_, floorLinked_, floorPlain_;
    std::wstring work_;  // the working folder, with a backslash at the end
    MenuTargets targets_;
    std::map<std::string, Menu> menus_;
};
