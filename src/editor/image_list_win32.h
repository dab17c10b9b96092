#pragma once
// The working image list on the screen: a 32-bit image list with alpha that the tree view draws
// from. It holds only what is shown: the pictures that have been made, and one placeholder per
// kind of target for the entries whose picture is not made yet. Pictures that the tree asks for
// are requested a few at a time between messages (and made on the picture workers, when the model
// has them), so a large menu shows at once and its icons follow.

#include <windows.h>
#include <commctrl.h>

#include <chrono>
#include <deque>
#include <functional>
#include <string_view>
#include <vector>

#include "editor/entry_pictures.h"
#include "editor/image_list.h"
#include "win/unique.h"

namespace win {

// How pictures go into the HIMAGELIST. The system refuses when the process runs out of GDI
// handles; a test puts in one that refuses on demand.
class ImageListWriter {
public:
    virtual ~ImageListWriter() = default;
    // The index the picture was added at; -1 when refused.
    virtual int Add(HIMAGELIST list, HBITMAP picture);
    virtual bool Replace(HIMAGELIST list, int index, HBITMAP picture);
};

class ImageListMirror final : public ImageListObserver {
public:
    ImageListMirror(ImageList& model, PictureMaker& maker, ImageListWriter* writer = nullptr);
    ~ImageListMirror() override;
    ImageListMirror(const ImageListMirror&) = delete;
    ImageListMirror& operator=(const ImageListMirror&) = delete;

    [[nodiscard]] HIMAGELIST Handle() const { return list_.get(); }

    // The index in Handle() that shows the image under `key` now: its own picture when it is made,
    // else a placeholder, in which case the picture is queued to be made soon. I_IMAGENONE when
    // no image has the key, or when its picture could not be put into the list (it is not tried
    // again: the list is out of room, and trying at every repaint would never let painting end).
    [[nodiscard]] int IndexForDisplay(std::string_view key);
    // Queues pictures to be made when nothing more urgent waits (the launcher menu's top level,
    // which the next popup will show).
    void Prefetch(const std::vector<std::string_view>& keys);
    // Requests queued pictures for about `budget`; answers whether any are still waiting that can
    // be requested now. A call made while pictures are being made (making one can pump messages)
    // leaves them to that call. Pictures the workers refuse stay queued until a picture comes back.
    bool MakeQueued(std::chrono::milliseconds budget);
    [[nodiscard]] bool Idle() const { return urgent_.empty() && later_.empty() && !making_; }
    // Hands what is queued to the workers now rather than at the next timer tick, as far as they
    // take it: after a tree is built, the first rows' pictures are made while the window is still
    // being shown. Without workers nothing happens here: made on this thread, the pictures would
    // hold the window up.
    void StartQueued();

    // The rows' queue holds at most this many pictures: the oldest requests, for rows most likely
    // scrolled away since, give way, and are queued again when their rows are shown again.
    static constexpr std::size_t kQueueLimit = 512;

    // Called after the picture of an image was made (or refused by the list), so that whoever
    // shows that image can repaint it.
    void OnPicturesChanged(std::function<void(ImageId image)> changed) { changed_ = std::move(changed); }

    // ImageListObserver
    void OnCleared() override;
    void OnAdded(ImageId image) override;
    void OnRemoved(ImageId image) override;
    void OnResolved(ImageId image) override;

private:
    static LRESULT CALLBACK WorkerProcedure(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) noexcept;
    void Schedule();
    void FlushChanged() noexcept;
    int PlaceholderIndex(GenericIcon icon);
    int Store(const Pixels& pixels, int reuse);
    void Place(ImageId image);
    void Queue(std::deque<ImageId>& queue, ImageId image);
    bool MakeFrom(std::deque<ImageId>& queue, const std::function<bool()>& goOn, bool stopAtRefusal);

    ImageList& model_;
    PictureMaker& maker_;
    ImageListWriter& writer_;
    Unique<HIMAGELIST, &ImageList_Destroy> list_;
    Unique<HWND, &DestroyWindow> worker_;
    Unique<HBITMAP, &DeleteObject> transfer_;  // what a picture is copied in through
    std::uint32_t* transferBits_ = nullptr;
    std::vector<int> indexOf_;      // by ImageId: index in list_, or kNotPlaced / kRefused
    std::vector<char> queued_;      // by ImageId
    std::deque<ImageId> urgent_;    // shown now with a placeholder
    std::deque<ImageId> later_;     // prefetched
    std::vector<int> freeIndexes_;  // of removed images, for reuse
    int placeholders_[3] = {-1, -1, -1};  // index in list_, or kNotPlaced / kRefused
    bool scheduled_ = false;
    bool making_ = false;           // MakeQueued is running
    bool stalled_ = false;          // all that waits was refused by the workers
    bool changePending_ = false;    // pictures came in: changed_ is called shortly
    std::vector<ImageId> changedImages_;  // those pictures, for changed_
    unsigned generation_ = 0;       // counts OnCleared, which ends the batch being made
    std::function<void(ImageId)> changed_;
};

}  // namespace win
