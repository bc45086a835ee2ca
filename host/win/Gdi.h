// The host's device-context drawing functions and flags, over TCanvas (an HDC is a canvas pointer).
//
// Coordinates are the canvas's logical ones unless a function says device; see host/Graphics.h for how the
// window/viewport mapping turns one into the other. Every function accepts a nil DC and then does nothing and
// returns 0 / false. Rectangles are exclusive at Right and Bottom; empty ones draw nothing.
#pragma once

#include <cstdint>
#include <string>

#include "host/Graphics.h"

namespace host {

using HRGN = TRegion*; // created by CreateRectRgn, freed by DeleteObject
using HBRUSH = TBrush*;
using COLORREF = TColorRef;

// --- Edges ------------------------------------------------------------------------------------------------------
constexpr unsigned BDR_RAISEDOUTER = 0x0001;
constexpr unsigned BDR_SUNKENOUTER = 0x0002;
constexpr unsigned BDR_RAISEDINNER = 0x0004;
constexpr unsigned BDR_SUNKENINNER = 0x0008;
constexpr unsigned BDR_OUTER = BDR_RAISEDOUTER | BDR_SUNKENOUTER;
constexpr unsigned BDR_INNER = BDR_RAISEDINNER | BDR_SUNKENINNER;
constexpr unsigned BDR_RAISED = BDR_RAISEDOUTER | BDR_RAISEDINNER;
constexpr unsigned BDR_SUNKEN = BDR_SUNKENOUTER | BDR_SUNKENINNER;
constexpr unsigned EDGE_RAISED = BDR_RAISEDOUTER | BDR_RAISEDINNER;
constexpr unsigned EDGE_SUNKEN = BDR_SUNKENOUTER | BDR_SUNKENINNER;
constexpr unsigned EDGE_ETCHED = BDR_SUNKENOUTER | BDR_RAISEDINNER;
constexpr unsigned EDGE_BUMP = BDR_RAISEDOUTER | BDR_SUNKENINNER;

constexpr unsigned BF_LEFT = 0x0001;
constexpr unsigned BF_TOP = 0x0002;
constexpr unsigned BF_RIGHT = 0x0004;
constexpr unsigned BF_BOTTOM = 0x0008;
constexpr unsigned BF_TOPLEFT = BF_TOP | BF_LEFT;
constexpr unsigned BF_TOPRIGHT = BF_TOP | BF_RIGHT;
constexpr unsigned BF_BOTTOMLEFT = BF_BOTTOM | BF_LEFT;
constexpr unsigned BF_BOTTOMRIGHT = BF_BOTTOM | BF_RIGHT;
constexpr unsigned BF_RECT = BF_LEFT | BF_TOP | BF_RIGHT | BF_BOTTOM;
constexpr unsigned BF_DIAGONAL = 0x0010;
constexpr unsigned BF_MIDDLE = 0x0800;
constexpr unsigned BF_SOFT = 0x1000;
constexpr unsigned BF_ADJUST = 0x2000;
constexpr unsigned BF_FLAT = 0x4000;
constexpr unsigned BF_MONO = 0x8000;

// Draws a one- or two-pixel bevel along the chosen sides of R in the 3D colours (outer ring, then inner ring one
// pixel in). BF_MIDDLE fills the inside with clBtnFace, BF_FLAT/BF_MONO draw flat frames, BF_ADJUST shrinks R by
// what was drawn. Returns false for a nil DC.
bool DrawEdge(HDC DC, TRect& R, unsigned Edge, unsigned Flags);
inline bool DrawEdge(HDC DC, const TRect& R, unsigned Edge, unsigned Flags) {
    TRect Copy = R;
    return DrawEdge(DC, Copy, Edge, Flags);
}

// --- Frame controls ---------------------------------------------------------------------------------------------
constexpr unsigned DFC_CAPTION = 1;
constexpr unsigned DFC_MENU = 2;
constexpr unsigned DFC_SCROLL = 3;
constexpr unsigned DFC_BUTTON = 4;

constexpr unsigned DFCS_SCROLLUP = 0x0000;
constexpr unsigned DFCS_SCROLLDOWN = 0x0001;
constexpr unsigned DFCS_SCROLLLEFT = 0x0002;
constexpr unsigned DFCS_SCROLLRIGHT = 0x0003;
constexpr unsigned DFCS_SCROLLCOMBOBOX = 0x0005;
constexpr unsigned DFCS_BUTTONCHECK = 0x0000;
constexpr unsigned DFCS_BUTTONRADIO = 0x0004;
constexpr unsigned DFCS_BUTTON3STATE = 0x0008;
constexpr unsigned DFCS_BUTTONPUSH = 0x0010;
constexpr unsigned DFCS_INACTIVE = 0x0100;
constexpr unsigned DFCS_PUSHED = 0x0200;
constexpr unsigned DFCS_CHECKED = 0x0400;
constexpr unsigned DFCS_HOT = 0x1000;
constexpr unsigned DFCS_FLAT = 0x4000;
constexpr unsigned DFCS_MONO = 0x8000;

// Scroll arrows (DFC_SCROLL), check boxes, radio buttons and push buttons (DFC_BUTTON) in the flat look.
bool DrawFrameControl(HDC DC, const TRect& R, unsigned Type, unsigned State);

// --- Text -------------------------------------------------------------------------------------------------------
constexpr unsigned DT_TOP = 0x00000000;
constexpr unsigned DT_LEFT = 0x00000000;
constexpr unsigned DT_CENTER = 0x00000001;
constexpr unsigned DT_RIGHT = 0x00000002;
constexpr unsigned DT_VCENTER = 0x00000004;
constexpr unsigned DT_BOTTOM = 0x00000008;
constexpr unsigned DT_WORDBREAK = 0x00000010;
constexpr unsigned DT_SINGLELINE = 0x00000020;
constexpr unsigned DT_EXPANDTABS = 0x00000040;
constexpr unsigned DT_TABSTOP = 0x00000080;
constexpr unsigned DT_NOCLIP = 0x00000100;
constexpr unsigned DT_EXTERNALLEADING = 0x00000200;
constexpr unsigned DT_CALCRECT = 0x00000400;
constexpr unsigned DT_NOPREFIX = 0x00000800;
constexpr unsigned DT_INTERNAL = 0x00001000;
constexpr unsigned DT_EDITCONTROL = 0x00002000;
constexpr unsigned DT_PATH_ELLIPSIS = 0x00004000;
constexpr unsigned DT_END_ELLIPSIS = 0x00008000;
constexpr unsigned DT_MODIFYSTRING = 0x00010000;
constexpr unsigned DT_RTLREADING = 0x00020000;
constexpr unsigned DT_WORD_ELLIPSIS = 0x00040000;
constexpr unsigned DT_HIDEPREFIX = 0x00100000;

// Formats Text into R with the DC's font and text colour: lines break at CR, LF, CR LF, and with DT_WORDBREAK at
// spaces where a word would pass R.Right; '&' marks a mnemonic (underlined, "&&" = '&') unless DT_NOPREFIX; tabs
// expand to 8 average characters with DT_EXPANDTABS. The background is filled only in OPAQUE background mode.
// DT_CALCRECT draws nothing and sets R.Right/R.Bottom to the text's extent (R.Right kept as the wrap width with
// DT_WORDBREAK unless a word is wider). Returns the height of the text drawn (or measured); 0 on a nil DC.
int DrawText(HDC DC, const std::string& Text, TRect& R, unsigned Format);
inline int DrawText(HDC DC, const std::string& Text, int Count, TRect& R, unsigned Format) {
    return DrawText(DC, Count < 0 ? Text : Text.substr(0, static_cast<size_t>(Count)), R, Format);
}

constexpr unsigned ETO_OPAQUE = 0x0002;
constexpr unsigned ETO_CLIPPED = 0x0004;
constexpr unsigned ETO_RTLREADING = 0x0080;

// Draws Text at (X, Y) (reference point per SetTextAlign): ETO_OPAQUE fills *R with the background colour first,
// ETO_CLIPPED clips the text to *R, ETO_RTLREADING lays it out right to left. Dx, when given, holds the advance of
// each character (one per UTF-8 code point).
bool ExtTextOut(HDC DC, int X, int Y, unsigned Options, const TRect* R, const std::string& Text,
                const int* Dx = nullptr);
bool TextOut(HDC DC, int X, int Y, const std::string& Text);

constexpr unsigned TA_NOUPDATECP = 0;
constexpr unsigned TA_UPDATECP = 1;
constexpr unsigned TA_LEFT = 0;
constexpr unsigned TA_RIGHT = 2;
constexpr unsigned TA_CENTER = 6;
constexpr unsigned TA_TOP = 0;
constexpr unsigned TA_BOTTOM = 8;
constexpr unsigned TA_BASELINE = 24;
constexpr unsigned TA_RTLREADING = 256;
constexpr unsigned GDI_ERROR = 0xFFFFFFFF;
// Returns the previous alignment.
unsigned SetTextAlign(HDC DC, unsigned Align);
unsigned GetTextAlign(HDC DC);

constexpr int TRANSPARENT = 1;
constexpr int OPAQUE = 2;
// Background mode of text output; a canvas follows its brush (bsClear = TRANSPARENT) until someone sets it.
// Returns the previous mode (0 on a nil DC).
int SetBkMode(HDC DC, int Mode);
int GetBkMode(HDC DC);
COLORREF SetBkColor(HDC DC, COLORREF Color);
COLORREF GetBkColor(HDC DC);
COLORREF SetTextColor(HDC DC, COLORREF Color);
COLORREF GetTextColor(HDC DC);

bool GetTextMetrics(HDC DC, TTextMetric& TM);
bool GetTextExtentPoint32(HDC DC, const std::string& Text, TSize& Size);

// --- Colours ----------------------------------------------------------------------------------------------------
// The default scheme's colour for COLOR_* Index.
COLORREF GetSysColor(int Index);
// The colour the device shows for Color: every canvas is true colour, so Color itself (system colours resolved).
COLORREF GetNearestColor(HDC DC, TColor Color);

// --- Fills, focus, pixels ---------------------------------------------------------------------------------------
int FillRect(HDC DC, const TRect& R, HBRUSH Brush);
int FillRect(HDC DC, const TRect& R, TColor Color);
int FrameRect(HDC DC, const TRect& R, HBRUSH Brush);
bool InvertRect(HDC DC, const TRect& R);
bool DrawFocusRect(HDC DC, const TRect& R);
TColorRef GetPixel(HDC DC, int X, int Y);
TColorRef SetPixel(HDC DC, int X, int Y, TColor Color);
bool MoveToEx(HDC DC, int X, int Y, TPoint* Old = nullptr);
bool LineTo(HDC DC, int X, int Y);
bool Rectangle(HDC DC, int Left, int Top, int Right, int Bottom);

// --- Raster operations ------------------------------------------------------------------------------------------
constexpr uint32_t SRCCOPY = 0x00CC0020;
constexpr uint32_t SRCPAINT = 0x00EE0086;
constexpr uint32_t SRCAND = 0x008800C6;
constexpr uint32_t SRCINVERT = 0x00660046;
constexpr uint32_t NOTSRCCOPY = 0x00330008;
constexpr uint32_t PATCOPY = 0x00F00021;
constexpr uint32_t PATINVERT = 0x005A0049;
constexpr uint32_t DSTINVERT = 0x00550009;
constexpr uint32_t BLACKNESS = 0x00000042;
constexpr uint32_t WHITENESS = 0x00FF0062;

// PATCOPY fills with the canvas's brush, PATINVERT/DSTINVERT invert, BLACKNESS/WHITENESS fill. Negative sizes
// extend to the left/up.
bool PatBlt(HDC DC, int X, int Y, int Width, int Height, uint32_t Rop);
// Copies (SRCCOPY; SRCPAINT = or, SRCAND = and, SRCINVERT = xor, NOTSRCCOPY) from Src to Dest.
bool BitBlt(HDC Dest, int X, int Y, int Width, int Height, HDC Src, int SrcX, int SrcY, uint32_t Rop);
// As BitBlt, scaled; a negative width or height mirrors.
bool StretchBlt(HDC Dest, int X, int Y, int Width, int Height, HDC Src, int SrcX, int SrcY, int SrcWidth, int SrcHeight,
                uint32_t Rop);

// --- Clipping ---------------------------------------------------------------------------------------------------
constexpr int ERROR = 0;
constexpr int NULLREGION = 1;
constexpr int SIMPLEREGION = 2;
constexpr int COMPLEXREGION = 3;
constexpr int RGN_AND = 1;
constexpr int RGN_OR = 2;
constexpr int RGN_XOR = 3;
constexpr int RGN_DIFF = 4;
constexpr int RGN_COPY = 5;

// Regions are in device coordinates.
HRGN CreateRectRgn(int Left, int Top, int Right, int Bottom);
HRGN CreateRectRgnIndirect(const TRect& R);
// Dest := Src1 op Src2 (Src2 unused for RGN_COPY); returns the region kind, ERROR for nil regions.
int CombineRgn(HRGN Dest, HRGN Src1, HRGN Src2, int Mode);
bool PtInRegion(HRGN Rgn, int X, int Y);
int GetRgnBox(HRGN Rgn, TRect& R);
bool OffsetRgn(HRGN Rgn, int DX, int DY);
bool DeleteObject(HRGN Rgn);
// Replaces the clip region by Rgn (copied; the caller still owns it) intersected with the canvas's base clip;
// nil removes the clip region. Returns the region kind.
int SelectClipRgn(HDC DC, HRGN Rgn);
// Clip := Clip * R / Clip - R, with R in logical coordinates. Return the region kind.
int IntersectClipRect(HDC DC, int Left, int Top, int Right, int Bottom);
int ExcludeClipRect(HDC DC, int Left, int Top, int Right, int Bottom);
// The clip region's bounds in logical coordinates.
int GetClipBox(HDC DC, TRect& R);
// Copies the clip region into Rgn: 1 when there is one, 0 when none is set, -1 on error.
int GetClipRgn(HDC DC, HRGN Rgn);

// --- Saved states -----------------------------------------------------------------------------------------------
// Saves clip region, mapping, text alignment, background mode and colours; returns the state's number (>= 1).
int SaveDC(HDC DC);
// Restores state Saved (negative: relative, -1 = the last one) and drops the later ones.
bool RestoreDC(HDC DC, int Saved);

// --- Mapping ----------------------------------------------------------------------------------------------------
constexpr int MM_TEXT = 1;
constexpr int MM_ANISOTROPIC = 8;
// Device = (logical - WindowOrg) * ViewportExt / WindowExt + ViewportOrg. In MM_TEXT extents are (1, 1).
// The right-to-left grid sets window origin (W, 0), window extent (-W, H), viewport extent (W, H): x -> W - x.
int SetMapMode(HDC DC, int Mode);
int GetMapMode(HDC DC);
bool SetWindowOrgEx(HDC DC, int X, int Y, TPoint* Old = nullptr);
bool GetWindowOrgEx(HDC DC, TPoint& P);
bool SetWindowExtEx(HDC DC, int X, int Y, TSize* Old = nullptr);
bool GetWindowExtEx(HDC DC, TSize& S);
bool SetViewportOrgEx(HDC DC, int X, int Y, TPoint* Old = nullptr);
bool GetViewportOrgEx(HDC DC, TPoint& P);
bool SetViewportExtEx(HDC DC, int X, int Y, TSize* Old = nullptr);
bool GetViewportExtEx(HDC DC, TSize& S);
bool LPtoDP(HDC DC, TPoint* Points, int Count);
bool DPtoLP(HDC DC, TPoint* Points, int Count);

// --- Memory DCs -------------------------------------------------------------------------------------------------
// A canvas of its own (no surface until one is attached): measures text like a screen DC. Free with DeleteDC.
HDC CreateCompatibleDC(HDC DC);
bool DeleteDC(HDC DC);

} // namespace host
