#include "editor/document_views_adapter.h"

#include <utility>

MenuViewsDocument::MenuViewsDocument(MenuViews& views, CaptionSetter setCaption, BusyPointer showBusy)
    : views_(views), setCaption_(std::move(setCaption)), showBusy_(std::move(showBusy)) {}

void MenuViewsDocument::RebuildViews() {
    views_.BuildViews();
}

void MenuViewsDocument::CollapseTree() {
    views_.CollapseTree();
}

// One pass over the nodes in creation order; the first node is the root "M0", which is no entry.
std::vector<std::string> MenuViewsDocument::NodeKeysInOrder() const {
    const TreeModel& tree = views_.Tree();
    const std::vector<NodeId> nodes = tree.InCreationOrder();
    std::vector<std::string> keys;
    if (nodes.size() > 1) keys.reserve(nodes.size() - 1);
    for (std::size_t i = 1; i < nodes.size(); ++i) keys.push_back(tree.Node(nodes[i]).key);
    return keys;
}

void MenuViewsDocument::SetCaption(std::string_view caption) {
    if (setCaption_) setCaption_(caption);
}

void MenuViewsDocument::ShowBusyPointer(bool busy) {
    if (showBusy_) showBusy_(busy);
}
