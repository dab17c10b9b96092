#include "app/program.h"

#include <commctrl.h>

#include <string>

#include "app/argument_text.h"
#include "app/hand_off.h"
#include "app/instance.h"
#include "editor/main_window.h"
#include "win/com_apartment.h"
#include "win/text.h"
#include "win/windows_code_page.h"

namespace {

std::wstring ModulePathW() {
    std::wstring path(MAX_PATH, L'\0');
    for (;;) {
        const DWORD length = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
        if (length < path.size()) {
            path.resize(length);
            return path;
        }
        path.resize(path.size() * 2);
    }
}

// Text in the code page's bytes, a character the code page lacks as its default character ("?").
// Never a best-fit look-alike: the system's own narrow command line turns a full-width circumflex,
// or in some code pages the modifier circumflex, into "^", which a web page's title would then
// use to move the cut between caption and address.
std::string InCodePage(const std::wstring& wide) {
    return win::WindowsCodePage().EncodeLossy(win::Narrow(wide)).value_or(std::string());
}

// A later copy: give the running copy's window this copy's argument text, in the code page
// bytes of the command line, or only bring the window forward.
int HandOverTo(HWND running) {
    instance::MarkedWindow window(running);
    HandOver(window, ArgumentText(InCodePage(GetCommandLineW()), InCodePage(ModulePathW())));
    return 0;
}

}  // namespace

int Main(HINSTANCE module) {
    INITCOMMONCONTROLSEX controls{};
    controls.dwSize = 8;
    controls.dwICC = ICC_BAR_CLASSES;
    InitCommonControlsEx(&controls);

    switch (instance::IsFirstInstance(kInstanceMutex)) {
        case FirstInstance::Yes:
            break;
        case FirstInstance::No: {
            // No marked window within the patience: the running copy is gone or never got that
            // far, and this copy's text is dropped.
            HWND running = instance::WaitForRunningWindow(kFindWindowPatienceMs);
            return running ? HandOverTo(running) : 0;
        }
        case FirstInstance::Unknown:
            // The mutex cannot tell: a marked window that shows up within the patience is a
            // running copy; without one this copy runs, unguarded, rather than never at all.
            if (HWND running = instance::WaitForRunningWindow(kFindWindowPatienceMs)) return HandOverTo(running);
            break;
    }

    // The interface thread is a COM apartment for the program's life, as the shell's dialogs want.
    const win::ComApartment com;
    const std::wstring modulePath = ModulePathW();
    const std::string ownText = ArgumentText(win::Narrow(GetCommandLineW()), win::Narrow(modulePath));
    MainWindow window(module, ownText);
    if (!window.Create()) return 1;
    return window.Run();
}
