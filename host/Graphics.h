// Graphics: colours, fonts, brushes, pens, pixel surfaces, the canvas, graphics, bitmaps and pictures.
//
// Coordinates. A canvas draws onto a TSurface (ARGB32, premultiplied, native-endian 32-bit words: the layout SDL
// calls ARGB8888 on little-endian machines). Three spaces are involved:
//   logical  - what callers pass (TextOut, FillRect, ...);
//   device   - logical mapped through the canvas's window/viewport mapping (host/win/Gdi.h: SetWindowOrgEx, ...),
//              identity unless someone set a mapping; the right-to-left grids map x to (width - x);
//   surface  - device plus the canvas's origin inside its surface (a window's client area inside its top-level
//              surface). Clipping is kept in device space and always stays inside the canvas's base clip.
// Under a mirrored mapping, fills, lines and copies are mirrored with the mapping; a copy onto a rectangle whose
// Left > Right is mirrored once more (so OrientedRect-style copies come out unmirrored). Text is never mirrored: a
// string's logical box is mapped and the glyphs are drawn readable inside the mapped box.
//
// Invariants:
//  1. A font's handle (TFontHandle) is equal for two fonts exactly when face, height, style, pitch and charset are
//     equal; the resolved face and its glyph metrics are cached process-wide by that identity and never resolved
//     again per call.
//  2. Bad sizes never reach the drawing library: negative sizes raise, empty rectangles draw nothing, surfaces over
//     32768 x 32768 raise EOutOfResources before anything is allocated.
//  3. A canvas with no surface can still measure text (TextWidth, TextExtent, GetTextMetrics); drawing on it is a
//     no-op until a surface is attached (or CreateHandle attaches one).
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "host/SysUtils.h"
#include "host/Types.h"
#include "host/classes/Persistent.h"
#include "host/classes/Sets.h"

