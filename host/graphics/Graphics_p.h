// Internals of the graphics area shared between host/graphics and its Cairo backend. Not API: applications and
// other areas include host/Graphics.h only.
//
// The split: host/graphics keeps the host's semantics (mapping, clip regions, text layout, edges, image lists);
// the backend (host/backends/cairo) owns everything that touches Cairo, FreeType, Fontconfig, libpng and the BMP
// reader: fonts, glyph runs, fills, blits, shapes and codecs. Backend calls take surface coordinates and a clip
// region in surface coordinates, already reduced to the surface.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "host/Graphics.h"

namespace host::detail {

// --- UTF-8 ------------------------------------------------------------------------------------------------------
// Decodes UTF-8; every malformed byte becomes U+FFFD, so that any byte string can be measured and drawn.
std::u32string DecodeUtf8(std::string_view S);
// The same, with the byte offset at which each character starts.
std::u32string DecodeUtf8(std::string_view S, std::vector<size_t>* Offsets);

// --- Fonts ------------------------------------------------------------------------------------------------------
// The face name the host's names map to: known aliases ("MS Sans Serif", "Courier New", ...) to the packaged faces,
// anything else as given (the resolver falls back to DefaultFontFace when the system does not have it).
std::string MapFaceName(const std::string& Name, TFontPitch Pitch);
// The cached resource for this identity; resolved once per process. Never nil.
FontResource* ResolveFont(const std::string& Name, int Height, TFontStyles Style, TFontPitch Pitch,
                          TFontCharset Charset, int PixelsPerInch);
const TTextMetric& FontMetrics(const FontResource* Font);
// The family the resource actually uses ("DejaVu Sans" for unknown names).
const std::string& FontFamily(const FontResource* Font);
TFontStyles FontStyle(const FontResource* Font);
// Horizontal advance in whole pixels (hinted), cached per code point.
int GlyphAdvance(FontResource* Font, char32_t C);
int TextWidth(FontResource* Font, std::string_view Utf8);
int TextWidth(FontResource* Font, std::u32string_view Text);

// --- Drawing (surface coordinates) ------------------------------------------------------------------------------
void FillRect(TSurface& S, const TRegion& Clip, const TRect& R, TColorRef Color);
// Inverts the colour channels of the pixels of R (focus rectangles, DSTINVERT). With Dotted, only the pixels whose
// (x + y) is even in device space (PatternOrigin gives the surface position of device (0,0)).
void InvertRect(TSurface& S, const TRegion& Clip, const TRect& R, bool Dotted = false, TPoint PatternOrigin = {});
// Draws Text (already in visual order) with its box's top-left at (X, Top); Advances, when given, replace the
// font's advance per character. Underline and strike-out follow the font's style.
void DrawGlyphRun(TSurface& S, const TRegion& Clip, FontResource* Font, int X, int Top, std::u32string_view Text,
                  const int* Advances, TColorRef Color);

// Whether Text is shaped (marks, joining and reordering scripts, right-to-left letters, emoji) rather than drawn
// one glyph per character: then its widths come from the shaper and it is drawn by DrawShapedRun.
bool IsShaped(FontResource* Font, std::u32string_view Text);
// Per character of Text: its cluster's advance on the cluster's first character (0 on the others), and whether a
// cluster starts there. Text that is not shaped has one cluster per character at the glyph advance.
void ClusterAdvances(FontResource* Font, std::u32string_view Text, std::vector<int>& Advances,
                     std::vector<uint8_t>& Starts);
// Draws Text (logical order) shaped, in visual order for a paragraph of the given direction, with its box's
// top-left at (X, Top). Advances, when given, are per character; a cluster moves by the sum of its characters'.
void DrawShapedRun(TSurface& S, const TRegion& Clip, FontResource* Font, int X, int Top, std::u32string_view Text,
                   bool RightToLeft, const int* Advances, TColorRef Color);

// Text that is not shaped in visual order, by the bidirectional algorithm for a paragraph of the given direction,
// mirrored characters (brackets) mirrored in right-to-left runs. Order, when given, receives the logical index of
// each visual character.
std::u32string VisualOrder(std::u32string_view Text, bool RightToLeft, std::vector<size_t>* Order = nullptr);

enum class BlitMode {
    Copy, // replaces the destination (opaque source pixels)
    Over, // alpha-blends a source with alpha
    Key,  // skips source pixels of the key colour
    Or,
    And,
    Xor,
    NotCopy,
};
// Copies SrcRect of Src onto DstRect of Dst, scaled with the nearest pixel. Either rectangle may be mirrored
// (Left > Right or Top > Bottom): a mirror on one side flips the copy, on both sides it cancels. Src may be Dst.
void Blit(TSurface& Dst, const TRegion& Clip, const TSurface& Src, const TRect& SrcRect, const TRect& DstRect,
          BlitMode Mode, TColorRef Key = 0);
// Blends Color over the opaque pixels of R with weight Alpha (0..255) (image list selection looks).
void BlendRect(TSurface& S, const TRegion& Clip, const TRect& R, TColorRef Color, int Alpha);

struct DPoint {
    double X = 0;
    double Y = 0;
};
// Pixel-centre polyline/polygon strokes and fills, antialiasing off (crisp one-pixel lines).
void StrokePath(TSurface& S, const TRegion& Clip, const std::vector<DPoint>& Points, bool Closed, TColorRef Color,
                int Width);
void FillPath(TSurface& S, const TRegion& Clip, const std::vector<DPoint>& Points, TColorRef Color);
void FillEllipse(TSurface& S, const TRegion& Clip, const TRect& R, TColorRef Color);
void StrokeEllipse(TSurface& S, const TRegion& Clip, const TRect& R, TColorRef Color, int Width);

// --- Codecs -----------------------------------------------------------------------------------------------------
enum class ImageFormat { Unknown, PNG, BMP };
ImageFormat SniffImage(const void* Data, size_t Size);
// Decodes PNG or BMP into an opaque or alpha surface; EInvalidGraphic on corrupt data, EOutOfResources on
// dimensions over MaxSurfaceSide. HasAlpha tells whether any pixel is not opaque.
PSurface DecodeImage(const void* Data, size_t Size, bool& HasAlpha);
std::vector<uint8_t> EncodePNG(const TSurface& S);
// 24-bit BMP, or 32-bit with alpha when WithAlpha.
std::vector<uint8_t> EncodeBMP(const TSurface& S, bool WithAlpha);

// --- Pixels -----------------------------------------------------------------------------------------------------
inline uint32_t OpaquePixel(TColorRef C) {
    return 0xFF000000u | (static_cast<uint32_t>(GetRValue(C)) << 16) | (static_cast<uint32_t>(GetGValue(C)) << 8) |
           static_cast<uint32_t>(GetBValue(C));
}
// $00BBGGRR of a premultiplied pixel, un-premultiplied.
TColorRef PixelToColor(uint32_t P);

} // namespace host::detail
