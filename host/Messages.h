// Window and control messages: numbers, the message record TMessage, typed views over it, key codes, shift states.
//
// How a control answers a message: override `void WndProc(TMessage& Message)` (or `DefaultHandler`, which runs for
// whatever WndProc passes on), switch on Message.Msg, read the message through one of the views below
// (`TWMMouse M(Message); M.XPos()`), set Message.Result where the message has a result, and call the inherited
// WndProc for everything else (or to get the base handling first). See host/Controls.h for the dispatch order.
#pragma once

#include <cstdint>
#include <string>

#include "host/Types.h"
#include "host/classes/Sets.h"

namespace host {

using UINT = uint32_t;
using WPARAM = uintptr_t;
using LPARAM = intptr_t;
using LRESULT = intptr_t;
using WORD = uint16_t;
using DWORD = uint32_t;
// A window of the host's window tree; 0 is no window. Every windowed control with a window has one.
using HWND = uintptr_t;
using HCURSOR = intptr_t;
using HMENU = uintptr_t;

// A window message as the window procedures take it: the message number, its two parameters and the result.
struct TMessage {
    UINT Msg = 0;
    WPARAM WParam = 0;
    LPARAM LParam = 0;
    LRESULT Result = 0;
};

// A queued message as PeekMessage hands it out.
struct TMsg {
    HWND hwnd = 0;
    UINT message = 0;
    WPARAM wParam = 0;
    LPARAM lParam = 0;
    DWORD time = 0;
    TPoint pt;
};
using MSG = TMsg;

inline WORD LoWord(uintptr_t v) { return static_cast<WORD>(v & 0xFFFF); }
inline WORD HiWord(uintptr_t v) { return static_cast<WORD>((v >> 16) & 0xFFFF); }
inline LPARAM MakeLParam(int lo, int hi) {
    return static_cast<LPARAM>(static_cast<uint32_t>((static_cast<uint32_t>(hi) & 0xFFFF) << 16 |
                                                     (static_cast<uint32_t>(lo) & 0xFFFF)));
}
inline WPARAM MakeWParam(int lo, int hi) { return static_cast<WPARAM>(static_cast<uint32_t>(MakeLParam(lo, hi))); }
// Signed coordinates packed in a message parameter (a point left of or above the window is negative).
inline int GetXLParam(LPARAM l) { return static_cast<int16_t>(l & 0xFFFF); }
inline int GetYLParam(LPARAM l) { return static_cast<int16_t>((l >> 16) & 0xFFFF); }
inline LPARAM PointToLParam(const TPoint& p) { return MakeLParam(p.X, p.Y); }

// ---- Window messages -------------------------------------------------------------------------------------------
constexpr UINT WM_NULL = 0x0000;
constexpr UINT WM_CREATE = 0x0001;
constexpr UINT WM_DESTROY = 0x0002;
constexpr UINT WM_MOVE = 0x0003;
constexpr UINT WM_SIZE = 0x0005;
constexpr UINT WM_ACTIVATE = 0x0006;
constexpr UINT WM_SETFOCUS = 0x0007;
constexpr UINT WM_KILLFOCUS = 0x0008;
constexpr UINT WM_ENABLE = 0x000A;
constexpr UINT WM_SETTEXT = 0x000C;
constexpr UINT WM_GETTEXT = 0x000D;
constexpr UINT WM_PAINT = 0x000F;
constexpr UINT WM_CLOSE = 0x0010;
constexpr UINT WM_QUIT = 0x0012;
constexpr UINT WM_ERASEBKGND = 0x0014;
constexpr UINT WM_SHOWWINDOW = 0x0018;
constexpr UINT WM_CANCELMODE = 0x001F;
constexpr UINT WM_SETCURSOR = 0x0020;
constexpr UINT WM_MOUSEACTIVATE = 0x0021;
constexpr UINT WM_GETMINMAXINFO = 0x0024;
constexpr UINT WM_WINDOWPOSCHANGED = 0x0047;
constexpr UINT WM_CONTEXTMENU = 0x007B;
constexpr UINT WM_NCCALCSIZE = 0x0083;
constexpr UINT WM_NCHITTEST = 0x0084;
constexpr UINT WM_NCPAINT = 0x0085;
constexpr UINT WM_GETDLGCODE = 0x0087;
constexpr UINT WM_NCMOUSEMOVE = 0x00A0;
constexpr UINT WM_NCLBUTTONDOWN = 0x00A1;
constexpr UINT WM_NCLBUTTONUP = 0x00A2;
constexpr UINT WM_NCLBUTTONDBLCLK = 0x00A3;
constexpr UINT WM_KEYFIRST = 0x0100;
constexpr UINT WM_KEYDOWN = 0x0100;
constexpr UINT WM_KEYUP = 0x0101;
constexpr UINT WM_CHAR = 0x0102;
constexpr UINT WM_SYSKEYDOWN = 0x0104;
constexpr UINT WM_SYSKEYUP = 0x0105;
constexpr UINT WM_SYSCHAR = 0x0106;
constexpr UINT WM_KEYLAST = 0x0108;
constexpr UINT WM_IME_STARTCOMPOSITION = 0x010D;
constexpr UINT WM_IME_ENDCOMPOSITION = 0x010E;
constexpr UINT WM_IME_COMPOSITION = 0x010F;
constexpr UINT WM_COMMAND = 0x0111;
constexpr UINT WM_TIMER = 0x0113;
constexpr UINT WM_HSCROLL = 0x0114;
constexpr UINT WM_VSCROLL = 0x0115;
constexpr UINT WM_MOUSEFIRST = 0x0200;
constexpr UINT WM_MOUSEMOVE = 0x0200;
constexpr UINT WM_LBUTTONDOWN = 0x0201;
constexpr UINT WM_LBUTTONUP = 0x0202;
constexpr UINT WM_LBUTTONDBLCLK = 0x0203;
constexpr UINT WM_RBUTTONDOWN = 0x0204;
constexpr UINT WM_RBUTTONUP = 0x0205;
constexpr UINT WM_RBUTTONDBLCLK = 0x0206;
constexpr UINT WM_MBUTTONDOWN = 0x0207;
constexpr UINT WM_MBUTTONUP = 0x0208;
constexpr UINT WM_MBUTTONDBLCLK = 0x0209;
constexpr UINT WM_MOUSEWHEEL = 0x020A;
constexpr UINT WM_MOUSELAST = 0x020A;
constexpr UINT WM_CAPTURECHANGED = 0x0215;
constexpr UINT WM_IME_SETCONTEXT = 0x0281;
constexpr UINT WM_IME_NOTIFY = 0x0282;
constexpr UINT WM_IME_CHAR = 0x0286;
constexpr UINT WM_MOUSELEAVE = 0x02A3;
constexpr UINT WM_CUT = 0x0300;
constexpr UINT WM_COPY = 0x0301;
constexpr UINT WM_PASTE = 0x0302;
constexpr UINT WM_CLEAR = 0x0303;
constexpr UINT WM_UNDO = 0x0304;
constexpr UINT WM_USER = 0x0400;

// List box messages the base grid's lists use.
constexpr UINT LB_ADDSTRING = 0x0180;
constexpr UINT LB_SETCURSEL = 0x0186;
constexpr UINT LB_GETCURSEL = 0x0188;
constexpr UINT LB_GETCOUNT = 0x018B;
constexpr UINT LB_SELECTSTRING = 0x018C;
constexpr UINT LB_GETTOPINDEX = 0x018E;
constexpr UINT LB_FINDSTRING = 0x018F;
constexpr UINT LB_SETTOPINDEX = 0x0197;
constexpr UINT LB_GETITEMHEIGHT = 0x01A1;
constexpr UINT LB_ITEMFROMPOINT = 0x01A9;
constexpr UINT LB_ERR = static_cast<UINT>(-1);

// Edit control messages.
constexpr UINT EM_GETSEL = 0x00B0;
constexpr UINT EM_SETSEL = 0x00B1;
constexpr UINT EM_SCROLLCARET = 0x00B7;
constexpr UINT EM_GETMODIFY = 0x00B8;
constexpr UINT EM_SETMODIFY = 0x00B9;
constexpr UINT EM_LIMITTEXT = 0x00C5;
constexpr UINT EM_SETREADONLY = 0x00CF;

// ---- Control messages of the host's control library (not window-system messages) ---------------------------------
constexpr UINT CM_BASE = 0xB000;
constexpr UINT CM_ACTIVATE = CM_BASE + 0;
constexpr UINT CM_DEACTIVATE = CM_BASE + 1;
constexpr UINT CM_GOTFOCUS = CM_BASE + 2;
constexpr UINT CM_LOSTFOCUS = CM_BASE + 3;
constexpr UINT CM_CANCELMODE = CM_BASE + 4;
constexpr UINT CM_DIALOGKEY = CM_BASE + 5;
constexpr UINT CM_DIALOGCHAR = CM_BASE + 6;
constexpr UINT CM_FOCUSCHANGED = CM_BASE + 7;
constexpr UINT CM_PARENTFONTCHANGED = CM_BASE + 8;
constexpr UINT CM_PARENTCOLORCHANGED = CM_BASE + 9;
constexpr UINT CM_HITTEST = CM_BASE + 10;
constexpr UINT CM_VISIBLECHANGED = CM_BASE + 11;
constexpr UINT CM_ENABLEDCHANGED = CM_BASE + 12;
constexpr UINT CM_COLORCHANGED = CM_BASE + 13;
constexpr UINT CM_FONTCHANGED = CM_BASE + 14;
constexpr UINT CM_CURSORCHANGED = CM_BASE + 15;
constexpr UINT CM_CTL3DCHANGED = CM_BASE + 16;
constexpr UINT CM_PARENTCTL3DCHANGED = CM_BASE + 17;
constexpr UINT CM_TEXTCHANGED = CM_BASE + 18;
constexpr UINT CM_MOUSEENTER = CM_BASE + 19;
constexpr UINT CM_MOUSELEAVE = CM_BASE + 20;
constexpr UINT CM_MENUCHANGED = CM_BASE + 21;
constexpr UINT CM_APPKEYDOWN = CM_BASE + 22;
constexpr UINT CM_APPSYSCOMMAND = CM_BASE + 23;
constexpr UINT CM_BUTTONPRESSED = CM_BASE + 24;
constexpr UINT CM_SHOWINGCHANGED = CM_BASE + 25;
constexpr UINT CM_ENTER = CM_BASE + 26;
constexpr UINT CM_EXIT = CM_BASE + 27;
constexpr UINT CM_DESIGNHITTEST = CM_BASE + 28;
constexpr UINT CM_ICONCHANGED = CM_BASE + 29;
constexpr UINT CM_WANTSPECIALKEY = CM_BASE + 30;
constexpr UINT CM_INVOKEHELP = CM_BASE + 31;
constexpr UINT CM_WINDOWHOOK = CM_BASE + 32;
constexpr UINT CM_RELEASE = CM_BASE + 33;
constexpr UINT CM_SHOWHINTCHANGED = CM_BASE + 34;
constexpr UINT CM_PARENTSHOWHINTCHANGED = CM_BASE + 35;
constexpr UINT CM_SYSCOLORCHANGE = CM_BASE + 36;
constexpr UINT CM_WININICHANGE = CM_BASE + 37;
constexpr UINT CM_FONTCHANGE = CM_BASE + 38;
constexpr UINT CM_TIMECHANGE = CM_BASE + 39;
constexpr UINT CM_TABSTOPCHANGED = CM_BASE + 40;
constexpr UINT CM_UIACTIVATE = CM_BASE + 41;
constexpr UINT CM_UIDEACTIVATE = CM_BASE + 42;
constexpr UINT CM_DOCWINDOWACTIVATE = CM_BASE + 43;
constexpr UINT CM_CONTROLLISTCHANGE = CM_BASE + 44;
constexpr UINT CM_GETDATALINK = CM_BASE + 45;
constexpr UINT CM_CHILDKEY = CM_BASE + 46;
constexpr UINT CM_DRAG = CM_BASE + 47;
constexpr UINT CM_HINTSHOW = CM_BASE + 48;
constexpr UINT CM_DIALOGHANDLE = CM_BASE + 49;
constexpr UINT CM_ISTOOLCONTROL = CM_BASE + 50;
constexpr UINT CM_RECREATEWND = CM_BASE + 51;
constexpr UINT CM_INVALIDATE = CM_BASE + 52;
constexpr UINT CM_SYSFONTCHANGED = CM_BASE + 53;
constexpr UINT CM_CONTROLCHANGE = CM_BASE + 54;
constexpr UINT CM_CHANGED = CM_BASE + 55;
constexpr UINT CM_DOCKCLIENT = CM_BASE + 56;
constexpr UINT CM_UNDOCKCLIENT = CM_BASE + 57;
constexpr UINT CM_FLOAT = CM_BASE + 58;
constexpr UINT CM_BORDERCHANGED = CM_BASE + 59;
constexpr UINT CM_BIDIMODECHANGED = CM_BASE + 60;
constexpr UINT CM_PARENTBIDIMODECHANGED = CM_BASE + 61;
constexpr UINT CM_ALLCHILDRENFLIPPED = CM_BASE + 62;
constexpr UINT CM_ACTIONUPDATE = CM_BASE + 63;
constexpr UINT CM_ACTIONEXECUTE = CM_BASE + 64;
constexpr UINT CM_HINTSHOWPAUSE = CM_BASE + 65;
constexpr UINT CM_DOCKNOTIFICATION = CM_BASE + 68;
constexpr UINT CM_MOUSEWHEEL = CM_BASE + 67;
static_assert(CM_EXIT == 0xB01B && CM_DESIGNHITTEST == 0xB01C && CM_HINTSHOW == 0xB030 &&
              CM_BIDIMODECHANGED == 0xB03C && CM_HINTSHOWPAUSE == 0xB041 && CM_MOUSELEAVE == 0xB014 &&
              CM_FONTCHANGED == 0xB00E && CM_PARENTFONTCHANGED == 0xB008 && CM_CANCELMODE == 0xB004);

// Notifications the parent reflects back to the control that caused them.
constexpr UINT CN_BASE = 0xBC00;
constexpr UINT CN_COMMAND = CN_BASE + WM_COMMAND;
constexpr UINT CN_KEYDOWN = CN_BASE + WM_KEYDOWN;
constexpr UINT CN_CHAR = CN_BASE + WM_CHAR;

// ---- Message parameters ----------------------------------------------------------------------------------------
// WM_SIZE kinds.
constexpr WPARAM SIZE_RESTORED = 0;
constexpr WPARAM SIZE_MINIMIZED = 1;
constexpr WPARAM SIZE_MAXIMIZED = 2;

// Mouse key flags of mouse messages.
constexpr WPARAM MK_LBUTTON = 0x0001;
constexpr WPARAM MK_RBUTTON = 0x0002;
constexpr WPARAM MK_SHIFT = 0x0004;
constexpr WPARAM MK_CONTROL = 0x0008;
constexpr WPARAM MK_MBUTTON = 0x0010;
constexpr int WHEEL_DELTA = 120;

// Hit-test codes of WM_NCHITTEST and WM_SETCURSOR.
constexpr int HTERROR = -2;
constexpr int HTTRANSPARENT = -1;
constexpr int HTNOWHERE = 0;
constexpr int HTCLIENT = 1;
constexpr int HTCAPTION = 2;
constexpr int HTHSCROLL = 6;
constexpr int HTVSCROLL = 7;
constexpr int HTBORDER = 18;

// WM_GETDLGCODE answers.
constexpr LRESULT DLGC_WANTARROWS = 0x0001;
constexpr LRESULT DLGC_WANTTAB = 0x0002;
constexpr LRESULT DLGC_WANTALLKEYS = 0x0004;
constexpr LRESULT DLGC_WANTMESSAGE = 0x0004;
constexpr LRESULT DLGC_HASSETSEL = 0x0008;
constexpr LRESULT DLGC_DEFPUSHBUTTON = 0x0010;
constexpr LRESULT DLGC_UNDEFPUSHBUTTON = 0x0020;
constexpr LRESULT DLGC_RADIOBUTTON = 0x0040;
constexpr LRESULT DLGC_WANTCHARS = 0x0080;
constexpr LRESULT DLGC_STATIC = 0x0100;
constexpr LRESULT DLGC_BUTTON = 0x2000;

// Scroll codes of WM_HSCROLL / WM_VSCROLL.
constexpr int SB_LINEUP = 0;
constexpr int SB_LINELEFT = 0;
constexpr int SB_LINEDOWN = 1;
constexpr int SB_LINERIGHT = 1;
constexpr int SB_PAGEUP = 2;
constexpr int SB_PAGELEFT = 2;
constexpr int SB_PAGEDOWN = 3;
constexpr int SB_PAGERIGHT = 3;
constexpr int SB_THUMBPOSITION = 4;
constexpr int SB_THUMBTRACK = 5;
constexpr int SB_TOP = 6;
constexpr int SB_LEFT = 6;
constexpr int SB_BOTTOM = 7;
constexpr int SB_RIGHT = 7;
constexpr int SB_ENDSCROLL = 8;
// Scroll bar selectors of the scroll functions.
constexpr int SB_HORZ = 0;
constexpr int SB_VERT = 1;
constexpr int SB_CTL = 2;
constexpr int SB_BOTH = 3;

// WM_ACTIVATE states.
constexpr WPARAM WA_INACTIVE = 0;
constexpr WPARAM WA_ACTIVE = 1;
constexpr WPARAM WA_CLICKACTIVE = 2;

// WM_MOUSEACTIVATE answers.
constexpr LRESULT MA_ACTIVATE = 1;
constexpr LRESULT MA_NOACTIVATE = 3;

// ---- Virtual key codes -----------------------------------------------------------------------------------------
constexpr WORD VK_LBUTTON = 0x01;
constexpr WORD VK_RBUTTON = 0x02;
constexpr WORD VK_CANCEL = 0x03;
constexpr WORD VK_MBUTTON = 0x04;
constexpr WORD VK_BACK = 0x08;
constexpr WORD VK_TAB = 0x09;
constexpr WORD VK_CLEAR = 0x0C;
constexpr WORD VK_RETURN = 0x0D;
constexpr WORD VK_SHIFT = 0x10;
constexpr WORD VK_CONTROL = 0x11;
constexpr WORD VK_MENU = 0x12;
constexpr WORD VK_PAUSE = 0x13;
constexpr WORD VK_CAPITAL = 0x14;
constexpr WORD VK_ESCAPE = 0x1B;
constexpr WORD VK_SPACE = 0x20;
constexpr WORD VK_PRIOR = 0x21;
constexpr WORD VK_NEXT = 0x22;
constexpr WORD VK_END = 0x23;
constexpr WORD VK_HOME = 0x24;
constexpr WORD VK_LEFT = 0x25;
constexpr WORD VK_UP = 0x26;
constexpr WORD VK_RIGHT = 0x27;
constexpr WORD VK_DOWN = 0x28;
constexpr WORD VK_SNAPSHOT = 0x2C;
constexpr WORD VK_INSERT = 0x2D;
constexpr WORD VK_DELETE = 0x2E;
constexpr WORD VK_HELP = 0x2F;
// '0'..'9' and 'A'..'Z' are their ASCII codes.
constexpr WORD VK_LWIN = 0x5B;
constexpr WORD VK_RWIN = 0x5C;
constexpr WORD VK_APPS = 0x5D;
constexpr WORD VK_NUMPAD0 = 0x60;
constexpr WORD VK_NUMPAD9 = 0x69;
constexpr WORD VK_MULTIPLY = 0x6A;
constexpr WORD VK_ADD = 0x6B;
constexpr WORD VK_SEPARATOR = 0x6C;
constexpr WORD VK_SUBTRACT = 0x6D;
constexpr WORD VK_DECIMAL = 0x6E;
constexpr WORD VK_DIVIDE = 0x6F;
constexpr WORD VK_F1 = 0x70;
constexpr WORD VK_F2 = 0x71;
constexpr WORD VK_F3 = 0x72;
constexpr WORD VK_F4 = 0x73;
constexpr WORD VK_F5 = 0x74;
constexpr WORD VK_F6 = 0x75;
constexpr WORD VK_F7 = 0x76;
constexpr WORD VK_F8 = 0x77;
constexpr WORD VK_F9 = 0x78;
constexpr WORD VK_F10 = 0x79;
constexpr WORD VK_F11 = 0x7A;
constexpr WORD VK_F12 = 0x7B;
constexpr WORD VK_NUMLOCK = 0x90;
constexpr WORD VK_SCROLL = 0x91;
constexpr WORD VK_LSHIFT = 0xA0;
constexpr WORD VK_RSHIFT = 0xA1;
constexpr WORD VK_LCONTROL = 0xA2;
constexpr WORD VK_RCONTROL = 0xA3;
constexpr WORD VK_LMENU = 0xA4;
constexpr WORD VK_RMENU = 0xA5;
constexpr WORD VK_PROCESSKEY = 0xE5;

// Bit 29 of a key message's LParam: Alt was down (WM_SYSKEYDOWN).
constexpr LPARAM KF_ALTDOWN_LPARAM = 0x20000000;

// ---- Shift states and mouse buttons ----------------------------------------------------------------------------
enum TShiftStateFlag { ssShift, ssAlt, ssCtrl, ssLeft, ssRight, ssMiddle, ssDouble };
using TShiftState = TSet<TShiftStateFlag>;
enum TMouseButton { mbLeft, mbRight, mbMiddle };

// Shift state of a mouse message's key flags (Alt from the keyboard state).
TShiftState KeysToShiftState(WPARAM Keys);
// Shift state of a key message's LParam plus the current keyboard state.
TShiftState KeyDataToShiftState(LPARAM KeyData);

// ---- Typed views over TMessage ----------------------------------------------------------------------------------
// A view reads and writes the TMessage it was made from; it is cheap to make and must not outlive the message.
struct TMessageView {
    explicit TMessageView(TMessage& M) : Message(M) {}
    TMessage& Message;
    UINT Msg() const { return Message.Msg; }
    LRESULT Result() const { return Message.Result; }
    void SetResult(LRESULT R) const { Message.Result = R; }
};

// WM_MOUSEMOVE, WM_xBUTTONDOWN/UP/DBLCLK: WParam key flags, LParam client point (signed 16-bit each).
struct TWMMouse : TMessageView {
    using TMessageView::TMessageView;
    WPARAM Keys() const { return Message.WParam; }
    int XPos() const { return GetXLParam(Message.LParam); }
    int YPos() const { return GetYLParam(Message.LParam); }
    TPoint Pos() const { return {XPos(), YPos()}; }
};
using TWMLButtonDown = TWMMouse;
using TWMRButtonDown = TWMMouse;
using TWMMouseMove = TWMMouse;

// WM_MOUSEWHEEL: WParam low = key flags, high = signed wheel delta (+120 per notch away from the user);
// LParam = screen point.
struct TWMMouseWheel : TMessageView {
    using TMessageView::TMessageView;
    WPARAM Keys() const { return LoWord(Message.WParam); }
    int WheelDelta() const { return static_cast<int16_t>(HiWord(Message.WParam)); }
    int XPos() const { return GetXLParam(Message.LParam); }
    int YPos() const { return GetYLParam(Message.LParam); }
    TPoint Pos() const { return {XPos(), YPos()}; }
};

// CM_MOUSEWHEEL (sent to the focused control and then up its parents until one answers 1): WParam low = shift
// state raw bits, high = wheel delta; LParam = screen point.
struct TCMMouseWheel : TMessageView {
    using TMessageView::TMessageView;
    TShiftState ShiftState() const { return TShiftState::FromRaw(LoWord(Message.WParam)); }
    int WheelDelta() const { return static_cast<int16_t>(HiWord(Message.WParam)); }
    TPoint Pos() const { return {GetXLParam(Message.LParam), GetYLParam(Message.LParam)}; }
};

// WM_KEYDOWN/UP, WM_CHAR, WM_SYSKEYDOWN..., CM_DIALOGKEY, CN_KEYDOWN: WParam key code or character, LParam key data.
// CharCode is writable: a handler that sets it to 0 swallows the key.
struct TWMKey : TMessageView {
    using TMessageView::TMessageView;
    WORD CharCode() const { return static_cast<WORD>(Message.WParam); }
    void SetCharCode(WORD C) const { Message.WParam = C; }
    LPARAM KeyData() const { return Message.LParam; }
};
using TWMChar = TWMKey;
using TWMKeyDown = TWMKey;
using TCMDialogKey = TWMKey;

// WM_SIZE: WParam kind, LParam new client width and height.
struct TWMSize : TMessageView {
    using TMessageView::TMessageView;
    WPARAM SizeType() const { return Message.WParam; }
    int Width() const { return LoWord(static_cast<uintptr_t>(Message.LParam)); }
    int Height() const { return HiWord(static_cast<uintptr_t>(Message.LParam)); }
};

// WM_HSCROLL / WM_VSCROLL: WParam low = SB_ code, high = thumb position (SB_THUMBTRACK/POSITION); LParam = the scroll
// bar control, 0 for a window's own bar. Pos is 16 bits here; read GetScrollInfo's nTrackPos for larger ranges.
struct TWMScroll : TMessageView {
    using TMessageView::TMessageView;
    int ScrollCode() const { return static_cast<int16_t>(LoWord(Message.WParam)); }
    int Pos() const { return static_cast<int16_t>(HiWord(Message.WParam)); }
    HWND ScrollBar() const { return static_cast<HWND>(Message.LParam); }
};
using TWMHScroll = TWMScroll;
using TWMVScroll = TWMScroll;

// WM_SETCURSOR: WParam the window under the cursor, LParam low = hit-test code, high = the mouse message.
// Result 1 = cursor set, stop.
struct TWMSetCursor : TMessageView {
    using TMessageView::TMessageView;
    HWND CursorWnd() const { return static_cast<HWND>(Message.WParam); }
    int HitTest() const { return static_cast<int16_t>(LoWord(static_cast<uintptr_t>(Message.LParam))); }
    UINT MouseMsg() const { return HiWord(static_cast<uintptr_t>(Message.LParam)); }
};

// WM_NCHITTEST: LParam screen point; Result a HT* code.
struct TWMNCHitTest : TMessageView {
    using TMessageView::TMessageView;
    int XPos() const { return GetXLParam(Message.LParam); }
    int YPos() const { return GetYLParam(Message.LParam); }
    TPoint Pos() const { return {XPos(), YPos()}; }
};

// WM_SETFOCUS / WM_KILLFOCUS: WParam the window losing (SETFOCUS) or getting (KILLFOCUS) the focus, 0 when none.
struct TWMSetFocus : TMessageView {
    using TMessageView::TMessageView;
    HWND FocusedWnd() const { return static_cast<HWND>(Message.WParam); }
};
using TWMKillFocus = TWMSetFocus;

// WM_TIMER: WParam timer id.
struct TWMTimer : TMessageView {
    using TMessageView::TMessageView;
    uintptr_t TimerID() const { return Message.WParam; }
};

// WM_CONTEXTMENU: WParam the window clicked, LParam screen point ((-1,-1) when from the keyboard).
struct TWMContextMenu : TMessageView {
    using TMessageView::TMessageView;
    HWND hWnd() const { return static_cast<HWND>(Message.WParam); }
    TPoint Pos() const { return {GetXLParam(Message.LParam), GetYLParam(Message.LParam)}; }
};

// WM_ERASEBKGND: WParam the device context (a TCanvas*); Result 1 = erased.
struct TWMEraseBkgnd : TMessageView {
    using TMessageView::TMessageView;
    class TCanvas* DC() const { return reinterpret_cast<class TCanvas*>(Message.WParam); }
};

// WM_PAINT: WParam 0, or a canvas to paint into (a parent painting a child into its own surface).
struct TWMPaint : TMessageView {
    using TMessageView::TMessageView;
    class TCanvas* DC() const { return reinterpret_cast<class TCanvas*>(Message.WParam); }
};

// CM_DESIGNHITTEST: LParam client point; Result 1 = the designer passes the mouse to the control.
using TCMDesignHitTest = TWMMouse;

// CM_MOUSEENTER / CM_MOUSELEAVE: LParam the control (TControl*) the mouse entered or left, 0 for the receiver itself.
struct TCMMouseEnterLeave : TMessageView {
    using TMessageView::TMessageView;
    class TControl* Control() const { return reinterpret_cast<class TControl*>(Message.LParam); }
};

// CM_HINTSHOW: LParam points to the THintInfo (host/Controls.h) the control may change; Result 0 = show, 1 = don't.
// CM_HINTSHOWPAUSE: WParam 1 when a hint is already showing; LParam points to the int pause (ms) the control may
// change. Their views live in host/Controls.h beside THintInfo.

} // namespace host
