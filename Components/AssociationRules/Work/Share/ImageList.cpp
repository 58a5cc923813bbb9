/*
 * Stores pictures as row-major pixel arrays and keeps them in a list beside their transparent
 * colours. Drawing goes through FillRect, which clips to the picture, and FrameRect is built from
 * four such fills. In the list, picture and mask share an index, so each method that changes one
 * vector changes the other to match.
 */
#include "ImageList.h"

#include <algorithm>

// Negative sizes become 0. FPixels is sized from the clamped members, which works because they are
// declared before it.
TBitmap::TBitmap(int AWidth, int AHeight, TColor Fill)
    : FWidth(std::max(AWidth, 0)),
      FHeight(std::max(AHeight, 0)),
      FPixels(static_cast<std::size_t>(FWidth) * static_cast<std::size_t>(FHeight), Fill) {}

TColor TBitmap::Pixel(int X, int Y) const {
  Assert(X >= 0 && X < FWidth && Y >= 0 && Y < FHeight, "pixel inside the picture");
  // In a picture 16 wide, pixel (3, 2) is element 2 * 16 + 3 = 35.
  return FPixels[static_cast<std::size_t>(Y) * FWidth + X];
}

void TBitmap::SetPixel(int X, int Y, TColor Color) {
  if (X < 0 || X >= FWidth || Y < 0 || Y >= FHeight) return;
  FPixels[static_cast<std::size_t>(Y) * FWidth + X] = Color;
}

void TBitmap::FillRect(int Left, int Top, int Right, int Bottom, TColor Color) {
  Left = std::max(Left, 0);
  Top = std::max(Top, 0);
  Right = std::min(Right, FWidth);
  Bottom = std::min(Bottom, FHeight);
  // std::fill needs an ordered range; an inverted vertical range simply runs no loop.
  if (Right <= Left) return;
  for (int Y = Top; Y < Bottom; ++Y) {
    auto Row = FPixels.begin() + static_cast<std::ptrdiff_t>(Y) * FWidth;
    std::fill(Row + Left, Row + Right, Color);
  }
}

void TBitmap::FrameRect(int Left, int Top, int Right, int Bottom, TColor Color) {
  // Without this check an empty rectangle would still draw edge lines.
  if (Right <= Left || Bottom <= Top) return;
  FillRect(Left, Top, Right, Top + 1, Color);
  FillRect(Left, Bottom - 1, Right, Bottom, Color);
  FillRect(Left, Top, Left + 1, Bottom, Color);
  FillRect(Right - 1, Top, Right, Bottom, Color);
}

int TImageList::AddMasked(TBitmap Picture, TColor Mask) {
  FPictures.push_back(std::move(Picture));
  FMasks.push_back(Mask);
  return Count() - 1;
}

const TBitmap& TImageList::Pictures(int Index) const {
  Assert(Index >= 0 && Index < Count(), "image index inside the image list");
  return FPictures[static_cast<std::size_t>(Index)];
}

TColor TImageList::Masks(int Index) const {
  Assert(Index >= 0 && Index < Count(), "image index inside the image list");
  return FMasks[static_cast<std::size_t>(Index)];
}

void TImageList::Clear() {
  FPictures.clear();
  FMasks.clear();
}

void TImageList::MoveFrom(TImageList& Source) {
  // Appending to the vector being walked would invalidate the loop, and Clear would then drop
  // everything.
  if (&Source == this) return;
  FPictures.reserve(FPictures.size() + Source.FPictures.size());
  for (auto& Picture : Source.FPictures) FPictures.push_back(std::move(Picture));
  FMasks.insert(FMasks.end(), Source.FMasks.begin(), Source.FMasks.end());
  Source.Clear();
}

void TImageList::Assign(const TPersistent* Source) {
  if (const auto* Other = dynamic_cast<const TImageList*>(Source)) {
    if (Other == this) return;
    FWidth = Other->FWidth;
    FHeight = Other->FHeight;
    FPictures = Other->FPictures;
    FMasks = Other->FMasks;
    return;
  }
  // Another class gets the chance to copy itself through AssignTo, which raises EConvertError by
  // default.
  TComponent::Assign(Source);
}
