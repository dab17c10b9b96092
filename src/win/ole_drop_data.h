#pragma once
// A drag's data as the drop rules read it, over the system's data object: text (UTF-16 where
// the source offers it, else in the system code page), the file list with its names in UTF-16,
// and the link formats registered by name. Every block is read within the size the system gives
// for it, whatever its content says.

#include <windows.h>
#include <ole2.h>

#include <optional>
#include <string>
#include <vector>

#include "editor/drop_rules.h"

namespace win {

// The number of a clipboard format registered by name (the same for every program in the session).
[[nodiscard]] CLIPFORMAT RegisterDropFormat(const wchar_t* name);

// The names of the registered formats that are looked at.
inline constexpr wchar_t kUrlFormat[] = L"UniformResourceLocator";
inline constexpr wchar_t kUrlFormatWide[] = L"UniformResourceLocatorW";
inline constexpr wchar_t kDescriptorFormat[] = L"FileGroupDescriptor";
inline constexpr wchar_t kDescriptorFormatWide[] = L"FileGroupDescriptorW";

// The paths of a file-drop block (a DROPFILES header and a list of names, each ending with a
// zero, the list with one more), read only within its `size` bytes; nothing for a block whose list
// does not end there. Names in the system code page come out as UTF-8 like wide ones.
[[nodiscard]] std::optional<std::vector<std::string>> ReadFileDrop(HGLOBAL block, SIZE_T size);

class OleDropData final : public DropData {
public:
    explicit OleDropData(IDataObject& data) : data_(data) {}

    [[nodiscard]] bool Has(DropFormat format) override;
    [[nodiscard]] std::optional<std::string> Text() override;
    [[nodiscard]] std::optional<std::vector<std::string>> Files() override;
    [[nodiscard]] std::optional<FileGroupDescriptorBytes> Descriptor() override;

private:
    [[nodiscard]] bool Offers(CLIPFORMAT format);
    // The whole block of a format given in global memory; nothing when it cannot be had.
    [[nodiscard]] std::optional<std::string> ReadBlock(CLIPFORMAT format);

    IDataObject& data_;
};

}  // namespace win
