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
    Image& stored = images_[image];
    if (stored.pixels) return *stored.pixels;
    stored.pixels = std::move(made);
    for (ImageListObserver* observer : observers_) observer->OnResolved(image);
    return *stored.pixels;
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
    return Resolve(At(number + 1));
}
