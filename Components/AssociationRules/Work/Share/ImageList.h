// Toolkit-free pictures: a pixel bitmap with a drawing surface and an image list whose
// pictures carry the colour that is transparent when they are shown.
#pragma once

#include <vector>

#include "Classes.h"
#include "Graphics.h"

// A picture of Width x Height pixels; pixel (X, Y) has column X and row Y, (0, 0) top left.
class TBitmap {
public:
  TBitmap() = default;
  // A picture of the given size with every pixel Fill.
  TBitmap(int AWidth, int AHeight, TColor Fill = 0xFFFFFF);

  int Width() const { return FWidth; }
  int Height() const { return FHeight; }
  TColor Pixel(int X, int Y) const;
  void SetPixel(int X, int Y, TColor Color);
  // Fills the rectangle that includes its left and top edges and excludes its right and bottom
  // edges; the parts outside the picture are left out.
  void FillRect(int Left, int Top, int Right, int Bottom, TColor Color);
  // A one-pixel frame on the border of the rectangle (same edge rule as FillRect).
  void FrameRect(int Left, int Top, int Right, int Bottom, TColor Color);
  const std::vector<TColor>& Pixels() const { return FPixels; }
  bool operator==(const TBitmap&) const = default;

private:
  int FWidth = 0;
  int FHeight = 0;
  std::vector<TColor> FPixels;
};

// A list of pictures of one size; each picture keeps the colour shown as transparent.
class TImageList : public TComponent {
public:
  explicit TImageList(TComponent* AOwner = nullptr) : TComponent(AOwner) {}
  ~TImageList() override { Destroying(); }
  std::string ClassName() const override { return "TImageList"; }

  int Width() const { return FWidth; }
  int Height() const { return FHeight; }
  void SetWidth(int Value) { FWidth = Value; }
  void SetHeight(int Value) { FHeight = Value; }
  int Count() const { return static_cast<int>(FPictures.size()); }
  // Appends Picture with Mask as its transparent colour and returns its index.
  int AddMasked(TBitmap Picture, TColor Mask);
  const TBitmap& Pictures(int Index) const;
  TColor Masks(int Index) const;
  void Clear();
  // Appends every picture of Source, which is left empty (the pictures are moved, not copied).
  void MoveFrom(TImageList& Source);
  // Takes size and pictures of another image list.
  void Assign(const TPersistent* Source) override;

private:
  int FWidth = 16;
  int FHeight = 16;
  std::vector<TBitmap> FPictures;
  std::vector<TColor> FMasks;
};
