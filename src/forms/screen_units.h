#pragma once

// Conversions between the three units a window's place and size pass through, with one
// rounding rule for all of them:
//   twips            1440 to the inch; what the windows' tables and the stored places hold;
//   logical pixels   what the toolkit places widgets in; 15 twips each at 96 dots per inch;
//   device pixels    what the screen (and the X server) counts; on a scaled screen a logical
//                    pixel is `ratio` of them (1.25, 1.5, 2, ...).
namespace forms {

inline constexpr int kTwipsPerInch = 1440;
inline constexpr int kPointsPerInch = 72;

// The pictures are drawn pixel for pixel at 96 dots per inch, and a skin's table is laid out
// at that scale: client size, areas, labels and the label font follow the picture, so that
// captions, texts and hot areas lie where it shows them, whatever the screen.
inline constexpr int kPictureDotsPerInch = 96;
inline constexpr int kPictureTwipsPerPixel = kTwipsPerInch / kPictureDotsPerInch;

// The rounding rule: to the nearest whole number, halves away from zero.
int RoundToWhole(double value);

// Whole twips per logical pixel at `dotsPerInch` logical dots per inch: 1440 / dpi rounded
// down, as the system reports it (15 at 96, 12 at 120, 11 at 125, 10 at 144, 7 at 192);
// 15 when the screen reports no dpi. A fractional dpi counts as the nearest whole one.
int TwipsPerPixel(double dotsPerInch);

int TwipsToPixels(int twips, int twipsPerPixel);
int PixelsToTwips(int pixels, int twipsPerPixel);

// A font's em in pixels at `dotsPerInch`.
int PointsToPixels(double points, int dotsPerInch);

// One axis of a screen whose device pixels are `ratio` per logical pixel. `origin` is where
// the screen starts on that axis, the same number in both units: a scaled screen keeps its
// top-left corner and scales what lies beyond it.
int LogicalToDevice(int logical, double ratio, int origin = 0);
int DeviceToLogical(int device, double ratio, int origin = 0);

}  // namespace forms
