/*
 * Keeps a document's menu entries in three structures that must stay in step: a list of key, entry
 * and stored id in storage order, a hash map from views of those keys into the list, and an
 * ordered count of stored ids. Store and Erase are the only places that change all three, and the
 * public methods go through them. NewMenu reads the highest counted id to form the next one. Each
 * public method catches what it throws and reports through Fail, which writes label and
 * description into error_.
 */
#include "model/menu_items.h"

#include <exception>
#include <limits>
#include <new>

// Created at start-up, so the program's collection exists before CreateMenuItems runs; whoever
// still holds the old pointer keeps the old collection.
std::shared_ptr<clsMenuItems> gMenuItems = std::make_shared<clsMenuItems>();

void CreateMenuItems() {
    gMenuItems = std::make_shared<clsMenuItems>();
}

namespace {

constexpr std::string_view kAlreadyExists = "S3700: Menu already exists.";

std::string_view Describe(const std::exception& e) {
    return e.what();
}

}  // namespace

// The label and description are joined with CRLF, for example "AddMenu:\r\nNo entry was given."
void clsMenuItems::Fail(std::string_view label, std::string_view description) {
    try {
        error_.assign(label);
        error_.append("\r\n");
        error_.append(description);
    } catch (...) {
        // Out of memory while recording: keep whatever Error held before. Recording is all
        // Error is for, so there is nothing else to do.
    }
}

// The map's key views the list node's own string, which stays put because list nodes never move.
// If the map or the id count throws, the map entry and the node are undone before rethrowing, so a
// failed store adds nothing.
void clsMenuItems::Store(const std::string& key, const MenuItemPtr& item) {
    const int32_t id = item ? item->Menu_ID : 0;
    order_.push_back(Stored{key, item, id});
    auto last = std::prev(order_.end());
    try {
        byKey_.emplace(std::string_view(last->key), last);
        ++ids_[id];
    } catch (...) {
        byKey_.erase(std::string_view(last->key));
        order_.pop_back();
        throw;
    }
}

// The map entry goes before the list node because its key views the node's string. An id whose
// count reaches zero leaves ids_, so NewMenu stops seeing it.
void clsMenuItems::Erase(Order::iterator where) {
    auto count = ids_.find(where->id);
    if (count != ids_.end() && --count->second == 0) ids_.erase(count);
    byKey_.erase(std::string_view(where->key));
    order_.erase(where);
}

// The next id is the larger of 1 and the highest stored id plus 1. The highest id comes from
// the ordered id counts, so the reader can call this once per element without a scan.
MenuItemPtr clsMenuItems::NewMenu() {
    try {
        int32_t candidate = 1;
        if (!ids_.empty()) {
            const int32_t highest = ids_.rbegin()->first;
            if (highest == std::numeric_limits<int32_t>::max()) {
                Fail("S370005_100 Error:", "Overflow: no id above 2147483647 can be formed.");
                return nullptr;
            }
            // Stored ids 3 and 7 give 8. Only ids of zero or below, or none at all, give 1.
            if (highest >= candidate) candidate = highest + 1;
        }
        // The new entry is not stored, so two calls without an AddMenu between them answer the
        // same id.
        auto item = std::make_shared<clsMenuItem>();
        item->Menu_ID = candidate;
        return item;
    } catch (const std::exception& e) {
        Fail("S370005_100 Error:", Describe(e));
        return nullptr;
    }
}

bool clsMenuItems::AddMenu(const MenuItemPtr& item) {
    try {
        if (!item) {
            Fail("AddMenu:", "No entry was given.");
            return false;
        }
        // A duplicate key keeps the stored entry and sets Error to the fixed message alone, with
        // no label.
        const std::string key = item->Menu_Key;
        if (byKey_.contains(key)) {
            error_.assign(kAlreadyExists);
            return false;
        }
        Store(key, item);
        return true;
    } catch (const std::exception& e) {
        Fail("AddMenu:", Describe(e));
        return false;
    }
}

bool clsMenuItems::MenuExists(std::string_view key) {
    try {
        return byKey_.contains(key);
    } catch (const std::exception& e) {
        Fail("MenuExists:", Describe(e));
        return false;
    }
}

MenuItemPtr clsMenuItems::MenuItem(std::string_view key) {
    try {
        auto found = byKey_.find(key);
        // Returns the stored shared entry itself. Changes made through it change the collection's
        // entry, but not the id counted when it was stored.
        return found == byKey_.end() ? nullptr : found->second->item;
    } catch (const std::exception& e) {
        Fail("S370002_100 Error:", Describe(e));
        return nullptr;
    }
}

bool clsMenuItems::UpdateMenu(const MenuItemPtr& item) {
    try {
        if (!item) {
            Fail("S370003_100 Error:", "No entry was given.");
            return false;
        }
        const std::string key = item->Menu_Key;
        // The old entry is removed and the new one is stored at the end, so an update moves its
        // key to the last place in Ids. A key not yet present is simply added.
        if (auto found = byKey_.find(key); found != byKey_.end()) Erase(found->second);
        Store(key, item);
        return true;
    } catch (const std::exception& e) {
        Fail("S370003_100 Error:", Describe(e));
        return false;
    }
}

bool clsMenuItems::RemoveMenu(std::string_view key) {
    try {
        // A key that is not present is no failure: the answer is still true.
        if (auto found = byKey_.find(key); found != byKey_.end()) Erase(found->second);
        return true;
    } catch (const std::exception& e) {
        Fail("S370004_100 Error:", Describe(e));
        return false;
    }
}

std::vector<std::string> clsMenuItems::Ids() const {
    std::vector<std::string> keys;
    keys.reserve(order_.size());
    // The keys, in the order they were stored.
    for (const auto& stored : order_) keys.push_back(stored.key);
    return keys;
}
