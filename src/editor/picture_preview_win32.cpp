#include "editor/picture_preview_win32.h"

#include <wincodec.h>

#include <algorithm>

#include "editor/picture.h"
#include "win/com_ptr.h"
#include "win/dib.h"
#include "win/errors.h"
#include "win/text.h"

namespace win {

namespace {

// COM for this thread while a picture is decoded; a thread already in COM keeps its own set-up.
class ComForThisThread {
public:
    ComForThisThread() : initialized_(SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED))) {}
    ~ComForThisThread() {
        if (initialized_) CoUninitialize();
    }
    ComForThisThread(const ComForThisThread&) = delete;
    ComForThisThread& operator=(const ComForThisThread&) = delete;

private:
    bool initialized_;
};

// The frame with the most pixels: an icon file's largest image shows best stretched.
UINT LargestFrame(IWICBitmapDecoder& decoder, UINT frames) {
    UINT best = 0;
    unsigned long long bestArea = 0;
    for (UINT i = 0; i < frames; ++i) {
        ComPtr<IWICBitmapFrameDecode> frame;
        UINT w = 0, h = 0;
        if (FAILED(decoder.GetFrame(i, frame.Put())) || FAILED(frame->GetSize(&w, &h))) continue;
        const unsigned long long area = static_cast<unsigned long long>(w) * h;
        if (area > bestArea) {
            bestArea = area;
            best = i;
        }
    }
    return best;
}

}  // namespace

std::optional<PictureData> DecodePictureFile(std::string_view path, int maxSide) {
    if (path.empty() || maxSide <= 0) return std::nullopt;
    ComForThisThread com;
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
    if (FAILED(decoder->GetFrame(frames > 1 ? LargestFrame(*decoder.Get(), frames) : 0, frame.Put())))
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

void PicturePreview::Set(PictureData picture) {
    picture_ = std::move(picture);
    stretched_.clear();
    stretchedWidth_ = stretchedHeight_ = 0;
}

void PicturePreview::Clear() {
    Set({});
}

// A one-pixel frame in the colour of window borders, and the picture stretched inside it.
void PicturePreview::Draw(const DRAWITEMSTRUCT& item) {
    IgnoreFailure(FrameRect(item.hDC, &item.rcItem, GetSysColorBrush(COLOR_WINDOWFRAME)));
    RECT area = item.rcItem;
    IgnoreFailure(InflateRect(&area, -1, -1));
    const int width = area.right - area.left, height = area.bottom - area.top;
    const COLORREF background = GetSysColor(COLOR_BTNFACE);
    if (Empty() || width <= 0 || height <= 0) {
        IgnoreFailure(FillRect(item.hDC, &area, GetSysColorBrush(COLOR_BTNFACE)));
        return;
    }
    if (width != stretchedWidth_ || height != stretchedHeight_ || stretched_.empty()) {
        stretched_ = StretchPicture(picture_.pixels.data(), picture_.width, picture_.height, width, height);
        stretchedWidth_ = width;
        stretchedHeight_ = height;
    }
    // Premultiplied pixels over the background: what shows through is the background's share.
    std::uint32_t* bits = nullptr;
    const UniqueBitmap canvas = CreateTopDownDib(width, height, bits, item.hDC);
    if (!canvas || !bits) return;
    const std::uint32_t backdrop[3] = {GetBValue(background), GetGValue(background), GetRValue(background)};
    for (std::size_t i = 0; i < stretched_.size(); ++i) {
        const std::uint32_t p = stretched_[i];
        const std::uint32_t through = 255 - (p >> 24);
        std::uint32_t out = 0xFF000000u;
        for (int c = 0; c < 3; ++c) {
            const std::uint32_t value = std::min<std::uint32_t>(255, ((p >> (8 * c)) & 0xFF) + (backdrop[c] * through + 127) / 255);
            out |= value << (8 * c);
        }
        bits[i] = out;
    }
    GdiFlush();
    HDC memory = CreateCompatibleDC(item.hDC);
    if (!memory) return;
    HGDIOBJ old = SelectObject(memory, canvas.get());
    IgnoreFailure(BitBlt(item.hDC, area.left, area.top, width, height, memory, 0, 0, SRCCOPY));
    SelectObject(memory, old);
    DeleteDC(memory);
}

}  // namespace win
