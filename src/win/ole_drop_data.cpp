/*
 * Reads a drag's data object into UTF-8 text, UTF-8 file paths and raw descriptor bytes. Each read
 * takes a format in global memory through Medium, which releases the system's medium once, and
 * Locked, which keeps the block locked while its bytes are copied out. ReadFileDrop and
 * NamesWithin parse a file list in one pass and refuse a list that runs past the block's end.
 */
#include "win/ole_drop_data.h"

#include <shlobj.h>

#include <cstring>

#include "win/text.h"

namespace win {

CLIPFORMAT RegisterDropFormat(const wchar_t* name) {
    return static_cast<CLIPFORMAT>(RegisterClipboardFormatW(name));
}

namespace {

// Content aspect, every index (-1), global memory only; a data object may still answer with
// something else, which Take checks.
FORMATETC GlobalFormat(CLIPFORMAT format) {
    return FORMATETC{format, nullptr, DVASPECT_CONTENT, -1, TYMED_HGLOBAL};
}

// A medium that the system hands over is released once, whatever happens meanwhile.
class Medium {
public:
    Medium() = default;
    ~Medium() {
        if (taken_) ReleaseStgMedium(&medium_);
    }
    Medium(const Medium&) = delete;
    Medium& operator=(const Medium&) = delete;

