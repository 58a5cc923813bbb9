// Colours and fonts of the views, independent of any toolkit: the content logic says which
// colour and font a piece of text or a cell gets, the widgets translate them.
#pragma once

#include <cstdint>
#include <string>

// An RGB colour, 0xRRGGBB.
using TColor = std::uint32_t;

constexpr TColor clBlack = 0x000000;
constexpr TColor clWhite = 0xFFFFFF;
constexpr TColor clRed = 0xFF0000;
constexpr TColor clLime = 0x00FF00;
constexpr TColor clGreen = 0x008000;
constexpr TColor clBlue = 0x0000FF;
constexpr TColor clYellow = 0xFFFF00;
constexpr TColor clAqua = 0x00FFFF;
// The window-text colour of the desktop (black on the usual scheme).
constexpr TColor clWindowText = clBlack;

constexpr int ColorRed(TColor C) { return static_cast<int>((C >> 16) & 0xFF); }
constexpr int ColorGreen(TColor C) { return static_cast<int>((C >> 8) & 0xFF); }
constexpr int ColorBlue(TColor C) { return static_cast<int>(C & 0xFF); }
// The colour of three components of 0 to 255.
constexpr TColor ColorFromRGB(int Red, int Green, int Blue) {
  return (static_cast<TColor>(Red) << 16) | (static_cast<TColor>(Green) << 8) | static_cast<TColor>(Blue);
}

// Font styles, combinable as bit flags.
enum TFontStyle : unsigned { fsBold = 1, fsItalic = 2, fsUnderline = 4, fsStrikeOut = 8 };
using TFontStyles = unsigned;

enum class TFontPitch { fpDefault, fpVariable, fpFixed };

constexpr int DEFAULT_CHARSET = 1;

// A font description: face name, character height in pixels, style, colour, character set and pitch.
struct TFont {
  std::string Name = "MS Sans Serif";
  int Height = 11;
  TFontStyles Style = 0;
  TColor Color = clWindowText;
  int Charset = DEFAULT_CHARSET;
  TFontPitch Pitch = TFontPitch::fpDefault;

  bool operator==(const TFont&) const = default;
  bool IsBold() const { return (Style & fsBold) != 0; }
};
