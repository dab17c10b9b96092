#include "editor/pictures_win32.h"

#include <commctrl.h>
#include <shellapi.h>
#include <wincodec.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <vector>

#include "editor/picture_resources.h"
#include "win/com_apartment.h"
#include "win/com_ptr.h"
#include "win/text.h"
#include "win/unique.h"
#include "win/dib.h"

namespace win {

namespace {

struct FixedPicture {
    std::string_view name;
    int resource;
};

constexpr std::array<FixedPicture, 8> kFixedPictures{{
    {"mainmenu", IDI_PICTURE_MAINMENU},
    {"new", IDI_PICTURE_NEW},
    {"open", IDI_PICTURE_OPEN},
    {"save", IDI_PICTURE_SAVE},
    {"newmenu", IDI_PICTURE_NEWMENU},
    {"editmenu", IDI_PICTURE_EDITMENU},
    {"removemenu", IDI_PICTURE_REMOVEMENU},
    {"tools", IDI_PICTURE_TOOLS},
}};

// A 32-bit top-down DIB section selected into a memory DC, filled with one opaque colour.
class Canvas {
public:
    Canvas(int width, int height, std::uint32_t fill) : width_(width), height_(height) {
        dc_.reset(CreateCompatibleDC(nullptr));
        bitmap_ = CreateTopDownDib(width, height, bits_, dc_.get());
        if (!dc_ || !bitmap_ || !bits_) {
            bits_ = nullptr;
            return;
        }
        old_ = SelectObject(dc_.get(), bitmap_.get());
        std::fill(bits_, bits_ + static_cast<std::size_t>(width) * height, fill);
    }
    ~Canvas() {
        if (old_) SelectObject(dc_.get(), old_);
    }
    Canvas(const Canvas&) = delete;
    Canvas& operator=(const Canvas&) = delete;