    bool Take(IDataObject& data, CLIPFORMAT format) {
        FORMATETC wanted = GlobalFormat(format);
        // taken_ follows success alone, so the destructor releases only a medium GetData filled,
        // even one that Take then rejects.
        taken_ = SUCCEEDED(data.GetData(&wanted, &medium_));
        return taken_ && medium_.tymed == TYMED_HGLOBAL && medium_.hGlobal;
    }
    [[nodiscard]] HGLOBAL Global() const { return medium_.hGlobal; }

private:
    STGMEDIUM medium_{};
    bool taken_ = false;
};

// Locks a block of global memory for a scope.
class Locked {
public:
    // bytes_ stays null when the lock fails; nothing is then unlocked, and Bytes reports the
    // failure.
    explicit Locked(HGLOBAL block) : block_(block), bytes_(static_cast<const char*>(GlobalLock(block))) {}
    ~Locked() {
        if (bytes_) GlobalUnlock(block_);
    }
    Locked(const Locked&) = delete;
    Locked& operator=(const Locked&) = delete;
    [[nodiscard]] const char* Bytes() const { return bytes_; }

private:
    HGLOBAL block_;
    const char* bytes_;
};

// Text up to its first zero, or to the end of the block when it has none.
std::wstring WideUpToZero(const std::string& bytes) {
    // Whole UTF-16 units only: a 7-byte block gives 3 units, and its last byte is dropped.
    std::wstring text(bytes.size() / sizeof(wchar_t), L'\0');
    if (!text.empty()) std::memcpy(text.data(), bytes.data(), text.size() * sizeof(wchar_t));
    if (const auto zero = text.find(L'\0'); zero != std::wstring::npos) text.resize(zero);
    return text;
}

std::wstring FromCodePage(std::string bytes) {
    // Text ends at its first zero; what follows, such as slack in the block's allocation, is
    // dropped.
    if (const auto zero = bytes.find('\0'); zero != std::string::npos) bytes.resize(zero);
    if (bytes.empty()) return {};
    const int length = MultiByteToWideChar(CP_ACP, 0, bytes.data(), static_cast<int>(bytes.size()), nullptr, 0);
    // The first call measures and the second fills; a failed measure gives empty text, not
    // nothing.
    if (length <= 0) return {};
    std::wstring text(static_cast<std::size_t>(length), L'\0');
    MultiByteToWideChar(CP_ACP, 0, bytes.data(), static_cast<int>(bytes.size()), text.data(), length);
    return text;
}

// The names of a list in which each name ends with a zero and the list with one more, read within
// `bytes`; nothing when the list does not end there. Read in one pass: asking the shell for each
// name in turn walks the list from its start every time, which takes minutes for 20,000 files.
template <class Unit>
std::optional<std::vector<std::basic_string<Unit>>> NamesWithin(const char* list, SIZE_T bytes) {
    const SIZE_T units = bytes / sizeof(Unit);
    std::vector<std::basic_string<Unit>> names;
    std::basic_string<Unit> name;
    for (SIZE_T i = 0; i < units; ++i) {
        Unit unit;
        std::memcpy(&unit, list + i * sizeof(Unit), sizeof(Unit));
        if (unit != 0) {
            name.push_back(unit);
            continue;
        }
        // A zero with no name before it closes the list: a\0b\0\0 gives a and b, and a list that
        // starts with a zero gives no names.
        if (name.empty()) return names;
        names.push_back(std::move(name));
        name.clear();
    }
    // Running out of units before the closing zero, even in the middle of a name, rejects the
    // whole list.
    return std::nullopt;
}

}  // namespace

std::optional<std::vector<std::string>> ReadFileDrop(HGLOBAL block, SIZE_T size) {
    Locked locked(block);
    // A block smaller than the header, or one that cannot be locked, yields nothing.
    if (!locked.Bytes() || size < sizeof(DROPFILES)) return std::nullopt;
    DROPFILES header;
    std::memcpy(&header, locked.Bytes(), sizeof header);
    // pFiles must point past the header and inside the block, so room is at least one byte.
    if (header.pFiles < sizeof(DROPFILES) || header.pFiles >= size) return std::nullopt;
    const char* list = locked.Bytes() + header.pFiles;
    const SIZE_T room = size - header.pFiles;
    std::vector<std::string> paths;
    if (header.fWide) {
        auto names = NamesWithin<wchar_t>(list, room);
        if (!names) return std::nullopt;
        paths.reserve(names->size());
        for (const std::wstring& name : *names) paths.push_back(Narrow(name));
    } else {
        // Names in the system code page, as the shell reads them.
        auto names = NamesWithin<char>(list, room);
        if (!names) return std::nullopt;
        paths.reserve(names->size());
        for (std::string& name : *names) paths.push_back(Narrow(FromCodePage(std::move(name))));
    }
    return paths;
}

bool OleDropData::Offers(CLIPFORMAT format) {
    FORMATETC wanted = GlobalFormat(format);
    // Zero is what a failed registration returns, so it is never offered; only S_OK counts as yes,
    // and S_FALSE does not.
    return format != 0 && data_.QueryGetData(&wanted) == S_OK;
}

std::optional<std::string> OleDropData::ReadBlock(CLIPFORMAT format) {
    if (format == 0) return std::nullopt;
    Medium medium;
    if (!medium.Take(data_, format)) return std::nullopt;
    // GlobalSize is the allocation, which may exceed what the source wrote; Text cuts at the first
    // zero, while descriptor bytes are passed on whole.
    const SIZE_T size = GlobalSize(medium.Global());
    Locked locked(medium.Global());
    if (!locked.Bytes()) return std::nullopt;
    // Copied while locked; Locked is destroyed before Medium, so the block is unlocked before it
    // is released.
    return std::string(locked.Bytes(), size);
}

bool OleDropData::Has(DropFormat format) {
    switch (format) {
        case DropFormat::Text:
            return Offers(CF_UNICODETEXT) || Offers(CF_TEXT);
        case DropFormat::FileList:
            return Offers(CF_HDROP);
        case DropFormat::Url:
            return Offers(RegisterDropFormat(kUrlFormat)) || Offers(RegisterDropFormat(kUrlFormatWide));
        case DropFormat::FileGroupDescriptor:
            return Offers(RegisterDropFormat(kDescriptorFormatWide)) || Offers(RegisterDropFormat(kDescriptorFormat));
    }
    return false;
}

std::optional<std::string> OleDropData::Text() {
    // Wide text wins when offered; a wide block that cannot be read falls back to CF_TEXT.
    if (const std::optional<std::string> wide = ReadBlock(CF_UNICODETEXT)) return Narrow(WideUpToZero(*wide));
    if (std::optional<std::string> narrow = ReadBlock(CF_TEXT)) return Narrow(FromCodePage(std::move(*narrow)));
    return std::nullopt;
}

std::optional<std::vector<std::string>> OleDropData::Files() {
    Medium medium;
    if (!medium.Take(data_, CF_HDROP)) return std::nullopt;
    // The medium stays held until ReadFileDrop has copied the paths out, and the allocation's size
    // bounds the parse.
    return ReadFileDrop(medium.Global(), GlobalSize(medium.Global()));
}

std::optional<FileGroupDescriptorBytes> OleDropData::Descriptor() {
    if (std::optional<std::string> wide = ReadBlock(RegisterDropFormat(kDescriptorFormatWide)))
        return FileGroupDescriptorBytes{std::move(*wide), true};
    if (std::optional<std::string> narrow = ReadBlock(RegisterDropFormat(kDescriptorFormat)))
        return FileGroupDescriptorBytes{std::move(*narrow), false};
    return std::nullopt;
}

}  // namespace win
