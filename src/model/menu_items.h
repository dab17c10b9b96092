#pragma once
// The menu entries of the open document and their keyed, ordered collection.

#include <cstdint>
#include <list>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

// One entry of the user's menu. A plain shared record: whoever holds it and changes a field
// changes the entry that the collection stores.
class clsMenuItem {
public:
    int32_t Menu_ID = 0;
    std::string Menu_Key;
    std::string Parant_Menu;
    std::string Caption;
    std::string OldCaption;
    std::string FilePath;
    std::string Image;
    int32_t FileType = 0;
};

using MenuItemPtr = std::shared_ptr<clsMenuItem>;

// The entries of one menu document, stored under their keys in the order in which they were
// stored. No operation lets a failure escape: it answers false or no entry and records why in
// Error().
class clsMenuItems {
public:
    clsMenuItems() = default;
    clsMenuItems(const clsMenuItems&) = delete;
    clsMenuItems& operator=(const clsMenuItems&) = delete;

    [[nodiscard]] MenuItemPtr NewMenu();
    bool AddMenu(const MenuItemPtr& item);
    [[nodiscard]] bool MenuExists(std::string_view key);
    [[nodiscard]] MenuItemPtr MenuItem(std::string_view key);
    bool UpdateMenu(const MenuItemPtr& item);
    bool RemoveMenu(std::string_view key);
    [[nodiscard]] std::vector<std::string> Ids() const;
    [[nodiscard]] const std::string& Error() const { return error_; }

    [[nodiscard]] std::size_t Count() const { return order_.size(); }

private:
    struct Stored {
        std::string key;
        MenuItemPtr item;
        int32_t id;  // the id the entry had when it was stored: what NewMenu counts
    };
    using Order = std::list<Stored>;

    void Store(const std::string& key, const MenuItemPtr& item);
    void Erase(Order::iterator where);
    void Fail(std::string_view label, std::string_view description);

    Order order_;
    std::unordered_map<std::string_view, Order::iterator> byKey_;  // views into order_'s keys
    std::map<int32_t, int> ids_;  // stored ids and how many entries carry each
    std::string error_;
};

// The one collection of the running program.
extern std::shared_ptr<clsMenuItems> gMenuItems;

// Replaces gMenuItems with a new, empty collection.
void CreateMenuItems();
