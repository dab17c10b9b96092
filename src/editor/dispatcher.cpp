#include "editor/dispatcher.h"

#include <algorithm>
#include <cctype>

#include "model/menu_document.h"
#include "model/menu_items.h"

namespace {

std::string Folded(std::string key, int (*fold)(int)) {
    std::transform(key.begin(), key.end(), key.begin(),
                   [fold](unsigned char c) { return static_cast<char>(fold(c)); });
    return key;
}

}  // namespace

void MenuDocumentCommands::NewMenuDocument() { document_.NewMenuDocument(); }
void MenuDocumentCommands::OpenMenuFile(const std::string& path) { document_.OpenMenuFile(path); }
void MenuDocumentCommands::SaveMenuFile(const std::string& path, bool saveAs) { document_.SaveMenuFile(path, saveAs); }
std::string MenuDocumentCommands::ProgramTitle() const { return document_.ProgramTitle(); }

Dispatcher::Dispatcher(MenuViews& views, DispatchWindow& window, DispatchDocument& document, SettingsStore& settings,
                       Prompts& prompts, Shell& shell, DialogLauncher& dialogs)
    : views_(views),
      window_(window),
      document_(document),
      settings_(settings),
      prompts_(prompts),
      shell_(shell),
      dialogs_(dialogs) {}

void Dispatcher::RunKey(std::string_view key) {
    const PopupMenu* menu = views_.LauncherMenu();
    if (!menu) return;
    mPopUp_Click(menu->IndexForKey(key));
}

void Dispatcher::mPopUp_Click(int index) {
    const PopupMenu* menu = views_.LauncherMenu();
    if (!menu) return;
    // Copied out: a command may rebuild the launcher menu and release this one.
    const std::string stored = menu->KeyForIndex(index);
    // An entry's item opens its target whatever its key: a hand-edited file may key an entry
    // "exit" or "new", and choosing that entry must not end the program or drop the menu.
    if (menu->IsEntryItem(index)) {
        OpenEntryTarget(stored);
        return;
    }
    const std::string key = Folded(stored, &std::tolower);
    if (key == "closemenu") {
        // Choosing it has closed the menu already.
    } else if (key == "additem") {
        AddItem();
    } else if (key == "edititem") {
        EditItem();
    } else if (key == "removeitem") {
        RemoveSelectedEntry();
    } else if (key == "new") {
        document_.NewMenuDocument();
    } else if (key == "open") {
        document_.OpenMenuFile("");
    } else if (key == "save") {
        document_.SaveMenuFile(views_.Document().CurrentFile, false);
    } else if (key == "saveas") {
        document_.SaveMenuFile("", true);
    } else if (key == "settings") {
        Settings();
    } else if (key == "show") {
        Show();
    } else if (key == "exit") {
        Exit();
    } else {
        OpenEntryTarget(Folded(stored, &std::toupper));
    }
}

void Dispatcher::OpenBracket() {
    if (!window_.KeepOnTop()) return;
    PlacementWindow& placement = window_.PlacementOfWindow();
    SetWindowNotOnTop(placement, settings_, placement.Current());
}

void Dispatcher::CloseBracket() {
    if (!window_.KeepOnTop()) return;
    PlacementWindow& placement = window_.PlacementOfWindow();
    SetWindowOnTop(placement, settings_, placement.Current());
}

void Dispatcher::AddItem() {
    const TreeModel& tree = views_.Tree();
    const NodeId selected = tree.Selected();
    if (!tree.Exists(selected)) return;
    const std::string parentKey = tree.Node(selected).key;
    std::unique_ptr<ItemDialog> dialog = dialogs_.NewItemDialog();
    if (!dialog) return;
    dialog->SetParentKey(parentKey);
    OpenBracket();
    window_.ShowOwn();
    dialog->ShowModal();
    dialog->Hide();
    window_.SetDialogOpen(false);
    CloseBracket();
}

void Dispatcher::EditItem() {
    const TreeModel& tree = views_.Tree();
    const NodeId selected = tree.Selected();
    if (!tree.Exists(selected) || tree.Node(selected).key == kRootKey) return;
    const std::string key = tree.Node(selected).key;
    std::unique_ptr<ItemDialog> dialog = dialogs_.NewItemDialog();
    if (!dialog || !dialog->LoadItem(key)) return;
    OpenBracket();
    dialog->ShowModal();
    window_.SetDialogOpen(false);
    CloseBracket();
}

void Dispatcher::Settings() {
    std::unique_ptr<SettingsDialog> dialog = dialogs_.NewSettingsDialog();
    if (!dialog) return;
    OpenBracket();
    dialog->ShowModal();
    CloseBracket();
}

void Dispatcher::Show() {
    // An open item dialog is modal over the window: a show from the tray or a hand-off would
    // bring the window up in front of it.
    if (window_.DialogOpen()) return;
    window_.ShowWindowAsIs();
    window_.ShowWindowNormal();
    window_.ShowOwn();
    window_.RestoreWindow();
}

void Dispatcher::Exit() {
    window_.SetHandedOff(false);
    window_.UnloadWindow();
}

void Dispatcher::RemoveSelectedEntry() {
    TreeModel& tree = views_.Tree();
    const NodeId selected = tree.Selected();
    if (!tree.Exists(selected) || tree.Node(selected).key == kRootKey) return;
    const std::string key = tree.Node(selected).key;
    const std::string text = tree.Node(selected).text;
    const std::string question = std::string(kRemoveQuestionStart) + text + std::string(kRemoveQuestionEnd);
    if (!prompts_.AskYesNo(question, document_.ProgramTitle())) return;
    // The question let messages through (a hand-off may have reloaded the menu): the node is
    // found again by its key.
    const NodeId node = key.empty() ? (tree.Exists(selected) && tree.Node(selected).key.empty() ? selected : kNoNode)
                                    : tree.Find(key);
    if (node == kNoNode) return;
    RemoveBranchAt(node);
    tree.Remove(node);
    views_.RefreshMenu(true);
    views_.Document().IsDirty = true;
}

void Dispatcher::RemoveEntryBranch(std::string_view key) {
    const NodeId top = views_.Tree().Find(key);
    if (top == kNoNode) return;
    RemoveBranchAt(top);
}

// Depth first, children in tree order before their parent, walking the nodes' links instead of
// recursing: a menu file may nest entries deeper than the stack allows calls. The tree itself is
// left as it is until the walk is over, so the links stay valid.
void Dispatcher::RemoveBranchAt(NodeId top) {
    const TreeModel& tree = views_.Tree();
    const auto deepestFirst = [&tree](NodeId node) {
        while (tree.Node(node).firstChild != kNoNode) node = tree.Node(node).firstChild;
        return node;
    };
    NodeId node = deepestFirst(top);
    while (true) {
        const TreeNode& current = tree.Node(node);
        // Through the views, never by the raw key: an entry keyed "open" must not take the fixed
        // "open" picture with it.
        views_.RemoveEntryImage(current.key);
        if (gMenuItems) gMenuItems->RemoveMenu(current.key);
        if (node == top) break;
        node = current.next != kNoNode ? deepestFirst(current.next) : current.parent;
    }
}

void Dispatcher::OpenEntryTarget(std::string_view key) {
    if (!gMenuItems) return;
    const MenuItemPtr entry = gMenuItems->MenuItem(key);
    if (!entry) return;
    shell_.Open(entry->FilePath, "open", kShowNormal);
}

void Dispatcher::ShellOpen(std::string_view address) {
    shell_.Open(address, "", kShowRestore);
}