namespace host {

class TStream;
class TCanvas;
class TBitmap;
class TGraphic;
class TPicture;

// ---------------------------------------------------------------------------------------------------------------
// Errors
// ---------------------------------------------------------------------------------------------------------------

HOST_DECLARE_EXCEPTION(EInvalidGraphic, Exception)          // corrupt or unsupported picture data
HOST_DECLARE_EXCEPTION(EInvalidGraphicOperation, Exception) // an operation this kind of graphic cannot do
HOST_DECLARE_EXCEPTION(EResNotFound, Exception)             // a bitmap resource name that is not registered

// ---------------------------------------------------------------------------------------------------------------
// Colours
// ---------------------------------------------------------------------------------------------------------------

// $00BBGGRR for plain colours; $FF0000nn for system colour nn (resolved through the default colour scheme);
// clNone $1FFFFFFF and clDefault $20000000 are markers, not colours. Signed as the host's streams store it.
using TColor = int32_t;
using TColorRef = uint32_t; // $00BBGGRR, always a plain colour

constexpr TColor ColorFromRaw(uint32_t raw) {
    return static_cast<TColor>(raw);
}
constexpr TColor RGB(int r, int g, int b) {
    return static_cast<TColor>((static_cast<uint32_t>(r) & 0xFF) | ((static_cast<uint32_t>(g) & 0xFF) << 8) |
                               ((static_cast<uint32_t>(b) & 0xFF) << 16));
}
constexpr int GetRValue(TColorRef c) {
    return static_cast<int>(c & 0xFF);
}
constexpr int GetGValue(TColorRef c) {
    return static_cast<int>((c >> 8) & 0xFF);
}
constexpr int GetBValue(TColorRef c) {
    return static_cast<int>((c >> 16) & 0xFF);
}

// System colour indexes (COLOR_*), as GetSysColor takes them.
constexpr int COLOR_SCROLLBAR = 0;
constexpr int COLOR_BACKGROUND = 1;
constexpr int COLOR_ACTIVECAPTION = 2;
constexpr int COLOR_INACTIVECAPTION = 3;
constexpr int COLOR_MENU = 4;
constexpr int COLOR_WINDOW = 5;
constexpr int COLOR_WINDOWFRAME = 6;
constexpr int COLOR_MENUTEXT = 7;
constexpr int COLOR_WINDOWTEXT = 8;
constexpr int COLOR_CAPTIONTEXT = 9;
constexpr int COLOR_ACTIVEBORDER = 10;
constexpr int COLOR_INACTIVEBORDER = 11;
constexpr int COLOR_APPWORKSPACE = 12;
constexpr int COLOR_HIGHLIGHT = 13;
constexpr int COLOR_HIGHLIGHTTEXT = 14;
constexpr int COLOR_BTNFACE = 15;
constexpr int COLOR_BTNSHADOW = 16;
constexpr int COLOR_GRAYTEXT = 17;
constexpr int COLOR_BTNTEXT = 18;
constexpr int COLOR_INACTIVECAPTIONTEXT = 19;
constexpr int COLOR_BTNHIGHLIGHT = 20;
constexpr int COLOR_3DDKSHADOW = 21;
constexpr int COLOR_3DLIGHT = 22;
constexpr int COLOR_INFOTEXT = 23;
constexpr int COLOR_INFOBK = 24;
constexpr int COLOR_HOTLIGHT = 26;
constexpr int COLOR_GRADIENTACTIVECAPTION = 27;
constexpr int COLOR_GRADIENTINACTIVECAPTION = 28;
constexpr int COLOR_MENUHILIGHT = 29;
constexpr int COLOR_MENUBAR = 30;
constexpr int COLOR_ENDCOLORS = COLOR_MENUBAR;

constexpr TColor clSystemColor = ColorFromRaw(0xFF000000);
constexpr TColor SysColor(int index) {
    return ColorFromRaw(0xFF000000u | static_cast<uint32_t>(index));
}

constexpr TColor clScrollBar = SysColor(COLOR_SCROLLBAR);
constexpr TColor clBackground = SysColor(COLOR_BACKGROUND);
constexpr TColor clActiveCaption = SysColor(COLOR_ACTIVECAPTION);
constexpr TColor clInactiveCaption = SysColor(COLOR_INACTIVECAPTION);
constexpr TColor clMenu = SysColor(COLOR_MENU);
constexpr TColor clWindow = SysColor(COLOR_WINDOW);
constexpr TColor clWindowFrame = SysColor(COLOR_WINDOWFRAME);
constexpr TColor clMenuText = SysColor(COLOR_MENUTEXT);
constexpr TColor clWindowText = SysColor(COLOR_WINDOWTEXT);
constexpr TColor clCaptionText = SysColor(COLOR_CAPTIONTEXT);
constexpr TColor clActiveBorder = SysColor(COLOR_ACTIVEBORDER);
constexpr TColor clInactiveBorder = SysColor(COLOR_INACTIVEBORDER);
constexpr TColor clAppWorkSpace = SysColor(COLOR_APPWORKSPACE);
constexpr TColor clHighlight = SysColor(COLOR_HIGHLIGHT);
constexpr TColor clHighlightText = SysColor(COLOR_HIGHLIGHTTEXT);
constexpr TColor clBtnFace = SysColor(COLOR_BTNFACE);
constexpr TColor clBtnShadow = SysColor(COLOR_BTNSHADOW);
constexpr TColor clGrayText = SysColor(COLOR_GRAYTEXT);
constexpr TColor clBtnText = SysColor(COLOR_BTNTEXT);
constexpr TColor clInactiveCaptionText = SysColor(COLOR_INACTIVECAPTIONTEXT);
constexpr TColor clBtnHighlight = SysColor(COLOR_BTNHIGHLIGHT);
constexpr TColor cl3DDkShadow = SysColor(COLOR_3DDKSHADOW);
constexpr TColor cl3DLight = SysColor(COLOR_3DLIGHT);
constexpr TColor clInfoText = SysColor(COLOR_INFOTEXT);
constexpr TColor clInfoBk = SysColor(COLOR_INFOBK);
constexpr TColor clHotLight = SysColor(COLOR_HOTLIGHT);
constexpr TColor clMenuHighlight = SysColor(COLOR_MENUHILIGHT);
constexpr TColor clMenuBar = SysColor(COLOR_MENUBAR);
constexpr TColor clGradientActiveCaption = SysColor(COLOR_GRADIENTACTIVECAPTION);
constexpr TColor clGradientInactiveCaption = SysColor(COLOR_GRADIENTINACTIVECAPTION);

constexpr TColor clBlack = 0x000000;
constexpr TColor clMaroon = 0x000080;
constexpr TColor clGreen = 0x008000;
constexpr TColor clOlive = 0x008080;
constexpr TColor clNavy = 0x800000;
constexpr TColor clPurple = 0x800080;
constexpr TColor clTeal = 0x808000;
constexpr TColor clGray = 0x808080;
constexpr TColor clSilver = 0xC0C0C0;
constexpr TColor clRed = 0x0000FF;
constexpr TColor clLime = 0x00FF00;
constexpr TColor clYellow = 0x00FFFF;
constexpr TColor clBlue = 0xFF0000;
constexpr TColor clFuchsia = 0xFF00FF;
constexpr TColor clAqua = 0xFFFF00;
constexpr TColor clLtGray = 0xC0C0C0;
constexpr TColor clDkGray = 0x808080;
constexpr TColor clWhite = 0xFFFFFF;
constexpr TColor clMoneyGreen = 0xC0DCC0;
constexpr TColor clSkyBlue = 0xF0CAA6;
constexpr TColor clCream = 0xF0FBFF;
constexpr TColor clMedGray = 0xA4A0A0;
constexpr TColor clNone = 0x1FFFFFFF;
constexpr TColor clDefault = 0x20000000;

// The plain colour a TColor stands for: system colours through the default scheme; clNone gives white and
// clDefault black (as the host resolves them when they reach the device). Never raises.
TColorRef ColorToRGB(TColor Color);
// The colour of system colour Index (COLOR_*) in the default scheme; 0 (black) for an unknown index.
TColorRef GetSysColorRef(int Index);
// Colour names as the host streams them ("clBtnFace", "clRed", ...). ColorToString gives "$00BBGGRR" for colours
// without a name; StringToColor accepts names, "$hex" and decimal, and raises EConvertError for anything else.
std::string ColorToString(TColor Color);
TColor StringToColor(const std::string& S);
bool IdentToColor(const std::string& Ident, TColor& Color);
bool ColorToIdent(TColor Color, std::string& Ident);
// The same names as a property identifier table, for published TColor properties.
class TIdentMap;
const TIdentMap& ColorIdents();

// ---------------------------------------------------------------------------------------------------------------
// Fonts, brushes, pens
// ---------------------------------------------------------------------------------------------------------------

enum TFontStyle { fsBold, fsItalic, fsUnderline, fsStrikeOut };
using TFontStyles = TSet<TFontStyle>;
enum TFontPitch { fpDefault, fpVariable, fpFixed };
using TFontCharset = uint8_t;
constexpr TFontCharset ANSI_CHARSET = 0;
constexpr TFontCharset DEFAULT_CHARSET = 1;
constexpr TFontCharset SYMBOL_CHARSET = 2;
constexpr TFontCharset OEM_CHARSET = 255;

// The face the host's default font names ("MS Sans Serif", "Tahoma", "default") resolve to, and the face every
// unknown name falls back to.
constexpr const char* DefaultFontFace = "DejaVu Sans";
// Logical pixels per inch of every canvas (screen and bitmaps alike).
constexpr int ScreenPixelsPerInch = 96;

namespace detail {
struct FontResource; // resolved face + metrics cache, shared by every font with the same identity
}

// A font's handle: equal for two fonts exactly when face name (case-insensitive), height, style, pitch and charset
// are equal. Colour is not part of it. Cheap to copy and compare.
class TFontHandle {
public:
    TFontHandle() = default;
    bool IsNull() const { return !FRes; }
    friend bool operator==(const TFontHandle& a, const TFontHandle& b) { return a.FRes == b.FRes; }
    friend bool operator!=(const TFontHandle& a, const TFontHandle& b) { return a.FRes != b.FRes; }
    detail::FontResource* Resource() const { return FRes; }

private:
    friend class TFont;
    explicit TFontHandle(detail::FontResource* res) : FRes(res) {}
    detail::FontResource* FRes = nullptr; // owned by the process-wide font cache, never freed while in use
};

// Text metrics of a font, in pixels (the host's TEXTMETRIC fields the grid reads).
struct TTextMetric {
    int tmHeight = 0; // ascent + descent: the line height
    int tmAscent = 0;
    int tmDescent = 0;
    int tmInternalLeading = 0; // tmHeight - em size
    int tmExternalLeading = 0;
    int tmAveCharWidth = 0; // advance of "x"
    int tmMaxCharWidth = 0;
    int tmWeight = 400;
    int tmOverhang = 0; // 0: outline fonts draw bold and italic without extra width
    uint8_t tmItalic = 0;
    uint8_t tmUnderlined = 0;
    uint8_t tmStruckOut = 0;
    uint8_t tmPitchAndFamily = 0;
    uint8_t tmCharSet = 0;
};

// Base of fonts, brushes and pens: OnChange fires after every effective change.
class TGraphicsObject : public TPersistent {
public:
    HOST_CLASS_NAME(TGraphicsObject)
    TNotifyEvent OnChange;
    // The object that owns this one for name paths (the title of a column for its font, ...); not owned.
    TPersistent* GetOwner() const override { return FOwner; }
    void SetOwner(TPersistent* AOwner) { FOwner = AOwner; }

protected:
    virtual void Changed();

private:
    TPersistent* FOwner = nullptr;
};

// A font as its identity (face, height, style, pitch, charset) and its colour.
class TFont : public TGraphicsObject {
public:
    HOST_CLASS_NAME(TFont)
    TFont();
    ~TFont() override;
    void Assign(TPersistent* Source) override;

