#include "editor/rename_in_place.h"

#include "model/menu_items.h"

bool RenameInPlace(MenuViews& views, NodeId node, const std::string& text) {
    TreeModel& tree = views.Tree();
    if (!tree.Exists(node) || text.empty() || text == tree.Node(node).text) return false;
    // A node without an entry (the root) keeps its new label; the document counts as changed all
    // the same, as the rename of an entry does.
    if (gMenuItems) {
        if (const MenuItemPtr entry = gMenuItems->MenuItem(tree.Node(node).key)) entry->Caption = text;
    }
    views.Document().IsDirty = true;
    views.RefreshMenu(true);
    return true;
}
