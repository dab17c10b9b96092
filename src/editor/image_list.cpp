#include "editor/image_list.h"

#include <algorithm>
#include <utility>

void ImageList::AddObserver(ImageListObserver* observer) {
    if (observer && std::find(observers_.begin(), observers_.end(), observer) == observers_.end())
        observers_.push_back(observer);
}

void ImageList::RemoveObserver(ImageListObserver* observer) {
    observers_.erase(std::remove(observers_.begin(), observers_.end(), observer), observers_.end());
}

ImageId ImageList::Add(std::string key, ImageSource source, std::optional<Pixels> pixels) {
    if (!key.empty() && byKey_.contains(key)) return kNoImage;
    const ImageId id = positions_.Append();
    if (id >= images_.size()) images_.resize(static_cast<std::size_t>(id) + 1);
    Image& image = images_[id];
    image.key = std::move(key);
    image.source = std::move(source);
    image.pixels = std::move(pixels);
    image.alive = true;
    image.serial = ++lastSerial_;
    if (!image.key.empty()) byKey_.emplace(image.key, id);
    for (ImageListObserver* observer : observers_) observer->OnAdded(id);
    return id;
}

bool ImageList::Remove(std::string_view key) {
    const ImageId id = Find(key);
    if (id == kNoImage) return false;
    byKey_.erase(byKey_.find(key));
    positions_.Remove(id);
    images_[id] = Image{};
    for (ImageListObserver* observer : observers_) observer->OnRemoved(id);
    return true;
}

void ImageList::Clear() {
    images_.clear();
    positions_.Clear();
    byKey_.clear();
    for (ImageListObserver* observer : observers_) observer->OnCleared();
}

ImageId ImageList::Find(std::string_view key) const {
    if (key.empty()) return kNoImage;
    const auto found = byKey_.find(key);
    return found == byKey_.end() ? kNoImage : found->second;
}

int ImageList::Position(std::string_view key) const {
    const ImageId id = Find(key);
    return id == kNoImage ? 0 : positions_.PositionOf(id);
}

ImageId ImageList::At(int position) const {
    const auto slot = positions_.SlotAt(position);
    return slot == PositionIndex::kNoSlot ? kNoImage : slot;
}

const Pixels& ImageList::Resolve(ImageId image) {
    static const Pixels none;
    if (!IsAlive(image)) return none;
    if (images_[image].pixels) return *images_[image].pixels;
    if (!resolver_) return none;
    // Making the pixels may take a while and pump messages (the shell does), and a handler run
    // meanwhile may change this list: a document reloaded by a hand-off empties it, an edit adds
    // or removes images. So the resolver works on a copy of the source, and the pixels are kept
    // only when the same image still stands in its slot and was not made meanwhile.
    const ImageSource source = images_[image].source;
    const std::uint64_t serial = images_[image].serial;
    Pixels made = resolver_->Resolve(source);
    if (!IsAlive(image) || images_[image].serial != serial) return none;
    if (images_[image].pixels) return *images_[image].pixels;
    Store(image, std::move(made));
    return *images_[image].pixels;
}

PictureRequest ImageList::Request(ImageId image) {
    if (!IsAlive(image)) return PictureRequest::Made;  // nothing to make
    Image& stored = images_[image];
    if (stored.pixels) return PictureRequest::Made;
    if (stored.waiting) return PictureRequest::Waiting;
    // The product's own pictures come from the program's resources and touch no target.
    if (!making_ || stored.source.kind == ImageSource::Kind::Fixed) {
        Resolve(image);
        return PictureRequest::Made;
    }
    // What comes back names the image by slot and serial: an image removed, edited (a new image)
    // or cleared away meanwhile does not take pixels made for the one before it.
    const std::uint64_t serial = stored.serial;
    std::weak_ptr<const int> alive = alive_;
    const bool started = making_->Start(stored.source, [this, alive, image, serial](Pixels pixels) {
        if (!alive.expired()) Deliver(image, serial, std::move(pixels));
    });
    if (!started) return PictureRequest::Refused;
    // Looked up again: starting may have run code that changed the list.
    if (IsAlive(image) && images_[image].serial == serial && !images_[image].pixels) images_[image].waiting = true;
    return PictureRequest::Waiting;
}

void ImageList::Deliver(ImageId image, std::uint64_t serial, Pixels pixels) {
    if (!IsAlive(image) || images_[image].serial != serial) return;
    images_[image].waiting = false;
    if (images_[image].pixels) return;
    Store(image, std::move(pixels));
}

void ImageList::Store(ImageId image, Pixels pixels) {
    images_[image].pixels = std::move(pixels);
    for (ImageListObserver* observer : observers_) observer->OnResolved(image);
}

Pixels ImageList::PixelsForDisplay(ImageId image) {
    if (!IsAlive(image)) return {};
    if (Request(image) == PictureRequest::Made) return IsResolved(image) ? *images_[image].pixels : Pixels();
    const ImageSource& source = images_[image].source;
    if (making_) return making_->Placeholder(source);
    return resolver_ ? resolver_->Placeholder(source) : Pixels();
}

std::vector<ImageId> ImageList::InOrder() const {
    std::vector<ImageId> order;
    order.reserve(static_cast<std::size_t>(Count()));
    for (ImageId id = 0; id < images_.size(); ++id)
        if (images_[id].alive) order.push_back(id);
    return order;
}

std::vector<std::uint32_t> ImageList::PicturePixels(int number) {
    if (number < 0) return {};
    return PixelsForDisplay(At(number + 1));
}

bool ImageList::PictureFinal(int number) const {
    const ImageId image = number < 0 ? kNoImage : At(number + 1);
    return !IsAlive(image) || IsResolved(image);
}

void ImageList::AskAgain(int number) {
    if (number >= 0) Request(At(number + 1));
}