    // "MS Sans Serif" by default (the host's dialog font), which resolves to DefaultFontFace.
    const std::string& GetName() const { return FName; }
    void SetName(const std::string& Value);
    // Height in pixels: negative = character (em) height, positive = cell height (em + internal leading).
    // Default -11 (8 point at 96 ppi). 0 means the default height.
    int GetHeight() const { return FHeight; }
    void SetHeight(int Value);
    // Size in points: -Height * 72 / PixelsPerInch, rounded.
    int GetSize() const;
    void SetSize(int Value);
    TFontStyles GetStyle() const { return FStyle; }
    void SetStyle(TFontStyles Value);
    TColor GetColor() const { return FColor; }
    void SetColor(TColor Value);
    TFontPitch GetPitch() const { return FPitch; }
    void SetPitch(TFontPitch Value);
    TFontCharset GetCharset() const { return FCharset; }
    void SetCharset(TFontCharset Value);
    int GetPixelsPerInch() const { return FPixelsPerInch; }
    void SetPixelsPerInch(int Value);

    // The cached resource for this identity; resolves it on first use (Fontconfig), never again afterwards.
    TFontHandle GetHandle() const;
    // Metrics and measuring through the cached glyph advances (no drawing surface needed).
    const TTextMetric& Metrics() const;
    int TextWidth(const std::string& Text) const;

private:
    void FontChanged();
    std::string FName;
    int FHeight = -11;
    TFontStyles FStyle;
    TColor FColor = clWindowText;
    TFontPitch FPitch = fpDefault;
    TFontCharset FCharset = DEFAULT_CHARSET;
    int FPixelsPerInch = ScreenPixelsPerInch;
    mutable detail::FontResource* FResource = nullptr; // cache of GetHandle, cleared by every change
};

enum TBrushStyle { bsSolid, bsClear, bsHorizontal, bsVertical, bsFDiagonal, bsBDiagonal, bsCross, bsDiagCross };

// The fill of a canvas: a colour and a style.
class TBrush : public TGraphicsObject {
public:
    HOST_CLASS_NAME(TBrush)
    void Assign(TPersistent* Source) override;
    TColor GetColor() const { return FColor; }
    void SetColor(TColor Value);
    // bsClear: fills and text backgrounds leave the destination as it is. Setting a colour on a clear brush makes
    // it solid again, as the host does.
    TBrushStyle GetStyle() const { return FStyle; }
    void SetStyle(TBrushStyle Value);

private:
    TColor FColor = clWhite;
    TBrushStyle FStyle = bsSolid;
};

enum TPenStyle { psSolid, psDash, psDot, psDashDot, psDashDotDot, psClear, psInsideFrame };
enum TPenMode { pmBlack, pmWhite, pmNop, pmNot, pmCopy, pmNotCopy, pmXor };

// The line of a canvas: a colour, a width, a style and a mode.
class TPen : public TGraphicsObject {
public:
    HOST_CLASS_NAME(TPen)
    void Assign(TPersistent* Source) override;
    TColor GetColor() const { return FColor; }
    void SetColor(TColor Value);
    // Width in pixels; values below 1 count as 1.
    int GetWidth() const { return FWidth; }
    void SetWidth(int Value);
    TPenStyle GetStyle() const { return FStyle; }
    void SetStyle(TPenStyle Value);
    TPenMode GetMode() const { return FMode; }
    void SetMode(TPenMode Value);

private:
    TColor FColor = clBlack;
    int FWidth = 1;
    TPenStyle FStyle = psSolid;
    TPenMode FMode = pmCopy;
};

// ---------------------------------------------------------------------------------------------------------------
// Surfaces
// ---------------------------------------------------------------------------------------------------------------

namespace detail {
struct SurfaceImpl;
}

constexpr int MaxSurfaceSide = 32768;

// A reference-counted ARGB32 pixel buffer (premultiplied alpha, one native-endian uint32_t per pixel,
// 0xAARRGGBB). Windows own one per top-level window; bitmaps own one each. Use through PSurface.
class TSurface {
public:
    // Width and height from 0 to MaxSurfaceSide; EOutOfResources beyond, EInvalidOperation for negatives.
    // The pixels start transparent black (0).
    static std::shared_ptr<TSurface> Create(int Width, int Height);
    ~TSurface();
    TSurface(const TSurface&) = delete;
    TSurface& operator=(const TSurface&) = delete;

