#include "editor/image_list_win32.h"

#include <algorithm>

#include "win/errors.h"

namespace win {

namespace {

constexpr wchar_t kWorkerClass[] = L"TovrinKitsPictureWorker";
constexpr UINT kMakePictures = WM_APP + 1;
constexpr auto kSlice = std::chrono::milliseconds(15);

// An icon made from premultiplied pixels: icons carry straight alpha, and every image list and
// every system draws them right.
Unique<HICON, &DestroyIcon> IconFromPixels(const Pixels& pixels) {
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = kPictureSize;
    info.bmiHeader.biHeight = -kPictureSize;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    Unique<HBITMAP, &DeleteObject> colour(CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0));
    if (!colour || !bits) return {};
    auto* out = static_cast<std::uint32_t*>(bits);
    for (std::size_t i = 0; i < kPicturePixelCount; ++i) out[i] = i < pixels.size() ? Unpremultiply(pixels[i]) : 0;
    Unique<HBITMAP, &DeleteObject> mask(CreateBitmap(kPictureSize, kPictureSize, 1, 1, nullptr));
    if (!mask) return {};
    // The mask is left clear: the alpha channel decides. CreateBitmap with no bits gives zeros.
    ICONINFO icon{};
    icon.fIcon = TRUE;
    icon.hbmColor = colour.get();
    icon.hbmMask = mask.get();
    return Unique<HICON, &DestroyIcon>(CreateIconIndirect(&icon));
}

}  // namespace

ImageListMirror::ImageListMirror(ImageList& model, PictureMaker& maker)
    : model_(model), maker_(maker), list_(ImageList_Create(kPictureSize, kPictureSize, ILC_COLOR32, 64, 64)) {
    HINSTANCE module = GetModuleHandleW(nullptr);
    WNDCLASSEXW windowClass{};
    windowClass.cbSize = sizeof windowClass;
    windowClass.lpfnWndProc = &ImageListMirror::WorkerProcedure;
    windowClass.hInstance = module;
    windowClass.lpszClassName = kWorkerClass;
    IgnoreFailure(RegisterClassExW(&windowClass));  // already registered by an earlier mirror is fine
    worker_.reset(CreateWindowExW(0, kWorkerClass, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, module, this));
    model_.AddObserver(this);
    for (ImageId id : model_.InOrder()) OnAdded(id);
}

ImageListMirror::~ImageListMirror() {
    model_.RemoveObserver(this);
    if (worker_) SetWindowLongPtrW(worker_.get(), GWLP_USERDATA, 0);
}

LRESULT CALLBACK ImageListMirror::WorkerProcedure(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) noexcept {
    if (message == WM_NCCREATE) {
        SetWindowLongPtrW(hwnd, GWLP_USERDATA,
                          reinterpret_cast<LONG_PTR>(reinterpret_cast<CREATESTRUCTW*>(lParam)->lpCreateParams));
    }
    if (message == kMakePictures) {
        auto* self = reinterpret_cast<ImageListMirror*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
        if (!self) return 0;
        self->scheduled_ = false;
        try {
            if (self->MakeQueued(kSlice)) self->Schedule();
        } catch (...) {
            // A picture that cannot be made stays a placeholder; nothing unwinds into the system.
        }
        return 0;
    }
    return DefWindowProcW(hwnd, message, wParam, lParam);
}

void ImageListMirror::Schedule() {
    if (scheduled_ || !worker_) return;
    scheduled_ = PostMessageW(worker_.get(), kMakePictures, 0, 0) != FALSE;
}

void ImageListMirror::Queue(std::vector<ImageId>& queue, ImageId image) {
    if (image >= queued_.size()) queued_.resize(static_cast<std::size_t>(image) + 1, 0);
    if (queued_[image]) return;
    queued_[image] = 1;
    queue.push_back(image);
    Schedule();
}

int ImageListMirror::IndexForDisplay(std::string_view key) {
    const ImageId image = model_.Find(key);
    if (image == kNoImage) return I_IMAGENONE;
    if (image < indexOf_.size() && indexOf_[image] >= 0) return indexOf_[image];
    if (model_.IsResolved(image)) {
        OnResolved(image);  // made before this mirror saw it (the fixed pictures)
        if (image < indexOf_.size() && indexOf_[image] >= 0) return indexOf_[image];
    }
    Queue(urgent_, image);
    const ImageSource& source = model_.Get(image).source;
    return PlaceholderIndex(source.kind == ImageSource::Kind::Entry ? PlaceholderIcon(source.target)
                                                                     : GenericIcon::Document);
}

void ImageListMirror::Prefetch(const std::vector<std::string_view>& keys) {
    for (std::string_view key : keys) {
        const ImageId image = model_.Find(key);
        if (image != kNoImage && !model_.IsResolved(image)) Queue(later_, image);
    }
}

bool ImageListMirror::MakeQueued(std::chrono::milliseconds budget) {
    const auto deadline = std::chrono::steady_clock::now() + budget;
    for (std::vector<ImageId>* queue : {&urgent_, &later_}) {
        // Taken from the front so the rows come in the order they were shown.
        std::size_t taken = 0;
        while (taken < queue->size() && std::chrono::steady_clock::now() < deadline) {
            const ImageId image = (*queue)[taken++];
            queued_[image] = 0;
            if (!model_.IsAlive(image) || model_.IsResolved(image)) continue;
            model_.Resolve(image);  // OnResolved stores it
        }
        queue->erase(queue->begin(), queue->begin() + static_cast<std::ptrdiff_t>(taken));
        if (!queue->empty()) break;
    }
    return !Idle();
}

int ImageListMirror::PlaceholderIndex(GenericIcon icon) {
    int& index = placeholders_[static_cast<int>(icon)];
    if (index < 0) index = Store(maker_.Generic(icon), -1);
    return index < 0 ? I_IMAGENONE : index;
}

int ImageListMirror::Store(const Pixels& pixels, int reuse) {
    auto icon = IconFromPixels(pixels);
    if (!icon) return -1;
    return ImageList_ReplaceIcon(list_.get(), reuse, icon.get());
}

void ImageListMirror::OnCleared() {
    ImageList_RemoveAll(list_.get());
    indexOf_.clear();
    queued_.clear();
    urgent_.clear();
    later_.clear();
    freeIndexes_.clear();
    std::fill(std::begin(placeholders_), std::end(placeholders_), -1);
}

void ImageListMirror::OnAdded(ImageId image) {
    if (image >= indexOf_.size()) indexOf_.resize(static_cast<std::size_t>(image) + 1, -1);
    indexOf_[image] = -1;
    if (model_.IsResolved(image)) OnResolved(image);
}

void ImageListMirror::OnRemoved(ImageId image) {
    if (image >= indexOf_.size() || indexOf_[image] < 0) return;
    freeIndexes_.push_back(indexOf_[image]);
    indexOf_[image] = -1;
}

void ImageListMirror::OnResolved(ImageId image) {
    if (!model_.IsResolved(image)) return;
    if (image >= indexOf_.size()) indexOf_.resize(static_cast<std::size_t>(image) + 1, -1);
    int reuse = indexOf_[image];
    if (reuse < 0 && !freeIndexes_.empty()) {
        reuse = freeIndexes_.back();
        freeIndexes_.pop_back();
    }
    const int index = Store(model_.Get(image).pixels.value(), reuse);
    if (index < 0 && reuse >= 0) freeIndexes_.push_back(reuse);
    indexOf_[image] = index;
    // Also for a picture made outside the queue (the popup asked for it).
    if (changed_) changed_();
}

}  // namespace win

