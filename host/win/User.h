// User-style window functions over the host's window tree: queue, focus, capture, cursors, timers, invalidation,
// scrolling, scroll bars, window placement, system metrics and the keyboard state.
//
// These are free functions on HWND, as the window system offers them; the control classes of host/Controls.h call
// them and applications and the grid may too. A function given a window that does not exist (0 or destroyed) does
// nothing and returns 0/false, as the window system does.
#pragma once

#include <cstdint>
#include <string>

#include "host/Messages.h"
#include "host/Types.h"

namespace host {

class TWinControl;

// ---- Message queue ----------------------------------------------------------------------------------------------
constexpr UINT PM_NOREMOVE = 0;
constexpr UINT PM_REMOVE = 1;

// Appends a message to the queue of the window's thread (there is one). Returns false when Wnd does not exist
// (Wnd 0 posts a thread message, delivered to no window).
bool PostMessage(HWND Wnd, UINT Msg, WPARAM W, LPARAM L);
// Delivers the message to the window's control now (its WndProc) and returns the result; 0 for no window.
LRESULT SendMessage(HWND Wnd, UINT Msg, WPARAM W, LPARAM L);
// Looks for the first queued message for Wnd (0 = any window, and thread messages) with Msg in [MsgFilterMin,
// MsgFilterMax] (both 0 = any); copies it into Msg and removes it when RemoveMsg is PM_REMOVE. A pending WM_QUIT
// comes after every posted message and, as the window system does it, whatever the window and range filter say.
bool PeekMessage(TMsg& Msg, HWND Wnd, UINT MsgFilterMin, UINT MsgFilterMax, UINT RemoveMsg);
// Posts WM_QUIT with ExitCode as WParam.
void PostQuitMessage(int ExitCode);
// Delivers a message taken from the queue to its window (thread messages go nowhere).
LRESULT DispatchMessage(const TMsg& Msg);
// Number of messages waiting (a test and diagnostics aid).
int QueuedMessageCount();

// ---- Windows ----------------------------------------------------------------------------------------------------
bool IsWindow(HWND Wnd);
bool IsWindowVisible(HWND Wnd);
bool IsWindowEnabled(HWND Wnd);
// The control that owns a window, or nil.
TWinControl* FindControl(HWND Wnd);
HWND GetParent(HWND Wnd);
// Detaches a window from its parent (NewParent 0) to make it a top-level popup, or moves it under NewParent.
// Returns the previous parent.
HWND SetParent(HWND Wnd, HWND NewParent);
// Window rectangle in screen coordinates; client rectangle (0, 0, client width, client height).
bool GetWindowRect(HWND Wnd, TRect& R);
bool GetClientRect(HWND Wnd, TRect& R);
bool ClientToScreen(HWND Wnd, TPoint& P);
bool ScreenToClient(HWND Wnd, TPoint& P);
// The deepest visible window under a screen point, or 0.
HWND WindowFromPoint(const TPoint& P);

constexpr UINT SWP_NOSIZE = 0x0001;
constexpr UINT SWP_NOMOVE = 0x0002;
constexpr UINT SWP_NOZORDER = 0x0004;
constexpr UINT SWP_NOREDRAW = 0x0008;
constexpr UINT SWP_NOACTIVATE = 0x0010;
constexpr UINT SWP_FRAMECHANGED = 0x0020;
constexpr UINT SWP_SHOWWINDOW = 0x0040;
constexpr UINT SWP_HIDEWINDOW = 0x0080;
constexpr HWND HWND_TOP = 0;
constexpr HWND HWND_TOPMOST = static_cast<HWND>(-1);
// Moves, sizes, shows or hides a window. X, Y are parent client coordinates (screen for a top-level window).
bool SetWindowPos(HWND Wnd, HWND InsertAfter, int X, int Y, int CX, int CY, UINT Flags);
constexpr int SW_HIDE = 0;
constexpr int SW_SHOWNORMAL = 1;
constexpr int SW_SHOWNOACTIVATE = 4;
constexpr int SW_SHOW = 5;
bool ShowWindow(HWND Wnd, int CmdShow);
bool EnableWindow(HWND Wnd, bool Enable);

// Window styles (the ones the controls and the grid's lists use).
constexpr DWORD WS_OVERLAPPED = 0x00000000;
constexpr DWORD WS_POPUP = 0x80000000;
constexpr DWORD WS_CHILD = 0x40000000;
constexpr DWORD WS_VISIBLE = 0x10000000;
constexpr DWORD WS_DISABLED = 0x08000000;
constexpr DWORD WS_CLIPSIBLINGS = 0x04000000;
constexpr DWORD WS_CLIPCHILDREN = 0x02000000;
constexpr DWORD WS_CAPTION = 0x00C00000;
constexpr DWORD WS_BORDER = 0x00800000;
constexpr DWORD WS_DLGFRAME = 0x00400000;
constexpr DWORD WS_VSCROLL = 0x00200000;
constexpr DWORD WS_HSCROLL = 0x00100000;
constexpr DWORD WS_SYSMENU = 0x00080000;
constexpr DWORD WS_THICKFRAME = 0x00040000;
constexpr DWORD WS_TABSTOP = 0x00010000;
constexpr DWORD WS_EX_DLGMODALFRAME = 0x00000001;
constexpr DWORD WS_EX_TOPMOST = 0x00000008;
constexpr DWORD WS_EX_TRANSPARENT = 0x00000020; // the pointer passes through to what lies below (hint windows)
constexpr DWORD WS_EX_TOOLWINDOW = 0x00000080;
constexpr DWORD WS_EX_CLIENTEDGE = 0x00000200;
constexpr DWORD WS_EX_RIGHT = 0x00001000;
constexpr DWORD WS_EX_RTLREADING = 0x00002000;
constexpr DWORD WS_EX_LEFTSCROLLBAR = 0x00004000;
constexpr DWORD CS_VREDRAW = 0x0001;
constexpr DWORD CS_HREDRAW = 0x0002;
constexpr DWORD CS_DBLCLKS = 0x0008;
constexpr DWORD CS_SAVEBITS = 0x0800;
DWORD GetWindowStyle(HWND Wnd);
DWORD GetWindowExStyle(HWND Wnd);

// ---- Focus, capture, activation -------------------------------------------------------------------------------
HWND GetFocus();
// Gives Wnd the keyboard focus (WM_KILLFOCUS to the old, WM_SETFOCUS to the new); returns the previous focus.
// A hidden or disabled window does not take the focus (returns 0, focus unchanged).
HWND SetFocus(HWND Wnd);
HWND GetCapture();
// Routes all mouse messages to Wnd until released; the old capture gets WM_CAPTURECHANGED (and CM_... none).
HWND SetCapture(HWND Wnd);
bool ReleaseCapture();
HWND GetActiveWindow();
HWND GetForegroundWindow();
// Nonzero when the key is down now (high bit, as a negative value) or toggled (low bit), from the input state the
// backend and the test helpers keep.
int16_t GetKeyState(int VirtKey);
int16_t GetAsyncKeyState(int VirtKey);

// ---- Cursors ---------------------------------------------------------------------------------------------------
constexpr intptr_t IDC_ARROW = 32512;
constexpr intptr_t IDC_IBEAM = 32513;
constexpr intptr_t IDC_WAIT = 32514;
constexpr intptr_t IDC_CROSS = 32515;
constexpr intptr_t IDC_UPARROW = 32516;
constexpr intptr_t IDC_SIZENWSE = 32642;
constexpr intptr_t IDC_SIZENESW = 32643;
constexpr intptr_t IDC_SIZEWE = 32644;
constexpr intptr_t IDC_SIZENS = 32645;
constexpr intptr_t IDC_SIZEALL = 32646;
constexpr intptr_t IDC_NO = 32648;
constexpr intptr_t IDC_HAND = 32649;
constexpr intptr_t IDC_APPSTARTING = 32650;
constexpr intptr_t IDC_HELP = 32651;
// A system cursor handle (Instance 0 and an IDC_ value); 0 for an unknown one.
HCURSOR LoadCursor(uintptr_t Instance, intptr_t CursorName);
// Makes Cursor the pointer's shape; returns the previous one.
HCURSOR SetCursor(HCURSOR Cursor);
HCURSOR GetCursor();
bool GetCursorPos(TPoint& P);
bool SetCursorPos(int X, int Y);

// ---- Timers ----------------------------------------------------------------------------------------------------
// Starts (or restarts) a timer that posts WM_TIMER (WParam = IDEvent) to Wnd every Elapse ms of the host clock.
// Returns IDEvent, 0 when Wnd does not exist.
uintptr_t SetTimer(HWND Wnd, uintptr_t IDEvent, UINT Elapse);
bool KillTimer(HWND Wnd, uintptr_t IDEvent);
// Milliseconds of the host clock: real time under a display, the virtual clock in headless mode (advanced only by
// TApplication::AdvanceTime), so tests are deterministic.
DWORD GetTickCount();
// The double-click interval in ms.
UINT GetDoubleClickTime();
void SetDoubleClickTime(UINT Ms);

// ---- Painting ----------------------------------------------------------------------------------------------------
// Adds R (client coordinates; nullptr = the whole client area) to the window's update region. Erase asks for
// WM_ERASEBKGND before the next WM_PAINT.
bool InvalidateRect(HWND Wnd, const TRect* R, bool Erase);
// Takes R (nullptr = all) out of the update region.
bool ValidateRect(HWND Wnd, const TRect* R);
// Bounding box of the update region (client coordinates); false when the region is empty.
bool GetUpdateRect(HWND Wnd, TRect& R);
// Paints the window's pending update region now (and its children's), without going through the queue.
bool UpdateWindow(HWND Wnd);
// Non-client repaint of the border and scroll bars.
bool RedrawFrame(HWND Wnd);

constexpr UINT SW_SCROLLCHILDREN = 0x0001;
constexpr UINT SW_INVALIDATE = 0x0002;
constexpr UINT SW_ERASE = 0x0004;
// Moves the pixels of the client area inside Clip (nullptr = all) that lie in Scroll (nullptr = all) by DX, DY
// and adds the uncovered strips to the update region (with SW_INVALIDATE); Update receives their bounding box.
// Pending invalid areas move with the pixels. Returns the region kind (1 = NULLREGION, 2 = SIMPLEREGION).
int ScrollWindowEx(HWND Wnd, int DX, int DY, const TRect* Scroll, const TRect* Clip, void* UpdateRgn, TRect* Update,
                   UINT Flags);
bool ScrollWindow(HWND Wnd, int DX, int DY, const TRect* Scroll, const TRect* Clip);

// ---- Scroll bars (drawn by the host in the window's non-client area) ---------------------------------------------
constexpr UINT SIF_RANGE = 0x0001;
constexpr UINT SIF_PAGE = 0x0002;
constexpr UINT SIF_POS = 0x0004;
constexpr UINT SIF_DISABLENOSCROLL = 0x0008;
constexpr UINT SIF_TRACKPOS = 0x0010;
constexpr UINT SIF_ALL = SIF_RANGE | SIF_PAGE | SIF_POS | SIF_TRACKPOS;
// The range, page and position of a scroll bar, as GetScrollInfo and SetScrollInfo pass them.
struct TScrollInfo {
    UINT cbSize = sizeof(TScrollInfo);
    UINT fMask = 0;
    int nMin = 0;
    int nMax = 0;
    UINT nPage = 0;
    int nPos = 0;
    int nTrackPos = 0;
};
using SCROLLINFO = TScrollInfo;
// Sets the fields fMask names (Pos is clamped to [nMin, nMax - max(nPage - 1, 0)]) and returns the new position;
// Redraw repaints the bar. A bar whose range is empty or fully covered by the page hides itself unless
// SIF_DISABLENOSCROLL is given; showing or hiding a bar changes the client area and sends WM_SIZE.
int SetScrollInfo(HWND Wnd, int Bar, const TScrollInfo& Info, bool Redraw);
bool GetScrollInfo(HWND Wnd, int Bar, TScrollInfo& Info);
int SetScrollPos(HWND Wnd, int Bar, int Pos, bool Redraw);
int GetScrollPos(HWND Wnd, int Bar);
bool SetScrollRange(HWND Wnd, int Bar, int MinPos, int MaxPos, bool Redraw);
bool GetScrollRange(HWND Wnd, int Bar, int& MinPos, int& MaxPos);
bool ShowScrollBar(HWND Wnd, int Bar, bool Show);
// True when the window's bar of that kind is showing.
bool IsScrollBarVisible(HWND Wnd, int Bar);

// ---- System metrics --------------------------------------------------------------------------------------------
constexpr int SM_CXSCREEN = 0;
constexpr int SM_CYSCREEN = 1;
constexpr int SM_CXVSCROLL = 2;
constexpr int SM_CYHSCROLL = 3;
constexpr int SM_CYCAPTION = 4;
constexpr int SM_CXBORDER = 5;
constexpr int SM_CYBORDER = 6;
constexpr int SM_CXDLGFRAME = 7;
constexpr int SM_CYDLGFRAME = 8;
constexpr int SM_CYVTHUMB = 9;
constexpr int SM_CXHTHUMB = 10;
constexpr int SM_CXCURSOR = 13;
constexpr int SM_CYCURSOR = 14;
constexpr int SM_CYVSCROLL = 20;
constexpr int SM_CXHSCROLL = 21;
constexpr int SM_CXMIN = 28;
constexpr int SM_CYMIN = 29;
constexpr int SM_CXFRAME = 32;
constexpr int SM_CYFRAME = 33;
constexpr int SM_CXDOUBLECLK = 36;
constexpr int SM_CYDOUBLECLK = 37;
constexpr int SM_CXEDGE = 45;
constexpr int SM_CYEDGE = 46;
constexpr int SM_CYMENU = 15;
constexpr int SM_CXDRAG = 68;
constexpr int SM_CYDRAG = 69;
constexpr int SM_MOUSEWHEELPRESENT = 75;
// The host's fixed metrics: scroll bars 17 px, edges 2 px, borders 1 px, double-click box 4 px, drag threshold 4 px,
// screen size from the backend (headless: 1280 x 1024).
int GetSystemMetrics(int Index);

// ---- Clipboard ---------------------------------------------------------------------------------------------------
// The backend's clipboard: the system one under SDL2, a process-local one in headless mode. Text is UTF-8.
std::string GetClipboardText();
void SetClipboardText(const std::string& Text);
// Puts Text and its HTML form (a fragment, for programs that paste tables) on the clipboard together: on X both go
// to the system clipboard, elsewhere the SDL2 backend gives it the text alone; the headless backend keeps both.
void SetClipboardTextAndHtml(const std::string& Text, const std::string& Html);
// The HTML form of what the clipboard holds, empty when it holds none (or when another program put text there).
std::string GetClipboardHtml();

// ---- Keyboard layouts and input method ---------------------------------------------------------------------------
using HKL = uintptr_t;
constexpr UINT KLF_ACTIVATE = 1;
// The keyboard layouts are a single default one here; activation is remembered so that save/restore logic works,
// and activating the screen's default layout brings the default input method back (GetActiveImeName).
HKL GetKeyboardLayout(DWORD ThreadId);
HKL ActivateKeyboardLayout(HKL Layout, UINT Flags);

// ---- System locale -----------------------------------------------------------------------------------------------
// Primary language identifiers of the locales the input-method handling cares about.
constexpr int LANG_NEUTRAL = 0x00;
constexpr int LANG_CHINESE = 0x04;
constexpr int LANG_JAPANESE = 0x11;
constexpr int LANG_KOREAN = 0x12;

// The locale the program runs in, as far as text input needs it (its language, and whether it is Far East).
struct TSysLocale {
    int PriLangID = LANG_NEUTRAL;
    bool FarEast = false; // Chinese, Japanese or Korean: text is composed through an input method
};
// The locale of the character type (LC_ALL, then LC_CTYPE, then LANG, as the C library applies them): "ja", "zh"
// and "ko" are Far East; any other language (and an unset, empty, "C" or "POSIX" locale) is LANG_NEUTRAL here.
TSysLocale SysLocaleFromEnvironment();
// The process's locale, read from the environment at start-up. Code that depends on the locale reads it when it
// acts, so tests and applications may assign it.
extern TSysLocale SysLocale;

// The desktop's alert sound (the display backend rings the terminal bell; SDL has no sound of its own for it).
void MessageBeep(UINT Type);
// How many times MessageBeep has been called in this process: what a test reads of a beep on any backend.
int MessageBeepCount();

} // namespace host