    int Width() const { return FWidth; }
    int Height() const { return FHeight; }
    int Stride() const { return FWidth * 4; } // bytes per row
    // The pixels, row after row. Writers outside the canvas must call MarkDirty afterwards.
    uint32_t* Pixels() { return FPixels.data(); }
    const uint32_t* Pixels() const { return FPixels.data(); }
    void MarkDirty();

    // Resizes, keeping the overlapping top-left part; new pixels are transparent black. Same limits as Create.
    // Canvases drawing on this surface stay valid.
    void SetSize(int Width, int Height);
    // The colour at (X, Y) as $00BBGGRR (alpha dropped, un-premultiplied); clNone outside the surface.
    TColor GetPixel(int X, int Y) const;
    void SetPixel(int X, int Y, TColor Color);
    // Fills R (clipped to the surface) with an opaque colour.
    void Fill(const TRect& R, TColor Color);
    // Moves the pixels of R by (DX, DY), clipped to Clip (and to the surface): what lands outside Clip is dropped,
    // what is uncovered keeps its old pixels (the window will repaint it). For ScrollWindow.
    void Scroll(const TRect& R, int DX, int DY, const TRect& Clip);
    // Writes the surface as a PNG file; EFCreateError when the file cannot be written.
    void SaveToPNG(const std::string& Path) const;

