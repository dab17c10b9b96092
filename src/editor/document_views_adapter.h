#pragma once
// The document's view of the editor: the real tree, image list and launcher menu, plus the two
// things only the main window can do (its caption and the mouse pointer), which it hands in.

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "editor/menu_views.h"
#include "model/menu_document.h"

class MenuViewsDocument final : public DocumentViews {
public:
    using CaptionSetter = std::function<void(std::string_view caption)>;
    using BusyPointer = std::function<void(bool busy)>;

    MenuViewsDocument(MenuViews& views, CaptionSetter setCaption, BusyPointer showBusy);

    void RebuildViews() override;
    void CollapseTree() override;
    [[nodiscard]] std::vector<std::string> NodeKeysInOrder() const override;
    void SetCaption(std::string_view caption) override;
    void ShowBusyPointer(bool busy) override;

private:
    MenuViews& views_;
    CaptionSetter setCaption_;
    BusyPointer showBusy_;
};
