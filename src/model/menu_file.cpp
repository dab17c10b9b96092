#include "model/menu_file.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <optional>
#include <unordered_map>

#include <pugixml.hpp>

namespace {

// --- writing -------------------------------------------------------------------------------

enum class Context { Attribute, Content };

bool IsXmlChar(char32_t c) {
    return c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c <= 0xD7FF) || (c >= 0xE000 && c <= 0xFFFD) ||
           (c >= 0x10000 && c <= 0x10FFFF);
}

class Escaper {
public:
    explicit Escaper(const CodePage& cp) : cp_(cp) {}

    void Append(std::string& out, std::string_view text, Context context) {
        for (std::size_t pos = 0; pos < text.size();) {
            const char32_t c = utf8::Next(text, pos);
            switch (c) {
                case '&': out += "&amp;"; continue;
                case '<': out += "&lt;"; continue;
                case '>': out += "&gt;"; continue;
                case '"':
                    out += context == Context::Attribute ? "&quot;" : "\"";
                    continue;
                // Written as references so that the reader's line-end and attribute white
                // space normalisation cannot change them.
                case '\t': out += "&#9;"; continue;
                case '\n': out += "&#10;"; continue;
                case '\r': out += "&#13;"; continue;
                default: break;
            }
            if (!IsXmlChar(c)) continue;  // XML cannot carry it at all, not even as a reference
            if (c < 0x80 || Representable(c)) {
                utf8::Append(out, c);
            } else {
                AppendReference(out, c);
            }
        }
    }

private:
    bool Representable(char32_t c) {
        auto [slot, inserted] = known_.try_emplace(c, false);
        if (inserted) {
            std::string one;
            utf8::Append(one, c);
            slot->second = cp_.Encode(one).has_value();
        }
        return slot->second;
    }

    static void AppendReference(std::string& out, char32_t c) {
        char digits[16];
        auto end = std::to_chars(digits, digits + sizeof digits, static_cast<uint32_t>(c), 16).ptr;
        out += "&#x";
        for (char* p = digits; p != end; ++p) out += static_cast<char>(*p >= 'a' ? *p - 'a' + 'A' : *p);
        out += ';';
    }

    const CodePage& cp_;
    std::unordered_map<char32_t, bool> known_;
};

void AppendNumber(std::string& out, int32_t value) {
    char digits[16];
    auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
    out.append(digits, end);
}

// --- reading -------------------------------------------------------------------------------

std::optional<int32_t> ToInt32(const char* text) {
    std::string_view view(text);
    while (!view.empty() && (view.front() == ' ' || view.front() == '\t')) view.remove_prefix(1);
    while (!view.empty() && (view.back() == ' ' || view.back() == '\t')) view.remove_suffix(1);
    if (!view.empty() && view.front() == '+') view.remove_prefix(1);
    int32_t value = 0;
    auto [end, error] = std::from_chars(view.data(), view.data() + view.size(), value);
    if (view.empty() || error != std::errc() || end != view.data() + view.size()) return std::nullopt;
    return value;
}

// All character data of the element and its descendants, in document order. The walk follows
// the first-child, next-sibling and parent links instead of recursing: a file may nest elements
// inside an entry arbitrarily deep, and one stack frame per level would overflow the stack (about
// 1 MB for the program's thread) long before memory runs out. pugixml itself builds the document
// and releases it without recursion, so the depth of a file costs only heap.
void AppendText(const pugi::xml_node& element, std::string& out) {
    pugi::xml_node node = element.first_child();
    while (node) {
        if (node.type() == pugi::node_pcdata || node.type() == pugi::node_cdata) {
            out += node.value();
        } else if (node.type() == pugi::node_element && node.first_child()) {
            node = node.first_child();
            continue;
        }
        // The next node in document order that is not below this one, without leaving `element`.
        while (!node.next_sibling()) {
            node = node.parent();
            if (node == element) return;
        }
        node = node.next_sibling();
    }
}

// The text of a value as the writer can write it again. The reader takes in what XML does not
// allow (a control character, a reference to one, a reference to half a surrogate pair gives bytes
// that are not UTF-8), and the writer has no way to write it back: kept, it would change the value
// at the next save, a key into another entry's key. Such characters are left out here, so that a
// menu reads the same before and after a save; `altered` tells the caller that the file said more.
std::string Carried(std::string_view text, bool& altered) {
    // Most values are plain printable ASCII, which XML carries as it is.
    const bool plain = std::all_of(text.begin(), text.end(), [](char c) {
        const auto byte = static_cast<unsigned char>(c);
        return (byte >= 0x20 && byte < 0x80) || byte == '\t' || byte == '\n' || byte == '\r';
    });
    if (plain) return std::string(text);
    std::string out;
    out.reserve(text.size());
    for (std::size_t pos = 0; pos < text.size();) {
        const std::size_t from = pos;
        const char32_t c = utf8::Next(text, pos);
        const bool sequence = c != utf8::kReplacement || text.substr(from, pos - from) == "\xEF\xBF\xBD";
        if (sequence && IsXmlChar(c)) {
            out.append(text.substr(from, pos - from));
        } else {
            altered = true;
        }
    }
    return out;
}