    detail::SurfaceImpl* Impl() const { return FImpl.get(); }

private:
    TSurface(int Width, int Height);
    int FWidth = 0;
    int FHeight = 0;
    std::vector<uint32_t> FPixels;
    std::unique_ptr<detail::SurfaceImpl> FImpl; // the drawing library's view of the pixels
};
using PSurface = std::shared_ptr<TSurface>;

// ---------------------------------------------------------------------------------------------------------------
// Canvas
// ---------------------------------------------------------------------------------------------------------------

namespace detail {
struct CanvasState; // clip region, mapping, text settings, saved-state stack, drawing-library context
}

using HDC = TCanvas*;

// A clip or update region: a set of device-space rectangles (non-overlapping, row bands).
class TRegion {
public:
    TRegion() = default;
    explicit TRegion(const TRect& R);
    bool IsEmpty() const { return FRects.empty(); }
    const std::vector<TRect>& Rects() const { return FRects; }
    TRect Bounds() const;
    bool Contains(int X, int Y) const;
    void Intersect(const TRect& R);
    void Intersect(const TRegion& Other);
    void Subtract(const TRect& R);
    void Union(const TRect& R);
    void Offset(int DX, int DY);
    friend bool operator==(const TRegion& a, const TRegion& b) { return a.FRects == b.FRects; }

private:
    void Normalize();
    std::vector<TRect> FRects;
};

enum TCanvasOrientation { coLeftToRight, coRightToLeft };
enum TCopyMode { cmSrcCopy, cmSrcPaint, cmSrcAnd, cmSrcInvert, cmDstInvert, cmBlackness, cmWhiteness, cmPatCopy };

// A drawing surface: text, shapes, copies between canvases, clipping and the mapping of coordinates.
class TCanvas : public TPersistent {
public:
    HOST_CLASS_NAME(TCanvas)
    TCanvas();
    ~TCanvas() override;

