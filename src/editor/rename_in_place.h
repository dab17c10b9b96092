#pragma once
// Renaming an entry in place in the tree (the tree's after-label-edit).

#include <string>

#include "editor/menu_views.h"
#include "editor/tree_model.h"

// Decides the text the user typed into a node's label: empty text, or the node's own text,
// turns the label back (false). Otherwise the node's entry takes the text as its caption where
// it stands, the document is changed and the launcher menu is rebuilt; answers true, and the
// node keeps the text.
bool RenameInPlace(MenuViews& views, NodeId node, const std::string& text);