// An element's six attributes, found in one pass over its attributes; where a name repeats, the
// first one counts, as a lookup by name would find it.
struct EntryAttributes {
    pugi::xml_attribute id, key, parent, image, filePath, fileType;

    explicit EntryAttributes(const pugi::xml_node& element) {
        for (pugi::xml_attribute attribute = element.first_attribute(); attribute;
             attribute = attribute.next_attribute()) {
            const std::string_view name = attribute.name();
            pugi::xml_attribute* slot = name == "id"         ? &id
                                        : name == "key"      ? &key
                                        : name == "parent"   ? &parent
                                        : name == "image"    ? &image
                                        : name == "FilePath" ? &filePath
                                        : name == "FileType" ? &fileType
                                                             : nullptr;
            if (slot && !*slot) *slot = attribute;
        }
    }
};

// The entry an element describes, or nothing when the element lacks what an entry needs: a
// numeric id, a key that is not the root's, a numeric type when one is given.
MenuItemPtr ReadEntry(const pugi::xml_node& element, clsMenuItems& items, bool& altered) {
    const EntryAttributes attributes(element);
    const pugi::xml_attribute &id = attributes.id, &key = attributes.key, &type = attributes.fileType;
    if (!id || !key) return nullptr;
    const auto idValue = ToInt32(id.value());
    std::string keyValue = Carried(key.value(), altered);
    if (!idValue || keyValue.empty() || keyValue == "M0") return nullptr;
    std::optional<int32_t> typeValue = 0;
    if (type) typeValue = ToInt32(type.value());
    if (!typeValue) return nullptr;

    // The entry's id and key come from the file; when the collection can form no new id (it
    // holds the largest one), the entry is made directly instead of losing the rest of the file.
    MenuItemPtr entry = items.NewMenu();
    if (!entry) entry = std::make_shared<clsMenuItem>();
    entry->Menu_ID = *idValue;
    entry->Menu_Key = std::move(keyValue);
    entry->Parant_Menu = Carried(attributes.parent.value(), altered);
    entry->Image = Carried(attributes.image.value(), altered);
    entry->FilePath = Carried(attributes.filePath.value(), altered);
    entry->FileType = *typeValue;
    std::string caption;
    AppendText(element, caption);
    entry->Caption = Carried(caption, altered);
    return entry;
}

}  // namespace

std::string FormatMenuText(const std::vector<MenuItemPtr>& entries, const CodePage& cp) {
    if (entries.empty()) return "<menus/>";
    Escaper escape(cp);
    std::string out = "<menus>";
    for (const auto& entry : entries) {
        if (!entry) continue;
        out += "<Menu id=\"";
        AppendNumber(out, entry->Menu_ID);
        out += "\" key=\"";
        escape.Append(out, entry->Menu_Key, Context::Attribute);
        out += "\" parent=\"";
        escape.Append(out, entry->Parant_Menu, Context::Attribute);
        out += "\" image=\"";
        escape.Append(out, entry->Image, Context::Attribute);
        out += "\" FilePath=\"";
        escape.Append(out, entry->FilePath, Context::Attribute);
        out += "\" FileType=\"";
        AppendNumber(out, entry->FileType);
        if (entry->Caption.empty()) {
            out += "\"/>";
        } else {
            out += "\">";
            escape.Append(out, entry->Caption, Context::Content);
            out += "</Menu>";
        }
    }
    out += "</menus>";
    return out;
}

MenuTextReport ParseMenuText(std::string_view text, clsMenuItems& items) {
    std::string copy(text);
    return ParseMenuTextInPlace(copy, items);
}

MenuTextReport ParseMenuTextInPlace(std::string& text, clsMenuItems& items) {
    MenuTextReport report;
    pugi::xml_document document;
    // A caption of only white space is the element's single child and is kept; white space
    // between elements makes no nodes.
    const unsigned options = pugi::parse_default | pugi::parse_ws_pcdata_single;
    const auto parsed = document.load_buffer_inplace(text.data(), text.size(), options, pugi::encoding_utf8);
    if (!parsed) return report;  // pugixml keeps a partial tree after an error: use none of it
    report.wellFormed = true;

    pugi::xml_node root = document.find_child([](const pugi::xml_node& n) { return n.type() == pugi::node_element; });
    if (!root) return report;
    for (auto child : root.children()) {
        if (child.type() != pugi::node_element) continue;
        bool altered = false;
        auto entry = ReadEntry(child, items, altered);
        if (entry && items.AddMenu(entry)) {
            ++report.added;
            if (altered) ++report.altered;
        } else {
            ++report.skipped;
        }
    }
    return report;
}

MenuTextReport ParseMenuText(std::string_view text) {
    return ParseMenuText(text, *gMenuItems);
}