    // --- Target -------------------------------------------------------------------------------------------------
    // Draws onto Surface with the device origin at Origin (surface coordinates) and nothing outside BaseClip
    // (device coordinates; an empty BaseClip draws nothing). Without BaseClip the canvas may draw on the whole
    // surface from Origin on, following the surface when it is resized (bitmaps). Resets the clip region, the
    // mapping and the saved-state stack. A window's canvas: origin = client area's top-left, base clip = the
    // visible part of the client rectangle.
    void SetSurface(PSurface Surface, TPoint Origin = {});
    void SetSurface(PSurface Surface, TPoint Origin, TRect BaseClip);
    // Detaches the surface (drawing becomes a no-op; measuring still works).
    void ReleaseSurface();
    const PSurface& Surface() const { return FSurface; }
    TPoint SurfaceOrigin() const { return FOrigin; }
    // The HDC of the host's drawing calls: this canvas, after RequiredState made sure it has a target.
    HDC GetHandle();
    bool HandleAllocated() const { return FSurface != nullptr; }
    // The rectangle the canvas may draw in, in logical coordinates (the clip region's bounds).
    TRect GetClipRect();

    // --- Tools --------------------------------------------------------------------------------------------------
    TFont* GetFont() const { return FFont.get(); }
    void SetFont(TFont* Value) { FFont->Assign(Value); }
    TBrush* GetBrush() const { return FBrush.get(); }
    void SetBrush(TBrush* Value) { FBrush->Assign(Value); }
    TPen* GetPen() const { return FPen.get(); }
    void SetPen(TPen* Value) { FPen->Assign(Value); }
    TPoint GetPenPos() const { return FPenPos; }
    void SetPenPos(TPoint Value) { FPenPos = Value; }
    TCopyMode GetCopyMode() const { return FCopyMode; }
    void SetCopyMode(TCopyMode Value) { FCopyMode = Value; }
    // ExtTextOut options added to every TextOut/TextRect (ETO_RTLREADING for right-to-left reading order).
    int GetTextFlags() const { return FTextFlags; }
    void SetTextFlags(int Value) { FTextFlags = Value; }
    // coRightToLeft while a mirrored mapping (window extent with negative x) is set.
    TCanvasOrientation GetCanvasOrientation() const;

    // --- Drawing ------------------------------------------------------------------------------------------------
    // Fill with the brush (nothing for bsClear). Rectangles are normalised (Left > Right allowed).
    void FillRect(const TRect& R);
    // One-pixel frame in the brush colour.
    void FrameRect(const TRect& R);
    // Pen outline (inside R) and brush interior.
    void Rectangle(int X1, int Y1, int X2, int Y2);
    void Rectangle(const TRect& R) { Rectangle(R.Left, R.Top, R.Right, R.Bottom); }
    void Ellipse(int X1, int Y1, int X2, int Y2);
    // Lines with the pen from PenPos; the end point itself is not drawn (the host's line rule).
    void MoveTo(int X, int Y);
    void LineTo(int X, int Y);
    void Polyline(const std::vector<TPoint>& Points);
    // Filled with the brush, outlined with the pen.
    void Polygon(const std::vector<TPoint>& Points);
    // Dotted frame (every other pixel inverted), drawn twice it disappears.
    void DrawFocusRect(const TRect& R);
    TColor GetPixel(int X, int Y);
    void SetPixel(int X, int Y, TColor Color);

    // Text at (X, Y) = top-left of the text box, with the font colour; the box is filled with the brush unless
    // the brush is clear. Moves PenPos to the end of the text.
    void TextOut(int X, int Y, const std::string& Text);
    // Fills R with the brush (unless bsClear), then draws Text at (X, Y), clipped to R.
    void TextRect(const TRect& R, int X, int Y, const std::string& Text);
    TSize TextExtent(const std::string& Text);
    int TextWidth(const std::string& Text);
    int TextHeight(const std::string& Text);
    // The byte offsets at which the clusters of Text start, in order, then Text.size(): a cluster is what the
    // font's shaping draws as one (a letter with its marks, a ligature, an emoji sequence), one character in text
    // that needs no shaping. Text is cut, wrapped and shortened only there.
    std::vector<size_t> TextClusterBounds(const std::string& Text);

    // Copies Source's rectangle SourceRect onto Dest of this canvas, stretched to fit. A rectangle with Left > Right
    // (or Top > Bottom) mirrors the copy. Both canvases may be the same.
    void CopyRect(const TRect& Dest, TCanvas* Source, const TRect& SourceRect);
    // Draws Graphic at its natural size at (X, Y), honouring its transparency.
    void Draw(int X, int Y, TGraphic* Graphic);
    // Draws Graphic stretched into R.
    void StretchDraw(const TRect& R, TGraphic* Graphic);

