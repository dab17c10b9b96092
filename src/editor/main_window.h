#pragma once
// The editor's main window `frmMain`: the first copy's window that later copies hand their
// commands to, and the owner of everything that lives as long as the program.

#include <windows.h>

#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <thread>

#include "win/window_thunk.h"
#include "app/hand_off.h"
#include "app/hand_off_receiver.h"
#include "editor/dispatcher.h"
#include "editor/document_state.h"
#include "editor/entry_pictures.h"
#include "editor/image_list.h"
#include "editor/menu_views.h"
#include "editor/parse_command.h"
#include "editor/tree_model.h"
#include "editor/window_lifecycle.h"
#include "model/bounded_file_system.h"
#include "model/menu_items.h"
#include "win/message_box_prompts.h"
#include "win/registry_settings_store.h"
#include "win/unique.h"
#include "win/windows_code_page.h"
#include "win/windows_file_system.h"
#include "win/windows_shell.h"

class MenuDocument;
class MenuViewsDocument;
class OutsideDrop;
class SysTrayWindow;
class TreeDrag;

namespace win {
class ImageListMirror;
class TreeViewMirror;
class WindowsPictureWorkers;
class WindowsPictureMaker;
class MainToolbar;
class MainStatusBar;
class WindowPlacementOf;
class OleSession;
class TreeDragInput;
class TreeDropInput;
}  // namespace win

inline constexpr wchar_t kMainWindowClass[] = L"TovrinKitsMain";
inline constexpr char kDesignCaption[] = "Tovrin Kits";
// `tmrShowMenu`: pops the launcher menu up once the window is out of the way.
inline constexpr UINT_PTR kTmrShowMenu = 2;
// `tmrDrag`: opens a hovered node and scrolls the tree while a drag is over it.
inline constexpr UINT_PTR kTmrDrag = 3;

