#pragma once
// The editor's main window: the first copy's window that later copies hand their commands to.

#include <windows.h>

#include <memory>
#include <string>

#include "app/hand_off.h"
#include "app/hand_off_receiver.h"
#include "editor/document_state.h"
#include "editor/entry_pictures.h"
#include "editor/image_list.h"
#include "editor/menu_views.h"
#include "editor/tree_model.h"
#include "win/unique.h"
#include "win/windows_code_page.h"
#include "win/windows_file_system.h"

namespace win {
class ImageListMirror;
class TreeViewMirror;
class WindowsPictureMaker;
}  // namespace win

inline constexpr wchar_t kMainWindowClass[] = L"TovrinKitsMain";
inline constexpr char kDesignCaption[] = "Tovrin Kits";
inline constexpr char kProgramTitle[] = "Tovrin Kits 1.0";

class MainWindow {
public:
    MainWindow(HINSTANCE module, std::string ownArgumentText);
    MainWindow(const MainWindow&) = delete;
    MainWindow& operator=(const MainWindow&) = delete;
    ~MainWindow();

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
    static LRESULT CALLBACK Procedure(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) noexcept;
    LRESULT OnMessage(UINT message, WPARAM wParam, LPARAM lParam);

    void Load();
    void CreateControls();
    void Layout();
    void ParseCommand(const std::string& text);

    HINSTANCE module_;
    HWND hwnd_ = nullptr;
    std::string ownText_;
    std::string programTitle_;
    win::WindowsCodePage codePage_;
    CommandQueue commands_;
    HandOffReceiver handOff_{codePage_, commands_};

    // Declared in the order they are needed: the mirrors go before the models they watch.
    win::WindowsFileSystem fileSystem_;
    std::unique_ptr<win::WindowsPictureMaker> pictureMaker_;
    std::unique_ptr<EntryPictureResolver> pictureResolver_;
    TreeModel tree_;
    std::shared_ptr<ImageList> images_ = std::make_shared<ImageList>();
    DocumentState document_;
    MenuViews views_{tree_, images_, document_};
    win::Unique<HFONT, &DeleteObject> treeFont_;
    std::unique_ptr<win::ImageListMirror> imageListView_;
    std::unique_ptr<win::TreeViewMirror> treeView_;
};