    // --- Lock ---------------------------------------------------------------------------------------------------
    // Lock counts nested uses of a canvas shared between painters (the grids' shared text bitmap). Single-threaded
    // here: Lock only counts; TryLock fails while locked.
    void Lock();
    void Unlock();
    bool TryLock();
    int GetLockCount() const { return FLockCount; }

    TNotifyEvent OnChange;
    TNotifyEvent OnChanging;

    // For the host's drawing functions (host/win/Gdi.h) and the backends; not for applications.
    detail::CanvasState* State() const { return FState.get(); }

protected:
    // Called when a drawing call needs a target and there is none. A window canvas attaches its window's surface
    // here; the base does nothing (drawing stays a no-op).
    virtual void CreateHandle() {}
    void RequiredState();
    virtual void Changing();
    virtual void Changed();

private:
    friend struct detail::CanvasState;
    std::unique_ptr<TFont> FFont;
    std::unique_ptr<TBrush> FBrush;
    std::unique_ptr<TPen> FPen;
    TPoint FPenPos;
    TCopyMode FCopyMode = cmSrcCopy;
    int FTextFlags = 0;
    int FLockCount = 0;
    PSurface FSurface;
    TPoint FOrigin;
    std::unique_ptr<detail::CanvasState> FState;
};

// ---------------------------------------------------------------------------------------------------------------
// Graphics, bitmaps, pictures
// ---------------------------------------------------------------------------------------------------------------

// Base of drawable images. Width/Height 0 = empty.
class TGraphic : public TPersistent {
public:
    HOST_CLASS_NAME(TGraphic)
    virtual bool Empty() const = 0;
    virtual int GetWidth() const = 0;
    virtual int GetHeight() const = 0;
    virtual void SetWidth(int Value) = 0;
    virtual void SetHeight(int Value) = 0;
    // Transparent graphics leave the pixels of their transparent colour (bitmaps) or alpha (PNG) undrawn.
    bool GetTransparent() const { return FTransparent; }
    void SetTransparent(bool Value);
    bool GetModified() const { return FModified; }
    void SetModified(bool Value) { FModified = Value; }

    // Draws the graphic stretched into Rect of ACanvas (Rect may be mirrored, see TCanvas::CopyRect).
    virtual void Draw(TCanvas* ACanvas, const TRect& Rect) = 0;
    // Stream forms of the graphic's own format; load raises EInvalidGraphic on corrupt data and then leaves the
    // graphic as it was.
    virtual void LoadFromStream(TStream* Stream) = 0;
    virtual void SaveToStream(TStream* Stream) = 0;
    void LoadFromFile(const std::string& FileName);
    void SaveToFile(const std::string& FileName);

    TNotifyEvent OnChange;

protected:
    virtual void Changed();
    virtual void TransparentChanged() { Changed(); }

private:
    bool FTransparent = false;
    bool FModified = false;
};

enum TTransparentMode { tmAuto, tmFixed };
enum TPixelFormat { pfDevice, pf1bit, pf4bit, pf8bit, pf15bit, pf16bit, pf24bit, pf32bit, pfCustom };

// A bitmap: a surface of its own and a canvas on it. Streams in BMP (SaveToStream) and loads BMP or PNG.
class TBitmap : public TGraphic {
public:
    HOST_CLASS_NAME(TBitmap)
    TBitmap();
    // A bitmap of the given size, filled white (as a new bitmap of the host is).
    TBitmap(int Width, int Height);
    ~TBitmap() override;
    void Assign(TPersistent* Source) override;

    bool Empty() const override { return FWidth == 0 || FHeight == 0; }
    int GetWidth() const override { return FWidth; }
    int GetHeight() const override { return FHeight; }
    // Resizing keeps the overlapping pixels; new pixels are white. Over MaxSurfaceSide: EOutOfResources,
    // negative: EInvalidGraphic; the bitmap then keeps its size.
    void SetWidth(int Value) override;
    void SetHeight(int Value) override;
    void SetSize(int AWidth, int AHeight);

    TCanvas* GetCanvas();
    const PSurface& Surface() const { return FSurface; }

