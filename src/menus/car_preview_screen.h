#pragma once
// CarPreviewScreen: a carousel whose pages are the 32 cars in the car
// order. It shows the car turning in 3D with its name, four figures, a lock
// over a car that cannot be chosen, and up to four paint swatches from
// which the player picks the paint. Locked cars can be browsed, but the
// race keeps the last car that can be chosen.

#include <array>
#include <cstdint>

#include "menus/carousel_screen.h"

namespace scene {
class CarModel;
}

namespace menus {

constexpr int32_t kPaintCount = 4;
constexpr uint32_t kFirstPaint = 0xFFFF0000;  // paint 0's swatch colour; also "no such paint" for 1 to 3
constexpr int32_t kNoCar = -1;

class CarPreviewScreen : public CarouselScreen {
public:
    using CarouselScreen::CarouselScreen;

    void draw() override;

    // Makes the preview follow the page: the car's model, its paints and the
    // paint in use, which goes back to the first one on another car.
    void setPreviewCar();
    // The car of the page shown.
    int32_t shownCar() const;

    scene::CarModel* previewModel = nullptr;  // the application's model of previewCar; null for a car without one
    int32_t previewCar = kNoCar;              // the car whose model and paints are shown; kNoCar before the first
    bool paintChoice = false;                 // the swatches can be used
    int32_t paintCount = 0;                   // paints of the shown car, 1 to 4
    std::array<uint32_t, kPaintCount> paintColours = {kFirstPaint, kFirstPaint, kFirstPaint, kFirstPaint};

protected:
    // The swatches side by side from the left, only those the car has; the
    // fourth tab cannot be touched in portrait, nor the fourth item in
    // landscape.
    void layoutExtras() override;
    // A swatch chooses its paint at once; the arrows turn to the previous or
    // next car and make it the race's car when it can be chosen.
    void onItemCommand(int32_t region, TextId id) override;
    void drawColourSwatches();
    // The turning car, drawn into the frame before the 2D over it.
    void drawCarPreview();

private:
    void drawFigures();
};

// The preview car's angle about its vertical axis, radians in 0..2 pi, shared
// by every car screen so that the car turns on from where it was.
float& previewAngle();

}  // namespace menus
