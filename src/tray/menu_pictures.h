#pragma once
// Where the popup menu takes its item pictures from: the image list bound to it.

#include <cstdint>
#include <vector>

inline constexpr int kMenuPictureSize = 16;

class MenuPictures {
public:
    virtual ~MenuPictures() = default;
    // Picture `number` counted from 0 (the image at position number + 1) as 16 x 16 pixels,
    // top row first, each 0xAARRGGBB with premultiplied alpha; empty when there is no such image.
    // Resolving a picture may be costly (a shell icon): it is asked for only when an item is
    // about to be shown, and a list whose pictures are made elsewhere answers a stand-in until
    // the picture is in.
    [[nodiscard]] virtual std::vector<uint32_t> PicturePixels(int number) = 0;
    // False while PicturePixels answers a stand-in for picture `number`: a shown menu asks again
    // later for the picture itself.
    [[nodiscard]] virtual bool PictureFinal(int number) const {
        (void)number;
        return true;
    }
    // Asks again for a picture that is not final: the first ask may have found no room.
    virtual void AskAgain(int number) { (void)number; }
};