class MainWindow final : private CommandWindow, private AddToMenuTarget, private UnloadSteps,
                         private DispatchWindow {
public:
    MainWindow(HINSTANCE module, std::string ownArgumentText);
    MainWindow(const MainWindow&) = delete;
    MainWindow& operator=(const MainWindow&) = delete;
    ~MainWindow() override;

    // Creates the window, runs its load step and shows it.
    [[nodiscard]] bool Create();
    // The message loop; answers the exit code.
    int Run();

    [[nodiscard]] HWND Handle() const { return hwnd_; }

    // The tree, the image list and the launcher menu of the open document.
    [[nodiscard]] MenuViews& Views() { return views_; }
    [[nodiscard]] win::TreeViewMirror& TreeView() { return *treeView_; }
    [[nodiscard]] win::ImageListMirror& ImageListView() { return *imageListView_; }
    // Pops the launcher menu up in its editing form at a point of the client area (pixels).
    void PopUpEditMenu(POINT client);

private:
    friend struct win::WindowThunk<MainWindow>;
    static LRESULT CALLBACK Procedure(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) noexcept;
    LRESULT OnMessage(UINT message, WPARAM wParam, LPARAM lParam);
    bool OnNotify(const NMHDR& header, LRESULT& result);

    void Load();
    void CreateControls();
    // After the first drawing: the tray icon, then the menu files' association.
    void AddTrayIconAndRegister();
    void Layout(int marginTwips);
    // Dragging in the tree and dropping onto it from other programs; released before the tree goes.
    void CreateDragAndDrop();
    void ReleaseDragAndDrop();
    void RunCommand(std::string_view key);
    void RunOwnCommand(std::string_view key);
    void RunOneCommand(bool isExit, const std::function<void()>& run);
    void RunHandedCommand(const std::string& text);
    void TogglePinButton();
    void RunFirstRunTasks();
    void Unload();
    void mSysTray_SysTrayMouseUp(int button);
    // `cmdShowMenu_Click`: the editing form of the launcher menu at the pointer.
    void ShowMenuClick();

    // CommandWindow
    void SetCaption(std::string_view caption) override;
    [[nodiscard]] std::uintptr_t HandleValue() const override { return reinterpret_cast<std::uintptr_t>(hwnd_); }
    void RunShow() override;
    void HideAndStartShowMenuTimer() override;
    void AddToMenuClick() override;  // `cmdAddToMenu_Click`
    // The "show" command itself.
    void ShowCommand();

    // AddToMenuTarget
    [[nodiscard]] std::string SelectedKey() const override;
    void ShowAddedEntry(const MenuItemPtr& entry) override;
    void PumpMessages() override;
    void ShowFailure(std::string_view description) override;

    // UnloadSteps
    void CloseHelpWindows() override;
    void DetachHandOff() override;
    void SaveDocumentOnExit() override;
    void ReleaseCollection() override;
    void ReleaseLauncherMenu() override;
    void DestroyWindow() override;

    // DispatchWindow
    // Once unloaded there is no window to keep on top: a dialog bracket closing after the program
    // ended under its modal dialog (a close request, the end of the session) must not place the
    // window that is gone, nor store the empty placement read from it.
    [[nodiscard]] bool KeepOnTop() const override { return keepOnTop_ && !unloader_.Unloaded(); }
    [[nodiscard]] bool DialogOpen() const override { return dialogOpen_; }
    void SetDialogOpen(bool open) override { dialogOpen_ = open; }
    void SetHandedOff(bool handedOff) override { handedOff_ = handedOff; }
    void ShowWindowAsIs() override;
    void ShowWindowNormal() override;
    void ShowOwn() override;
    void RestoreWindow() override;
    void UnloadWindow() override { Unload(); }
    [[nodiscard]] PlacementWindow& PlacementOfWindow() override;

    HINSTANCE module_;
    HWND hwnd_ = nullptr;
    std::string ownText_;
    std::string programFolder_;
    std::thread registration_;  // the menu files' association, written after the first drawing
    win::WindowsCodePage codePage_;
    CommandQueue commands_;
    HandOffReceiver handOff_{codePage_, commands_};
    win::RegistrySettingsStore settings_;
    win::MessageBoxPrompts prompts_;

    // `StartupSwitch`, `IESwitch`, `FESwitch`: read with every command text, shown by the settings dialog.
    shell::ShellSwitches switches_;
    // Window state shared with the commands and dialogs.
    bool keepOnTop_ = false;   // `KeepOnTop`
    bool dialogOpen_ = false;  // `DialogOpen`
    bool handedOff_ = false;   // `HandedOff`
    // A command of the window's own (menu, keys, toolbar) is running, perhaps inside one of its
    // dialogs: hand-offs that arrive meanwhile wait in `handOffsWaiting_` until it is done.
    bool ownCommandRunning_ = false;
    // A drop from another program is running, and the window went while it ran.
    bool dropRunning_ = false;
    bool dragReleaseWaiting_ = false;
    std::deque<std::string> handOffsWaiting_;
    // "Command" texts whose left button came meanwhile, taken from the settings at once.
    std::deque<std::string> addsWaiting_;
    // The program's own argument text has been carried out: every text after it was handed over.
    bool ownTextCarriedOut_ = false;
    Unloader unloader_;

    // Declared in the order they are needed: the mirrors go before the models they watch.
    win::WindowsFileSystem fileSystem_;
    // What a command decides by a path's existence, asked with a bounded wait.
    BoundedFileSystem checkedFileSystem_{std::make_shared<win::WindowsFileSystem>()};
    std::unique_ptr<win::WindowsPictureMaker> pictureMaker_;
    std::unique_ptr<EntryPictureResolver> pictureResolver_;
    std::unique_ptr<win::WindowsPictureWorkers> pictureWorkers_;  // the entries' pictures
    TreeModel tree_;
    std::shared_ptr<ImageList> images_ = std::make_shared<ImageList>();
    DocumentState document_;
    MenuViews views_{tree_, images_, document_};
    std::unique_ptr<MenuViewsDocument> documentViews_;
    std::unique_ptr<MenuDocument> menuDocument_;
    win::Unique<HFONT, &DeleteObject> treeFont_;
    std::unique_ptr<win::ImageListMirror> imageListView_;
    std::unique_ptr<win::TreeViewMirror> treeView_;
    win::Unique<HWND, &::DestroyWindow> treeTooltip_;
    HWND cmdAddToMenu_ = nullptr;  // child windows: destroyed with the main window
    HWND cmdShowMenu_ = nullptr;
    std::unique_ptr<win::MainToolbar> toolbar_;
    std::unique_ptr<win::MainStatusBar> status_;
    std::unique_ptr<win::WindowPlacementOf> placement_;
    HACCEL accelerators_ = nullptr;  // a resource: freed with the module
    std::unique_ptr<SysTrayWindow> sysTray_;  // `mSysTray`
    // The command dispatcher and what it works through; it goes first, before what it uses.
    win::WindowsShell shell_;
    std::unique_ptr<DialogLauncher> dialogs_;
    std::unique_ptr<MenuDocumentCommands> documentCommands_;
    std::unique_ptr<Dispatcher> dispatcher_;
    // Drags over the tree; what they work on is declared above.
    std::unique_ptr<win::OleSession> ole_;
    std::unique_ptr<win::TreeDragInput> dragInput_;
    std::unique_ptr<TreeDrag> treeDrag_;
    std::unique_ptr<OutsideDrop> outsideDrop_;
    std::unique_ptr<win::TreeDropInput> dropInput_;
};
