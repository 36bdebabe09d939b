#pragma once
// The pictures of the demo data set, drawn from shapes and DejaVu
// lettering: the title, logo and loading pictures, the menu background, the
// message box, buttons, arrows, icons, and labelled placeholders for the
// pictures whose roles are not settled yet.

#include <string>

#include "packbuild/image.h"

namespace packbuild::art {

// The house colours.
constexpr uint32_t kNavy = 0x14284B;
constexpr uint32_t kBlue = 0x2A5DA8;
constexpr uint32_t kSky = 0x6FA8DC;
constexpr uint32_t kOrange = 0xF28C28;
constexpr uint32_t kCream = 0xF4F1E8;
constexpr uint32_t kInk = 0x1B1B1B;
constexpr uint32_t kPageColour = 0xF2F4F8;  // the logo and intro page

Image titlePicture();                       // 400 by 240, the logo within its left 240 columns
Image titleGroundTile();                    // 32 by 32, the ground below the title picture
Image logoPicture();                        // 220 by 70 on the page colour
Image introPicture();                       // 232 by 72: a handset and its stylus, on the page colour
Image flatTile(uint32_t colour, int size);  // a plain square
Image loadingTile(int variant);             // 64 by 64, seamless
Image loadingBand(int variant);             // 16 by 24, the band of the progress text
Image menuTile(int variant);                // 64 by 64, seamless

// A framed panel: rounded, a border, a light translucent fill.
Image panel(int w, int h);
// A rounded button, highlighted in the accent colour.
Image button(int w, int h, bool highlighted);
// A thick line from (x0, y0) to (x1, y1).
void stroke(Image& image, float x0, float y0, float x1, float y1, float width, Rgba colour);

enum class Direction { Left, Right, Up, Down, UpRight, DownLeft };
Image arrow(int w, int h, Direction direction, Rgba colour);

enum class Icon { Flag, Trophy, Gear, Link, Car, Calendar, Stats, Tick, Lock, Tap, Star, Cross, Back, Play };
Image icon(Icon kind, int size, Rgba colour);

// Lettering in a small bold font, tight around the text.
Image label(const std::string& text, Rgba colour);
// Text in a DejaVu font drawn with its top-left near (x, y); the pen after it.
int letter(Image& image, const char* fontFile, int pixelSize, int x, int y, const std::string& text, Rgba colour);

}  // namespace packbuild::art
