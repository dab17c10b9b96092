#include "model/units.h"

#include <cmath>

int TwipsToPixels(double twips) {
    // nearbyint rounds in the current mode, which is to nearest with halves to even.
    return static_cast<int>(std::nearbyint(twips / 15.0));
}