    [[nodiscard]] bool Ready() const { return bits_ != nullptr; }
    [[nodiscard]] HDC Dc() const { return dc_.get(); }
    [[nodiscard]] std::uint32_t At(std::size_t i) const { return bits_[i]; }

private:
    int width_, height_;
    Unique<HDC, &DeleteDC> dc_;
    Unique<HBITMAP, &DeleteObject> bitmap_;
    std::uint32_t* bits_ = nullptr;
    HGDIOBJ old_ = nullptr;
};

}  // namespace

// SHGFI_ICON gives a copy of the icon, made by the shell under its own care for its image list;
// drawing straight from the shared system image list on a worker while the shell adds to it on
// another would race with it.
std::optional<ShellSmallIcon> FindShellIcon(std::string_view path) {
    if (path.empty()) return std::nullopt;
    const ComApartment com;
    SHFILEINFOW info{};
    const auto list = SHGetFileInfoW(Widen(path).c_str(), 0, &info, sizeof info,
                                     SHGFI_SYSICONINDEX | SHGFI_ICON | SHGFI_SMALLICON);
    Unique<HICON, &DestroyIcon> icon(info.hIcon);  // ours whatever the answer
    if (!list || !icon) return std::nullopt;
    return ShellSmallIcon{std::move(icon), static_cast<std::uintptr_t>(list), info.iIcon};
}

// The icon is drawn twice, on black and on white: whatever the icon holds (an alpha channel or a
// mask), the difference gives each pixel's coverage, and the drawing on black is the
// premultiplied colour. So the icon keeps its transparency instead of being flattened onto one
// background.
bool DrawIconPixels(HICON icon, Pixels& box) {
    int width = GetSystemMetrics(SM_CXSMICON), height = GetSystemMetrics(SM_CYSMICON);
    if (width <= 0 || height <= 0 || width > 256 || height > 256) width = height = kPictureSize;
    Canvas black(width, height, 0xFF000000u);
    Canvas white(width, height, 0xFFFFFFFFu);
    if (!icon || !black.Ready() || !white.Ready()) return false;
    if (!DrawIconEx(black.Dc(), 0, 0, icon, width, height, 0, nullptr, DI_NORMAL) ||
        !DrawIconEx(white.Dc(), 0, 0, icon, width, height, 0, nullptr, DI_NORMAL))
        return false;
    GdiFlush();

    const std::size_t count = static_cast<std::size_t>(width) * height;
    std::vector<std::uint32_t> pixels(count);
    bool drawn = false;
    for (std::size_t i = 0; i < count; ++i) {
        const std::uint32_t b = black.At(i), w = white.At(i);
        int coverage = 0;
        for (int shift = 0; shift < 24; shift += 8) {
            const int spread = static_cast<int>((w >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF);
            coverage = std::max(coverage, 255 - std::clamp(spread, 0, 255));
        }
        std::uint32_t pixel = static_cast<std::uint32_t>(coverage) << 24;
        for (int shift = 0; shift < 24; shift += 8)
            pixel |= std::min<std::uint32_t>((b >> shift) & 0xFF, static_cast<std::uint32_t>(coverage)) << shift;
        pixels[i] = pixel;
        drawn = drawn || coverage != 0;
    }
    if (!drawn) return false;
    box = width == kPictureSize && height == kPictureSize ? Pixels(pixels.begin(), pixels.end())
                                                          : FitPicture(pixels.data(), width, height);
    return true;
}

bool DrawFileIcon(std::string_view path, Pixels& box) {
    const auto found = FindShellIcon(path);
    return found && DrawIconPixels(found->icon.get(), box);
}

// Read straight from the icon's image in the resources: our pictures are 32-bit with alpha, which
// drawing them through GDI could only lose.
Pixels LoadIconResourcePixels(HMODULE module, int resourceId) {
    HRSRC group = FindResourceW(module, MAKEINTRESOURCEW(resourceId), MAKEINTRESOURCEW(14) /* RT_GROUP_ICON */);
    HGLOBAL groupData = group ? LoadResource(module, group) : nullptr;
    auto* directory = groupData ? static_cast<BYTE*>(LockResource(groupData)) : nullptr;
    if (!directory) return {};
    const int iconId = LookupIconIdFromDirectoryEx(directory, TRUE, kPictureSize, kPictureSize, LR_DEFAULTCOLOR);
    HRSRC icon = iconId ? FindResourceW(module, MAKEINTRESOURCEW(iconId), MAKEINTRESOURCEW(3) /* RT_ICON */) : nullptr;
    HGLOBAL iconData = icon ? LoadResource(module, icon) : nullptr;
    const auto* bytes = iconData ? static_cast<const BYTE*>(LockResource(iconData)) : nullptr;
    const DWORD size = icon ? SizeofResource(module, icon) : 0;
    if (!bytes || size < sizeof(BITMAPINFOHEADER)) return {};

    BITMAPINFOHEADER header;
    std::memcpy(&header, bytes, sizeof header);
    const std::size_t needed = header.biSize + kPicturePixelCount * 4;
    if (header.biBitCount != 32 || header.biWidth != kPictureSize || header.biHeight != 2 * kPictureSize ||
        size < needed)
        return {};
    Pixels pixels(kPicturePixelCount);
    for (int row = 0; row < kPictureSize; ++row) {  // stored bottom row first
        const BYTE* source = bytes + header.biSize + static_cast<std::size_t>(kPictureSize - 1 - row) * kPictureSize * 4;
        for (int x = 0; x < kPictureSize; ++x) {
            std::uint32_t straight;
            std::memcpy(&straight, source + x * 4, 4);
            pixels[static_cast<std::size_t>(row) * kPictureSize + x] = Premultiply(straight);
        }
    }
    return pixels;
}

namespace {

// Which image of a file with several to take (see DecodePictureFile).
UINT ChooseFrame(IWICBitmapDecoder& decoder, UINT frames, int preferredSide) {
    const auto rank = [preferredSide](UINT w, UINT h) -> long long {
        if (preferredSide <= 0) return -static_cast<long long>(w) * h;
        const UINT side = std::min(w, h);
        if (side == static_cast<UINT>(preferredSide)) return 0;
        if (side > static_cast<UINT>(preferredSide)) return side;
        return 1'000'000LL - side;
    };
    UINT best = 0;
    bool found = false;
    long long bestRank = 0;
    for (UINT i = 0; i < frames; ++i) {
        ComPtr<IWICBitmapFrameDecode> frame;
        UINT w = 0, h = 0;
        if (FAILED(decoder.GetFrame(i, frame.Put())) || FAILED(frame->GetSize(&w, &h))) continue;
        const long long r = rank(w, h);
        if (!found || r < bestRank) {
            found = true;
            bestRank = r;
            best = i;
        }
    }
    return best;
}

}  // namespace

// A factory of its own for every picture: the workers call in on several threads, and each picture
// is decoded where it is asked for.
std::optional<PictureData> DecodePictureFile(std::string_view path, int maxSide, int preferredSide) {
    if (path.empty() || maxSide <= 0) return std::nullopt;
    const ComApartment com;
    ComPtr<IWICImagingFactory> factory;
    if (FAILED(CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER, IID_IWICImagingFactory,
                                reinterpret_cast<void**>(factory.Put()))))
        return std::nullopt;
    ComPtr<IWICBitmapDecoder> decoder;
    if (FAILED(factory->CreateDecoderFromFilename(Widen(path).c_str(), nullptr, GENERIC_READ,
                                                  WICDecodeMetadataCacheOnDemand, decoder.Put())))
        return std::nullopt;
    UINT frames = 0;
    if (FAILED(decoder->GetFrameCount(&frames)) || frames == 0) return std::nullopt;
    ComPtr<IWICBitmapFrameDecode> frame;
    if (FAILED(decoder->GetFrame(frames > 1 ? ChooseFrame(*decoder.Get(), frames, preferredSide) : 0, frame.Put())))
        return std::nullopt;
    ComPtr<IWICBitmapSource> converted;
    if (FAILED(WICConvertBitmapSource(GUID_WICPixelFormat32bppPBGRA, frame.Get(), converted.Put())))
        return std::nullopt;
    UINT width = 0, height = 0;
    if (FAILED(converted->GetSize(&width, &height)) || width == 0 || height == 0) return std::nullopt;

    IWICBitmapSource* source = converted.Get();
    ComPtr<IWICBitmapScaler> scaler;
    const UINT limit = static_cast<UINT>(maxSide);
    if (width > limit || height > limit) {
        const double scale = std::min(static_cast<double>(limit) / width, static_cast<double>(limit) / height);
        const UINT w = std::max(1u, static_cast<UINT>(width * scale)), h = std::max(1u, static_cast<UINT>(height * scale));
        if (FAILED(factory->CreateBitmapScaler(scaler.Put())) ||
            FAILED(scaler->Initialize(converted.Get(), w, h, WICBitmapInterpolationModeFant)))
            return std::nullopt;
        source = scaler.Get();
        width = w;
        height = h;
    }
    PictureData picture;
    picture.width = static_cast<int>(width);
    picture.height = static_cast<int>(height);
    picture.pixels.resize(static_cast<std::size_t>(width) * height);
    if (FAILED(source->CopyPixels(nullptr, width * 4, static_cast<UINT>(picture.pixels.size() * 4),
                                  reinterpret_cast<BYTE*>(picture.pixels.data()))))
        return std::nullopt;
    return picture;
}

// An icon file's 16 x 16 image when it has one. A photograph is first brought near the size it is
// shown at by WIC's scaler; the last step averages, so the little picture is not a sample of
// single pixels.
std::optional<Pixels> WindowsPictureMaker::LoadPictureFile(std::string_view path) {
    constexpr int kWorkingSide = 8 * kPictureSize;
    const auto picture = DecodePictureFile(path, kWorkingSide, kPictureSize);
    if (!picture) return std::nullopt;
    return FitPicture(picture->pixels.data(), picture->width, picture->height);
}

// Many targets share one system icon (every folder, every text file): each is drawn once.
std::optional<Pixels> WindowsPictureMaker::ShellIcon(std::string_view path) {
    const auto found = FindShellIcon(path);
    if (!found) return std::nullopt;
    const auto key = std::make_pair(found->list, found->index);
    {
        std::lock_guard lock(drawnMutex_);
        if (const auto known = drawnIcons_.find(key); known != drawnIcons_.end()) return known->second;
    }
    Pixels box;
    if (!DrawIconPixels(found->icon.get(), box)) return std::nullopt;
    std::lock_guard lock(drawnMutex_);
    drawnIcons_.emplace(key, box);
    return box;
}

Pixels WindowsPictureMaker::Generic(GenericIcon icon) {
    switch (icon) {
        case GenericIcon::Globe: return LoadIconResourcePixels(module_, IDI_PICTURE_GLOBE);
        case GenericIcon::Folder: return LoadIconResourcePixels(module_, IDI_PICTURE_FOLDER);
        case GenericIcon::Document: break;
    }
    return LoadIconResourcePixels(module_, IDI_PICTURE_DOCUMENT);
}

Pixels WindowsPictureMaker::Fixed(std::string_view name) {
    for (const FixedPicture& picture : kFixedPictures)
        if (picture.name == name) return LoadIconResourcePixels(module_, picture.resource);
    return {};
}

}  // namespace win