    // tmAuto: the transparent colour is the bottom-left pixel; tmFixed: TransparentColor as set.
    TTransparentMode GetTransparentMode() const { return FTransparentMode; }
    void SetTransparentMode(TTransparentMode Value);
    // Setting a colour switches the mode to tmFixed; clDefault switches back to tmAuto.
    TColor GetTransparentColor() const;
    void SetTransparentColor(TColor Value);
    // Palette handling does not exist on a true-colour surface; the flag is kept for callers that set it.
    bool GetIgnorePalette() const { return FIgnorePalette; }
    void SetIgnorePalette(bool Value) { FIgnorePalette = Value; }
    TPixelFormat GetPixelFormat() const { return FPixelFormat; }
    void SetPixelFormat(TPixelFormat Value) { FPixelFormat = Value; }
    bool GetMonochrome() const { return FPixelFormat == pf1bit; }

    void Draw(TCanvas* ACanvas, const TRect& Rect) override;
    // Loads BMP (1/4/8/16/24/32 bit, uncompressed or RLE) or PNG, sniffed from the data.
    void LoadFromStream(TStream* Stream) override;
    // Saves a 24-bit BMP (32-bit when the bitmap has alpha).
    void SaveToStream(TStream* Stream) override;
    void LoadFromBytes(const void* Data, size_t Size);
    // Loads a bitmap resource registered under Name (case-insensitive); EResNotFound when there is none.
    void LoadFromResourceName(const std::string& Name);
    void SaveToPNG(const std::string& Path) const;
    void Dormant() {}
    void FreeImage() {}

private:
    void EnsureSurface();
    void Resize(int AWidth, int AHeight);
    void AdoptSurface(PSurface S, bool HasAlpha);
    int FWidth = 0;
    int FHeight = 0;
    PSurface FSurface;
    std::unique_ptr<TCanvas> FCanvas;
    TTransparentMode FTransparentMode = tmAuto;
    TColor FTransparentColor = clDefault;
    bool FIgnorePalette = false;
    bool FHasAlpha = false; // loaded with real alpha (PNG); drawn with alpha blending
    TPixelFormat FPixelFormat = pfDevice;
};

// A container for one graphic of any kind. Assign accepts a TPicture, any TGraphic (copied), or any persistent
// that implements IStreamPersist (a graphic field): its saved data is sniffed (PNG, BMP, with or without the host's
// graphic-field header) and loaded; empty data clears the picture.
class TPicture : public TPersistent {
public:
    HOST_CLASS_NAME(TPicture)
    TPicture();
    ~TPicture() override;
    void Assign(TPersistent* Source) override;

    // The graphic held, nil when empty. Owned by the picture.
    TGraphic* GetGraphic() const { return FGraphic.get(); }
    // Copies Value (nil clears).
    void SetGraphic(TGraphic* Value);
    // The graphic as a bitmap; when the picture holds something else (or nothing), it is replaced by an empty
    // bitmap first, as the host does.
    TBitmap* GetBitmap();
    bool HasBitmap() const;
    int GetWidth() const { return FGraphic ? FGraphic->GetWidth() : 0; }
    int GetHeight() const { return FGraphic ? FGraphic->GetHeight() : 0; }

    // Sniffs PNG / BMP / the graphic-field header; EInvalidGraphic on unknown or corrupt data (picture unchanged).
    void LoadFromStream(TStream* Stream);
    void SaveToStream(TStream* Stream);
    void LoadFromFile(const std::string& FileName);
    void SaveToFile(const std::string& FileName);

    TNotifyEvent OnChange;

private:
    void Changed();
    std::unique_ptr<TGraphic> FGraphic;
};

// ---------------------------------------------------------------------------------------------------------------
// Bitmap resources
// ---------------------------------------------------------------------------------------------------------------

// The bytes of a file embedded into a library as a resource.
struct TResourceData {
    const unsigned char* Data = nullptr;
    size_t Size = 0;
};

// Registers an embedded file's bytes under Name (stored upper case). The CMake function orv_embed_resources
// generates the calls; the bytes must live as long as the process. Registering a name again replaces it.
void RegisterResource(const std::string& Name, const unsigned char* Data, size_t Size);
// The registered bytes, or nullptr when Name (case-insensitive) is unknown.
const TResourceData* FindResource(const std::string& Name);
// Names of every registered resource, sorted.
std::vector<std::string> ResourceNames();

} // namespace host
