#pragma once
// The working image list on the screen: a 32-bit image list with alpha that the tree view draws
// from. It holds only what is shown: the pictures that have been made, and one placeholder per
// kind of target for the entries whose picture is not made yet. Pictures that the tree asks for
// are made a few at a time between messages, so a large menu shows at once and its icons follow.

#include <windows.h>
#include <commctrl.h>

#include <chrono>
#include <functional>
#include <string_view>
#include <vector>

#include "editor/entry_pictures.h"
#include "editor/image_list.h"
#include "win/unique.h"

namespace win {

class ImageListMirror final : public ImageListObserver {
public:
    ImageListMirror(ImageList& model, PictureMaker& maker);
    ~ImageListMirror() override;
    ImageListMirror(const ImageListMirror&) = delete;
    ImageListMirror& operator=(const ImageListMirror&) = delete;

    [[nodiscard]] HIMAGELIST Handle() const { return list_.get(); }

    // The index in Handle() that shows the image under `key` now: its own picture when it is made,
    // else a placeholder, in which case the picture is queued to be made soon. I_IMAGENONE when
    // no image has the key.
    [[nodiscard]] int IndexForDisplay(std::string_view key);
    // Queues pictures to be made when nothing more urgent waits (the launcher menu's top level,
    // which the next popup will show).
    void Prefetch(const std::vector<std::string_view>& keys);
    // Makes queued pictures for about `budget`; answers whether any are still waiting.
    bool MakeQueued(std::chrono::milliseconds budget);
    [[nodiscard]] bool Idle() const { return urgent_.empty() && later_.empty(); }

    // Called after pictures were made, so that whoever shows them can repaint.
    void OnPicturesChanged(std::function<void()> changed) { changed_ = std::move(changed); }

    // ImageListObserver
    void OnCleared() override;
    void OnAdded(ImageId image) override;
    void OnRemoved(ImageId image) override;
    void OnResolved(ImageId image) override;

private:
    static LRESULT CALLBACK WorkerProcedure(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) noexcept;
    void Schedule();
    int PlaceholderIndex(GenericIcon icon);
    int Store(const Pixels& pixels, int reuse);
    void Queue(std::vector<ImageId>& queue, ImageId image);

    ImageList& model_;
    PictureMaker& maker_;
    Unique<HIMAGELIST, &ImageList_Destroy> list_;
    Unique<HWND, &DestroyWindow> worker_;
    Unique<HBITMAP, &DeleteObject> transfer_;  // what a picture is copied in through
    std::uint32_t* transferBits_ = nullptr;
    std::vector<int> indexOf_;      // by ImageId: index in list_, -1 while not made
    std::vector<char> queued_;      // by ImageId
    std::vector<ImageId> urgent_;   // shown now with a placeholder
    std::vector<ImageId> later_;    // prefetched
    std::vector<int> freeIndexes_;  // of removed images, for reuse
    int placeholders_[3] = {-1, -1, -1};
    bool scheduled_ = false;
    std::function<void()> changed_;
};

}  // namespace win
