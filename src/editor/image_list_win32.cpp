#include "editor/image_list_win32.h"

#include <algorithm>
#include <utility>

#include "win/errors.h"
#include "win/dib.h"

namespace win {

namespace {

constexpr wchar_t kWorkerClass[] = L"TovrinKitsPictureWorker";
constexpr UINT_PTR kMakePicturesTimer = 1;
// Pictures are made for this long per timer tick, unless the user's input arrives first.
constexpr auto kSlice = std::chrono::milliseconds(40);

// A 32-bit DIB section of picture size. The image list takes straight (not premultiplied) alpha,
// as icons carry it, and blends it when drawing, on Windows and on Wine alike.
Unique<HBITMAP, &DeleteObject> CreatePictureBitmap(std::uint32_t*& bits) {
    return CreateTopDownDib(kPictureSize, kPictureSize, bits);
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
    if (worker_) {
        KillTimer(worker_.get(), kMakePicturesTimer);
        SetWindowLongPtrW(worker_.get(), GWLP_USERDATA, 0);
    }
}

LRESULT CALLBACK ImageListMirror::WorkerProcedure(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) noexcept {
    if (message == WM_NCCREATE) {
        SetWindowLongPtrW(hwnd, GWLP_USERDATA,
                          reinterpret_cast<LONG_PTR>(reinterpret_cast<CREATESTRUCTW*>(lParam)->lpCreateParams));
    }
    if (message == WM_TIMER && wParam == kMakePicturesTimer) {
        auto* self = reinterpret_cast<ImageListMirror*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
        if (!self) return 0;
        try {
            if (!self->MakeQueued(kSlice)) {
                KillTimer(hwnd, kMakePicturesTimer);
                self->scheduled_ = false;
            }
        } catch (...) {
            // A picture that cannot be made stays a placeholder; nothing unwinds into the system.
        }
        return 0;
    }
    return DefWindowProcW(hwnd, message, wParam, lParam);
}

// A timer rather than posted messages: its ticks come only when no other message waits, so the
// pictures never hold up input or painting, and a loop that empties the message queue does not
// make them all at once.
void ImageListMirror::Schedule() {
    if (scheduled_ || !worker_) return;
    scheduled_ = SetTimer(worker_.get(), kMakePicturesTimer, USER_TIMER_MINIMUM, nullptr) != 0;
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

// At least one picture per call, then as many as the budget allows while no input waits.
bool ImageListMirror::MakeQueued(std::chrono::milliseconds budget) {
    const auto deadline = std::chrono::steady_clock::now() + budget;
    bool first = true;
    auto goOn = [&] {
        if (std::exchange(first, false)) return true;
        return std::chrono::steady_clock::now() < deadline && !HIWORD(GetQueueStatus(QS_INPUT));
    };
    for (std::vector<ImageId>* queue : {&urgent_, &later_}) {
        // Taken from the front so the rows come in the order they were shown.
        std::size_t taken = 0;
        while (taken < queue->size() && goOn()) {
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

// Copied in as a bitmap: adding icons costs Wine some milliseconds each, a bitmap a few
// hundredths of one.
int ImageListMirror::Store(const Pixels& pixels, int reuse) {
    if (!transfer_) transfer_ = CreatePictureBitmap(transferBits_);
    if (!transfer_ || !transferBits_) return -1;
    for (std::size_t i = 0; i < kPicturePixelCount; ++i)
        transferBits_[i] = i < pixels.size() ? Unpremultiply(pixels[i]) : 0;
    GdiFlush();
    if (reuse >= 0) return ImageList_Replace(list_.get(), reuse, transfer_.get(), nullptr) ? reuse : -1;
    return ImageList_Add(list_.get(), transfer_.get(), nullptr);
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

