#pragma once

#include <QRect>

namespace tarvex {

// The window is designed in twips; Qt places widgets in device-independent pixels, 15 twips each
// (96 dots per inch), and scales those for the screen itself.
class Twips {
public:
    static constexpr int kPerPixel = 15;

    static constexpr int ToPixels(int twips) { return twips / kPerPixel; }
    static constexpr int FromPixels(int pixels) { return pixels * kPerPixel; }
    static QRect Rect(int left, int top, int width, int height) {
        return {ToPixels(left), ToPixels(top), ToPixels(width), ToPixels(height)};
    }
};

}  // namespace tarvex
