#include "editor/image_list_win32.h"

#include <algorithm>
#include <utility>

#include "win/errors.h"
#include "win/dib.h"

namespace win {

namespace {

constexpr wchar_t kWorkerClass[] = L"TovrinKitsPictureWorker";
constexpr UINT_PTR kMakePicturesTimer = 1;
// Pictures that come back from the workers one by one are shown together, a few times a second:
// a repaint per picture would keep the interface thread drawing the tree again and again.
constexpr UINT_PTR kPicturesChangedTimer = 2;
constexpr UINT kPicturesChangedMs = 50;
// Pictures are made for this long per timer tick, unless the user's input arrives first.
constexpr auto kSlice = std::chrono::milliseconds(40);
// Handing requests to the workers takes microseconds each; they refuse once their lines are full.
constexpr auto kHandOverBudget = std::chrono::milliseconds(5);

// Where an image stands in the list besides an index: not put in yet, or refused by the list.
constexpr int kNotPlaced = -1;
constexpr int kRefused = -2;

// A 32-bit DIB section of picture size. The image list takes straight (not premultiplied) alpha,
// as icons carry it, and blends it when drawing, on Windows and on Wine alike.
Unique<HBITMAP, &DeleteObject> CreatePictureBitmap(std::uint32_t*& bits) {
    return CreateTopDownDib(kPictureSize, kPictureSize, bits);
}

ImageListWriter& PlatformWriter() {
    static ImageListWriter writer;
    return writer;
}

}  // namespace

int ImageListWriter::Add(HIMAGELIST list, HBITMAP picture) { return ImageList_Add(list, picture, nullptr); }

bool ImageListWriter::Replace(HIMAGELIST list, int index, HBITMAP picture) {
    return ImageList_Replace(list, index, picture, nullptr) != FALSE;
}

ImageListMirror::ImageListMirror(ImageList& model, PictureMaker& maker, ImageListWriter* writer)
    : model_(model),
      maker_(maker),
      writer_(writer ? *writer : PlatformWriter()),
      list_(ImageList_Create(kPictureSize, kPictureSize, ILC_COLOR32, 64, 64)) {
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
        KillTimer(worker_.get(), kPicturesChangedTimer);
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
    if (message == WM_TIMER && wParam == kPicturesChangedTimer) {
        KillTimer(hwnd, kPicturesChangedTimer);
        auto* self = reinterpret_cast<ImageListMirror*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
        if (!self) return 0;
        self->changePending_ = false;
        self->FlushChanged();
        return 0;
    }
    return DefWindowProcW(hwnd, message, wParam, lParam);
}

// Tells whoever shows the pictures about those that came in since the last time.
void ImageListMirror::FlushChanged() noexcept {
    std::vector<ImageId> changed;
    changed.swap(changedImages_);
    try {
        if (changed_)
            for (ImageId image : changed) changed_(image);
    } catch (...) {
        // Whoever shows the pictures repaints at its next chance.
    }
}

// A timer rather than posted messages: its ticks come only when no other message waits, so the
// pictures never hold up input or painting, and a loop that empties the message queue does not
// make them all at once.
void ImageListMirror::Schedule() {
    if (scheduled_ || !worker_) return;
    scheduled_ = SetTimer(worker_.get(), kMakePicturesTimer, USER_TIMER_MINIMUM, nullptr) != 0;
}

void ImageListMirror::Queue(std::deque<ImageId>& queue, ImageId image) {
    if (image >= queued_.size()) queued_.resize(static_cast<std::size_t>(image) + 1, 0);
    if (queued_[image]) return;
    if (&queue == &urgent_ && queue.size() >= kQueueLimit) {
        if (queue.front() < queued_.size()) queued_[queue.front()] = 0;
        queue.pop_front();
    }
    queued_[image] = 1;
    queue.push_back(image);
    Schedule();
}

int ImageListMirror::IndexForDisplay(std::string_view key) {
    const ImageId image = model_.Find(key);
    if (image == kNoImage) return I_IMAGENONE;
    if (model_.IsResolved(image)) {
        // Made before this mirror saw it (the fixed pictures), or by the popup: put in now,
        // without a change notice, since the row that asks is being drawn with this answer.
        if (image >= indexOf_.size() || indexOf_[image] == kNotPlaced) Place(image);
        const int index = indexOf_[image];
        return index >= 0 ? index : I_IMAGENONE;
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

void ImageListMirror::StartQueued() {
    if (model_.MakesOffThread()) MakeQueued(kHandOverBudget);
}

// At least one picture per call, then as many as the budget allows while no input waits.
// Making a picture may pump messages (the shell and the picture decoders do): a timer tick that
// arrives meanwhile calls in again, and finds the work taken.
bool ImageListMirror::MakeQueued(std::chrono::milliseconds budget) {
    if (making_) return true;
    making_ = true;
    struct Done {
        bool& making;
        ~Done() { making = false; }
    } done{making_};
    const auto deadline = std::chrono::steady_clock::now() + budget;
    bool first = true;
    const std::function<bool()> goOn = [&] {
        if (std::exchange(first, false)) return true;
        return std::chrono::steady_clock::now() < deadline && !HIWORD(GetQueueStatus(QS_INPUT));
    };
    stalled_ = false;
    // The rows on the screen first, every one of them tried; then the prefetched pictures in
    // their order, up to the first the workers refuse.
    const bool through = MakeFrom(urgent_, goOn, false) && MakeFrom(later_, goOn, true);
    const bool waiting = !(urgent_.empty() && later_.empty());
    // All that waits was refused: the workers are full until a picture comes back (OnResolved).
    stalled_ = through && waiting;
    return waiting && !stalled_;
}

// Works through a batch taken out of the queue, so that whatever is queued meanwhile (a repaint
// asks for more pictures) or cleared (a new document) does not change it under the loop. A
// picture the workers refuse stays queued, in its place. Answers whether the whole batch was
// gone through (or, with `stopAtRefusal`, up to a refusal) and nothing was queued meanwhile.
bool ImageListMirror::MakeFrom(std::deque<ImageId>& queue, const std::function<bool()>& goOn, bool stopAtRefusal) {
    std::deque<ImageId> batch;
    batch.swap(queue);
    const unsigned generation = generation_;
    std::deque<ImageId> kept;  // refused, in their order
    // What was not reached goes back before what was queued meanwhile, so the rows come in the
    // order they were shown; unless the list was cleared, which also cleared the queue.
    const auto putBack = [&] {
        if (generation != generation_) return;
        kept.insert(kept.end(), batch.begin(), batch.end());
        kept.insert(kept.end(), queue.begin(), queue.end());
        queue.swap(kept);
    };
    bool through = false;
    try {
        while (generation == generation_) {
            if (batch.empty()) {
                through = true;
                break;
            }
            if (!goOn()) break;
            const ImageId image = batch.front();
            batch.pop_front();
            // Made here (OnResolved stores it), started on the workers, or refused by them.
            if (model_.IsAlive(image) && !model_.IsResolved(image) &&
                model_.Request(image) == PictureRequest::Refused) {
                kept.push_back(image);
                if (stopAtRefusal) {
                    through = true;
                    break;
                }
                continue;
            }
            if (image < queued_.size()) queued_[image] = 0;
        }
    } catch (...) {
        putBack();
        throw;
    }
    const bool nothingNew = queue.empty();
    putBack();
    return through && nothingNew && generation == generation_;
}

int ImageListMirror::PlaceholderIndex(GenericIcon icon) {
    int& index = placeholders_[static_cast<int>(icon)];
    if (index == kNotPlaced) {
        const int stored = Store(maker_.Generic(icon), -1);
        index = stored >= 0 ? stored : kRefused;
    }
    return index >= 0 ? index : I_IMAGENONE;
}

// Copied in as a bitmap: adding icons costs Wine some milliseconds each, a bitmap a few
// hundredths of one.
int ImageListMirror::Store(const Pixels& pixels, int reuse) {
    if (!transfer_) transfer_ = CreatePictureBitmap(transferBits_);
    if (!transfer_ || !transferBits_) return -1;
    for (std::size_t i = 0; i < kPicturePixelCount; ++i)
        transferBits_[i] = i < pixels.size() ? Unpremultiply(pixels[i]) : 0;
    GdiFlush();
    if (reuse >= 0) return writer_.Replace(list_.get(), reuse, transfer_.get()) ? reuse : -1;
    return writer_.Add(list_.get(), transfer_.get());
}

void ImageListMirror::OnCleared() {
    ++generation_;
    stalled_ = false;
    ImageList_RemoveAll(list_.get());
    indexOf_.clear();
    queued_.clear();
    urgent_.clear();
    later_.clear();
    freeIndexes_.clear();
    std::fill(std::begin(placeholders_), std::end(placeholders_), kNotPlaced);
}

void ImageListMirror::OnAdded(ImageId image) {
    if (image >= indexOf_.size()) indexOf_.resize(static_cast<std::size_t>(image) + 1, -1);
    indexOf_[image] = kNotPlaced;
    if (model_.IsResolved(image)) OnResolved(image);
}

void ImageListMirror::OnRemoved(ImageId image) {
    if (image >= indexOf_.size() || indexOf_[image] < 0) return;
    freeIndexes_.push_back(indexOf_[image]);
    indexOf_[image] = kNotPlaced;
}

// Puts a made picture into the list. One that the list refuses is marked so and shown as none:
// it is not tried again until the image is added anew or the list is cleared.
void ImageListMirror::Place(ImageId image) {
    if (image >= indexOf_.size()) indexOf_.resize(static_cast<std::size_t>(image) + 1, kNotPlaced);
    int reuse = indexOf_[image] >= 0 ? indexOf_[image] : -1;
    if (reuse < 0 && !freeIndexes_.empty()) {
        reuse = freeIndexes_.back();
        freeIndexes_.pop_back();
    }
    const int index = Store(model_.Get(image).pixels.value(), reuse);
    if (index < 0 && reuse >= 0) freeIndexes_.push_back(reuse);
    indexOf_[image] = index >= 0 ? index : kRefused;
}

void ImageListMirror::OnResolved(ImageId image) {
    // A picture back from the workers leaves room there for those they refused.
    if (std::exchange(stalled_, false)) Schedule();
    if (!model_.IsResolved(image)) return;
    Place(image);
    // Also for a picture made outside the queue (the popup asked for it, or it came back from the
    // workers), and once for a refused one, whose row drops its placeholder. Made in the queue, it
    // is shown at once (the batch ends in one repaint); else with the others that come in at about
    // that time, so a stream of pictures from the workers is drawn a few times a second.
    if (!changed_) return;
    if (making_ || !worker_) {
        changed_(image);
        return;
    }
    changedImages_.push_back(image);
    if (changePending_) return;
    changePending_ = SetTimer(worker_.get(), kPicturesChangedTimer, kPicturesChangedMs, nullptr) != 0;
    if (!changePending_) FlushChanged();
}

}  // namespace win

