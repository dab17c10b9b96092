#pragma once
// The keyed image lists of the editor: `imgMenu` with the product's fixed images and the working
// list `imgList` that the tree and the launcher menu share.
//
// Images are appended under unique keys and numbered by 1-based positions that close up when an
// image is removed; the popup menu names an image by its 0-based picture number (position - 1).
// An image is first only a description of what it shows (its source); its pixels are made the
// first time they are needed and then kept, because making them may be slow (a shell icon). With
// workers given (SetPictureMaking), an entry's pixels are made on them, never on the interface
// thread: its target may sit on a volume that does not answer. A stand-in shows until they are in.

#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "editor/key_map.h"
#include "editor/picture.h"
#include "editor/position_index.h"
#include "tray/menu_pictures.h"

// What an image shows.
struct ImageSource {
    enum class Kind { Fixed, Entry };
    Kind kind = Kind::Fixed;
    std::string fixedName;  // Fixed: the name of one of the product's own images
    std::string picture;    // Entry: the picture file the user chose (may be empty or gone)
    std::string target;     // Entry: the target, whose icon stands in when there is no picture

    static ImageSource Fixed(std::string name) { return {Kind::Fixed, std::move(name), {}, {}}; }
    static ImageSource Entry(std::string picture, std::string target) {
        return {Kind::Entry, {}, std::move(picture), std::move(target)};
    }
};

// Makes an image's pixels from its source. Never fails: it falls back on a generic picture.
class PictureResolver {
public:
    virtual ~PictureResolver() = default;
    // May take long: it asks the target's volume.
    [[nodiscard]] virtual Pixels Resolve(const ImageSource& source) = 0;
    // What stands in until then, made at once from the source's text alone.
    [[nodiscard]] virtual Pixels Placeholder(const ImageSource& source) = 0;
};

// Makes entries' pixels away from the interface thread and hands them back to it.
class PictureMaking {
public:
    virtual ~PictureMaking() = default;
    [[nodiscard]] virtual Pixels Placeholder(const ImageSource& source) = 0;
    // Starts making the pixels; `done` runs later on the interface thread with them. It may also be
    // dropped unrun, on any thread (the program is closing). False when no more work is taken now:
    // nothing was started, and the picture is asked for again when it is shown again.
    [[nodiscard]] virtual bool Start(const ImageSource& source, std::function<void(Pixels)> done) = 0;
};

// What became of a request for an image's pixels.
enum class PictureRequest {
    Made,     // they are there
    Waiting,  // they are being made; the observers hear OnResolved when they are in
    Refused,  // the workers are full: ask again later
};

using ImageId = std::uint32_t;
inline constexpr ImageId kNoImage = std::numeric_limits<ImageId>::max();

class ImageListObserver {
public:
    virtual ~ImageListObserver() = default;
    virtual void OnCleared() = 0;
    virtual void OnAdded(ImageId image) = 0;
    virtual void OnRemoved(ImageId image) = 0;
    virtual void OnResolved(ImageId image) = 0;
};

class ImageList final : public MenuPictures {
public:
    struct Image {
        std::string key;
        ImageSource source;
        std::optional<Pixels> pixels;  // made on first need
        bool alive = false;
        bool waiting = false;      // its pixels are being made on a worker
        std::uint64_t serial = 0;  // tells an image from a later one in the same slot
    };

    ImageList() = default;
    ImageList(const ImageList&) = delete;
    ImageList& operator=(const ImageList&) = delete;

    void SetResolver(PictureResolver* resolver) { resolver_ = resolver; }
    // Entries' pixels are made on these workers from now on; null makes them here again.
    void SetPictureMaking(PictureMaking* making) { making_ = making; }
    [[nodiscard]] bool MakesOffThread() const { return making_ != nullptr; }
    void AddObserver(ImageListObserver* observer);
    void RemoveObserver(ImageListObserver* observer);

    // Appends an image. Answers kNoImage, changing nothing, when a non-empty key is taken.
    ImageId Add(std::string key, ImageSource source, std::optional<Pixels> pixels = std::nullopt);
    // False when no image has the key.
    bool Remove(std::string_view key);
    void Clear();

    [[nodiscard]] bool Exists(std::string_view key) const { return Find(key) != kNoImage; }
    [[nodiscard]] ImageId Find(std::string_view key) const;
    // 1-based; 0 when no image has the key.
    [[nodiscard]] int Position(std::string_view key) const;
    [[nodiscard]] int Position(ImageId image) const { return positions_.PositionOf(image); }
    [[nodiscard]] ImageId At(int position) const;
    [[nodiscard]] int Count() const { return positions_.Count(); }
    [[nodiscard]] bool IsAlive(ImageId image) const { return image < images_.size() && images_[image].alive; }
    // Only for a live image.
    [[nodiscard]] const Image& Get(ImageId image) const { return images_[image]; }
    [[nodiscard]] bool IsResolved(ImageId image) const { return IsAlive(image) && images_[image].pixels.has_value(); }
    // The image's pixels, made now if they were not yet. Empty for an image that does not exist,
    // or that was removed while its pixels were being made.
    const Pixels& Resolve(ImageId image);
    // Asks for the image's pixels without waiting for them: made here when that is quick (a fixed
    // picture, or no workers given), else started on the workers, once however often it is asked.
    PictureRequest Request(ImageId image);
    // What to show for the image now: its pixels, else a stand-in while they are asked for.
    [[nodiscard]] Pixels PixelsForDisplay(ImageId image);
    // Every image in position order.
    [[nodiscard]] std::vector<ImageId> InOrder() const;

    // MenuPictures: picture number n is the image at position n + 1. Never waits for a picture:
    // one that is not made yet shows its stand-in until PictureFinal.
    [[nodiscard]] std::vector<std::uint32_t> PicturePixels(int number) override;
    [[nodiscard]] bool PictureFinal(int number) const override;
    void AskAgain(int number) override;

private:
    // Takes pixels made on a worker, when the image they were made for still stands in its slot.
    void Deliver(ImageId image, std::uint64_t serial, Pixels pixels);
    void Store(ImageId image, Pixels pixels);

    std::vector<Image> images_;  // indexed by ImageId, the image's slot in positions_
    PositionIndex positions_;
    KeyMap<ImageId> byKey_;
    PictureResolver* resolver_ = nullptr;
    PictureMaking* making_ = nullptr;
    std::uint64_t lastSerial_ = 0;
    // Expires with the list: pixels that come back after it are dropped.
    std::shared_ptr<const int> alive_ = std::make_shared<const int>(0);
    std::vector<ImageListObserver*> observers_;
};
