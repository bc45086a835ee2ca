// The edit and memo controls: code-point text with caret, selection, clipboard, lines, painting.
#include <algorithm>

#include "host/StdCtrls.h"
#include "host/win/Gdi.h"
#include "host/win/User.h"

namespace host {

// Bytes CharToUtf8 writes for C (a surrogate becomes the three of U+FFFD).
static size_t Utf8Length(TChar C) {
    // Join sizes its string by this count and ByteOffset finds places in FText by it, so each
    // branch here must agree with what Join writes. A mismatch would overrun the string or splice
    // in the middle of a character.
    return C == 0 || C > 0x10FFFF ? 0 : C < 0x80 ? 1 : C < 0x800 ? 2 : C < 0x10000 ? 3 : 4;
}

// UTF-8 of C[From, To), as CharToUtf8 writes each character (0 and values past Unicode write nothing), written
// into a string sized once: a pasted megabyte is encoded in one pass.
static std::string Join(const std::vector<TChar>& C, size_t From = 0, size_t To = std::string::npos) {
    // The default To of npos becomes the end of the vector here; a From at or past the end then
    // gives an empty string.
    To = std::min(To, C.size());
    if (From >= To) return {};
    size_t n = 0;
    for (size_t i = From; i < To; ++i)
        n += Utf8Length(C[i]);
    std::string s(n, '\0');
    char* out = s.data();
    // The second pass writes through a raw pointer with no bounds check and relies on the first
    // pass having counted the same bytes.
    for (size_t i = From; i < To; ++i) {
        TChar c = C[i];
        if (c < 0x80) {
            if (c != 0) *out++ = static_cast<char>(c);
            continue;
        }
        if (c > 0x10FFFF) continue;
        // Surrogates are replaced before the range tests, so they take the three-byte branch they
        // were counted for. U+20AC goes the same way: E0|2, 80|02, 80|2C, giving E2 82 AC.
        if (c >= 0xD800 && c <= 0xDFFF) c = 0xFFFD;
        if (c < 0x800) {
            *out++ = static_cast<char>(0xC0 | (c >> 6));
        } else if (c < 0x10000) {
            *out++ = static_cast<char>(0xE0 | (c >> 12));
            *out++ = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        } else {
            *out++ = static_cast<char>(0xF0 | (c >> 18));
            *out++ = static_cast<char>(0x80 | ((c >> 12) & 0x3F));
            *out++ = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        }
        *out++ = static_cast<char>(0x80 | (c & 0x3F));
    }
    return s;
}

TCustomEdit::TCustomEdit(TComponent* AOwner) : TWinControl(AOwner) {
    FWidth = 121;
    FHeight = 21;
    FTabStop = true;
    FBorderStyle = bsSingle;
    FParentColor = false;
    FColor = clWindow;
    FCursor = crIBeam;
    FControlStyle = TControlStyle{csCaptureMouse, csClickEvents, csSetCaption, csDoubleClicks};
}

TCustomEdit::~TCustomEdit() = default;

void TCustomEdit::CreateParams(TCreateParams& P) { TWinControl::CreateParams(P); }

// Lengths and positions count code points, not bytes of FText: "é" stored as one code point is 1
// here and two bytes there.
int TCustomEdit::GetLength() const { return static_cast<int>(FChars.size()); }
// FSelStart is the fixed end of the selection and FCaret the moving one, and either may be the
// lower. With FSelStart 5 and FCaret 2 the selection starts at 2 and is 3 long.
int TCustomEdit::GetSelStart() const { return std::min(FSelStart, FCaret); }
int TCustomEdit::GetSelLength() const { return std::abs(FCaret - FSelStart); }

// Both ends go to the same place, so setting the start drops the selection. Set the start first
// and the length after it.
void TCustomEdit::SetSelStart(int Value) {
    int v = std::clamp(Value, 0, GetLength());
    FSelStart = FCaret = v;
    ScrollCaretIntoView();
    Invalidate();
}

// The lower end becomes the fixed one and the caret goes to the upper end. In a text of 10, start
// 8 and length 5 give a caret at 10, so the length reads back as 2.
void TCustomEdit::SetSelLength(int Value) {
    int s = GetSelStart();
    FSelStart = s;
    FCaret = std::clamp(s + std::max(0, Value), 0, GetLength());
    ScrollCaretIntoView();
    Invalidate();
}

std::string TCustomEdit::GetSelText() const {
    return Join(FChars, static_cast<size_t>(GetSelStart()), static_cast<size_t>(GetSelStart() + GetSelLength()));
}

// Replaces the selection, or inserts at the caret when there is none; typing and pasting both come
// through here. The old selection goes first so that its room counts: with a limit of 10, a full
// text and 3 selected, 3 characters still fit.
void TCustomEdit::SetSelText(const std::string& Value) {
    int s = GetSelStart(), e = s + GetSelLength();
    FInternalChange = true;
    DeleteRange(s, e);
    FCaret = FSelStart = s;
    InsertText(Value);
    FInternalChange = false;
}

void TCustomEdit::SelectAll() {
    FSelStart = 0;
    FCaret = GetLength();
    Invalidate();
}

// DeleteRange does not call Change, so its callers notify once the caret is where it belongs.
void TCustomEdit::ClearSelection() {
    if (FReadOnly || GetSelLength() == 0) return;
    int s = GetSelStart();
    DeleteRange(s, s + GetSelLength());
    FSelStart = FCaret = s;
    Change();
}

void TCustomEdit::Clear() { SetText(""); }

// With no selection the clipboard keeps what it had.
void TCustomEdit::CopyToClipboard() {
    if (GetSelLength()) SetClipboardText(GetSelText());
}

void TCustomEdit::CutToClipboard() {
    if (FReadOnly) return;
    // The copy has to come first, since ClearSelection removes the text it reads.
    CopyToClipboard();
    ClearSelection();
}

void TCustomEdit::PasteFromClipboard() {
    if (FReadOnly) return;
    std::string t = GetClipboardText();
    // A single-line edit takes the text up to the first line break: "ab\r\ncd" pastes as "ab".
    if (!IsMultiLine()) t.erase(std::find_if(t.begin(), t.end(), [](char c) { return c == '\r' || c == '\n'; }), t.end());
    SetSelText(t);
}

void TCustomEdit::SetReadOnly(bool Value) {
    if (Value == FReadOnly) return;
    FReadOnly = Value;
    Invalidate();
}

// Zero means no limit, and negative values become zero. A text already longer than the new limit
// is not cut; InsertText applies the limit to what is added later.
void TCustomEdit::SetMaxLength(int Value) { FMaxLength = std::max(0, Value); }

void TCustomEdit::SetCharCase(TEditCharCase Value) {
    if (Value == FCharCase) return;
    FCharCase = Value;
    // Text already present is converted once here, and later insertions are converted in
    // InsertText. Going back to ecNormal leaves the text as it stands.
    if (Value != ecNormal) SetText(Value == ecUpperCase ? AnsiUpperCase(GetText()) : AnsiLowerCase(GetText()));
}

void TCustomEdit::SetHideSelection(bool Value) {
    FHideSelection = Value;
    Invalidate();
}

void TCustomEdit::Change() {
    if (OnChange) OnChange(this);
}

// Rebuilds the characters from FText when the text was set as a whole, and starts afresh: caret
// and scrolling at zero, not modified. All of this is done before Change, so a handler sees the
// new state.
void TCustomEdit::CMTextChanged(TMessage& M) {
    (void)M;
    // SetSelText edits FText and FChars itself; reloading in the middle of that would send the
    // caret back to 0.
    if (FInternalChange) return;
    FChars = Utf8ToChars(FText);
    // True while FText is byte for byte what Join would make of FChars. Malformed UTF-8 or a zero
    // byte breaks that, and offsets counted from FChars would then miss their place in FText.
    FTextInStep = IsValidUtf8(FText) && FText.find('\0') == std::string::npos;
    // No caret has index -1, so the next CaretSpot measures again.
    FCaretSpot.Index = -1;
    FSelStart = FCaret = 0;
    FScrollX = FScrollY = 0;
    FModified = false;
    Invalidate();
    Change();
}

void TCustomEdit::CMEnabledChanged(TMessage& M) {
    TWinControl::CMEnabledChanged(M);
    Invalidate();
}

// Inserts at the caret, leaves the caret behind the new text and notifies. It does not remove a
// selection; SetSelText does that beforehand.
void TCustomEdit::InsertText(const std::string& S) {
    std::vector<TChar> add = Utf8ToChars(S);
    // Case is changed before the limit is applied, so the limit counts the characters that really
    // go in.
    if (FCharCase != ecNormal) {
        std::string t = FCharCase == ecUpperCase ? AnsiUpperCase(S) : AnsiLowerCase(S);
        add = Utf8ToChars(t);
    }
    if (FMaxLength > 0) {
        int room = FMaxLength - GetLength();
        if (room <= 0) {
            MessageBeep(0);
            return;
        }
        // What does not fit is cut off: with 8 characters and a limit of 10, inserting "abc" adds
        // "ab".
        if (static_cast<int>(add.size()) > room) add.resize(static_cast<size_t>(room));
    }
    // FText is spliced, not made again: a key typed into a long text costs the key.
    const std::string bytes = Join(add);
    // An FText that is not in step is remade once from the characters still without the insertion;
    // after that ByteOffset can be trusted to point into it.
    if (!FTextInStep) {
        FText = Join(FChars);
        FTextInStep = true;
    }
    FText.insert(ByteOffset(FCaret), bytes);
    // This is asked before the caret moves. The measured caret position can be carried forward if
    // it belongs to this caret and font and no line break goes in. Typing "ab" at column 5 then
    // gives column 7 and adds the width of "ab" to X, without measuring the line again.
    const bool spotHolds = FCaretSpot.Index == FCaret && FCaretSpot.Font == GetFont()->GetHandle() &&
                           std::find(add.begin(), add.end(), static_cast<TChar>('\n')) == add.end();
    FChars.insert(FChars.begin() + FCaret, add.begin(), add.end());
    FCaret += static_cast<int>(add.size());
    FSelStart = FCaret;
    if (spotHolds) {
        FCaretSpot.Index = FCaret;
        FCaretSpot.Col += static_cast<int>(add.size());
        FCaretSpot.X += GetFont()->TextWidth(bytes);
    } else {
        FCaretSpot.Index = -1;
    }
    FModified = true;
    ScrollCaretIntoView();
    Invalidate();
    Change();
}

// Removes [From, To) from both forms of the text, with the bounds clamped and an empty range
// changing nothing. It marks the text modified but leaves Change to the caller.
void TCustomEdit::DeleteRange(int From, int To) {
    From = std::clamp(From, 0, GetLength());
    To = std::clamp(To, From, GetLength());
    if (From == To) return;
    if (FTextInStep) {
        // Both offsets are taken before FChars shrinks, because ByteOffset counts over the
        // characters about to go.
        const size_t a = ByteOffset(From), b = ByteOffset(To);
        FText.erase(a, b - a);
    }
    FChars.erase(FChars.begin() + From, FChars.begin() + To);
    // An FText out of step could not be spliced, so it is made again from the characters that
    // remain.
    if (!FTextInStep) {
        FText = Join(FChars);
        FTextInStep = true;
    }
    FCaretSpot.Index = -1;
    FModified = true;
    // A position inside the range falls to its start and one behind it moves back by the length.
    // Deleting 2 to 5 takes a caret at 7 to 4 and one at 3 to 2.
    if (FCaret > From) FCaret = std::max(From, FCaret - (To - From));
    if (FSelStart > From) FSelStart = std::max(From, FSelStart - (To - From));
    Invalidate();
}

void TCustomEdit::LineOf(int Index, int& Line, int& Col) const {
    Line = 0;
    int start = 0;
    const auto end = FChars.begin() + std::clamp(Index, 0, GetLength());
    for (auto it = std::find(FChars.begin(), end, '\n'); it != end; it = std::find(it + 1, end, '\n')) {
        ++Line;
        start = static_cast<int>(it - FChars.begin()) + 1;
    }
    Col = Index - start;
}

int TCustomEdit::IndexOf(int Line, int Col) const {
    int l = 0, i = 0, n = GetLength();
    while (l < Line && i < n) {
        if (FChars[static_cast<size_t>(i)] == '\n') ++l;
        ++i;
    }
    int start = i;
    while (i < n && FChars[static_cast<size_t>(i)] != '\n' && i - start < Col) ++i;
    return i;
}

// An empty text has one line, and a text ending in a break has an empty last line.
int TCustomEdit::LineCount() const {
    return 1 + static_cast<int>(std::count(FChars.begin(), FChars.end(), static_cast<TChar>('\n')));
}

// Never below 1, since callers divide by it.
int TCustomEdit::LineHeight() { return std::max(1, GetFont()->Metrics().tmHeight); }

TRect TCustomEdit::TextRect() const {
    TRect r = GetClientRect();
    InflateRect(r, -1, -1);
    return r;
}

static std::string LineText(const std::vector<TChar>& C, int StartIndex, int Count) {
    return Join(C, static_cast<size_t>(StartIndex), static_cast<size_t>(StartIndex + Count));
}

// Turns a character index into a byte offset in FText, which holds only while FTextInStep is true.
// The end is answered without counting, so typing at the end of a long text needs no scan.
size_t TCustomEdit::ByteOffset(int Index) const {
    if (Index >= GetLength()) return FText.size();
    size_t n = 0;
    for (int i = 0; i < Index; ++i)
        n += Utf8Length(FChars[static_cast<size_t>(i)]);
    return n;
}

int TCustomEdit::CharWidth(TChar C) const { return GetFont()->TextWidth(CharToUtf8(C)); }

// Gives the caret's line, column and distance from the line start, measured anew only when the
// caret index or the font handle differs from the remembered one. An edit can change what lies
// before the same index, so code that changes FChars must reset or advance FCaretSpot itself.
void TCustomEdit::CaretSpot(int& Line, int& Col, int& X) {
    const TFontHandle font = GetFont()->GetHandle();
    if (FCaretSpot.Index != FCaret || FCaretSpot.Font != font) {
        LineOf(FCaret, FCaretSpot.Line, FCaretSpot.Col);
        FCaretSpot.X = GetFont()->TextWidth(LineText(FChars, FCaret - FCaretSpot.Col, FCaretSpot.Col));
        FCaretSpot.Index = FCaret;
        FCaretSpot.Font = font;
    }
    Line = FCaretSpot.Line;
    Col = FCaretSpot.Col;
    X = FCaretSpot.X;
}

// The point is in client coordinates with scrolling taken off, so it can lie outside the visible
// area.
TPoint TCustomEdit::PosFromChar(int Index) {
    int line, col, width;
    if (Index == FCaret) {
        CaretSpot(line, col, width);
    } else {
        LineOf(Index, line, col);
        width = GetFont()->TextWidth(LineText(FChars, Index - col, col));
    }
    TRect tr = TextRect();
    int x = tr.Left - FScrollX + width;
    int y = tr.Top + (line - FScrollY) * LineHeight();
    // A single line is centred and ignores FScrollY: a text area 19 high with a line height of 13
    // starts the text 3 pixels down.
    if (!IsMultiLine()) y = tr.Top + std::max(0, (tr.Height() - LineHeight()) / 2);
    return {x, y};
}

// Finds the gap between characters nearest to the point. Points below the last line count as on
// it, and points past the end of a line give its end.
int TCustomEdit::CharFromPos(const TPoint& P) {
    TRect tr = TextRect();
    int line = IsMultiLine() ? std::max(0, FScrollY + (P.Y - tr.Top) / LineHeight()) : 0;
    line = std::min(line, LineCount() - 1);
    int start = IndexOf(line, 0);
    int end = start;
    while (end < GetLength() && FChars[static_cast<size_t>(end)] != '\n') ++end;
    int x = P.X - tr.Left + FScrollX;
    int prev = 0;
    for (int i = start; i < end; ++i) {
        int w = GetFont()->TextWidth(LineText(FChars, start, i - start + 1));
        // The middle of a character decides the side. For one reaching from 10 to 18, x 13 gives
        // the place before it and x 15 goes on to the place after it.
        if (x < prev + (w - prev) / 2) return i;
        prev = w;
    }
    return end;
}

void TCustomEdit::ScrollCaretIntoView() {
    TRect tr = TextRect();
    int line, col, caretX;
    CaretSpot(line, col, caretX);
    // Scrolling goes a quarter of the width further than needed, so that the next few keys do not
    // scroll again. With width 100, no scrolling and the caret at 250, FScrollX becomes 177 and
    // the caret shows at 73.
    if (caretX - FScrollX > tr.Width() - 2) FScrollX = caretX - tr.Width() + 2 + tr.Width() / 4;
    if (caretX - FScrollX < 0) FScrollX = std::max(0, caretX - tr.Width() / 4);
    if (IsMultiLine()) {
        int visible = std::max(1, tr.Height() / LineHeight());
        if (line < FScrollY) FScrollY = line;
        if (line >= FScrollY + visible) FScrollY = line - visible + 1;
    }
}

// With Extend the fixed end stays where it is and the selection grows or shrinks; without it the
// selection is dropped.
void TCustomEdit::MoveCaret(int NewPos, bool Extend) {
    FCaret = std::clamp(NewPos, 0, GetLength());
    if (!Extend) FSelStart = FCaret;
    ScrollCaretIntoView();
    Invalidate();
}

// Space, control characters and these three marks separate words; other punctuation, such as a
// hyphen, counts as part of a word.
static bool IsWordChar(TChar c) { return c > ' ' && c != '.' && c != ',' && c != ';' && c != '\n'; }

void TCustomEdit::KeyDown(WORD& Key, TShiftState Shift) {
    TWinControl::KeyDown(Key, Shift);
    // The inherited call comes first, and a Key of zero after it means the key has been dealt
    // with.
    if (Key == 0) return;
    bool ext = Shift.Contains(ssShift), ctrl = Shift.Contains(ssCtrl);
    int n = GetLength();
    switch (Key) {
    case VK_LEFT: {
        int p = FCaret;
        // A plain arrow with a selection goes to the selection's edge rather than one character
        // on. With Ctrl it skips separators and then the word before them: in "foo bar" from 7 to
        // 4, then to 0.
        if (!ext && GetSelLength() && !ctrl) p = GetSelStart();
        else if (ctrl) {
            while (p > 0 && !IsWordChar(FChars[static_cast<size_t>(p - 1)])) --p;
            while (p > 0 && IsWordChar(FChars[static_cast<size_t>(p - 1)])) --p;
        } else p = std::max(0, p - 1);
        MoveCaret(p, ext);
        break;
    }
    case VK_RIGHT: {
        int p = FCaret;
        // Ctrl skips the rest of the word first and the separators after it, so in "foo bar" the
        // caret goes from 0 to 4, the start of the next word.
        if (!ext && GetSelLength() && !ctrl) p = GetSelStart() + GetSelLength();
        else if (ctrl) {
            while (p < n && IsWordChar(FChars[static_cast<size_t>(p)])) ++p;
            while (p < n && !IsWordChar(FChars[static_cast<size_t>(p)])) ++p;
        } else p = std::min(n, p + 1);
        MoveCaret(p, ext);
        break;
    }
    case VK_HOME: {
        int line, col;
        LineOf(FCaret, line, col);
        MoveCaret(ctrl ? 0 : FCaret - col, ext);
        break;
    }
    case VK_END: {
        int p = FCaret;
        if (ctrl) p = n;
        else
            while (p < n && FChars[static_cast<size_t>(p)] != '\n') ++p;
        MoveCaret(p, ext);
        break;
    }
    case VK_UP: case VK_DOWN:
        if (IsMultiLine()) {
            int line, col;
            // The column is a character count taken from the present caret each time. Passing
            // through a shorter line therefore shortens it for the lines that follow.
            LineOf(FCaret, line, col);
            line += Key == VK_UP ? -1 : 1;
            if (line >= 0 && line < LineCount()) MoveCaret(IndexOf(line, col), ext);
        }
        break;
    case VK_DELETE:
        if (FReadOnly) break;
        // Shift+Delete cuts; the Insert key below copies with Ctrl and pastes with Shift.
        if (ext) CutToClipboard();
        else if (GetSelLength()) ClearSelection();
        else if (FCaret < n) {
            DeleteRange(FCaret, FCaret + 1);
            Change();
        }
        break;
    case VK_INSERT:
        if (ctrl) CopyToClipboard();
        else if (ext) PasteFromClipboard();
        break;
    default:
        // AltGr arrives as Ctrl+Alt on Windows, so that pair is left out; otherwise characters
        // typed with AltGr could set off a clipboard command.
        if (ctrl && !Shift.Contains(ssAlt)) {
            if (Key == 'C') CopyToClipboard();
            else if (Key == 'X') CutToClipboard();
            else if (Key == 'V') PasteFromClipboard();
            else if (Key == 'A') SelectAll();
        }
        break;
    }
}

// Handles characters, where KeyDown handles keys: Backspace deletes, printable characters replace
// the selection.
void TCustomEdit::KeyPress(TChar& Key) {
    TWinControl::KeyPress(Key);
    if (Key == 0) return;
    if (Key == 8) {
        if (FReadOnly) return;
        // Backspace with a selection removes just that, not the character before it as well.
        if (GetSelLength()) ClearSelection();
        else if (FCaret > 0) {
            int p = FCaret;
            DeleteRange(p - 1, p);
            FCaret = FSelStart = p - 1;
            ScrollCaretIntoView();
            Change();
        }
        return;
    }
    // Ctrl with a letter also produces a control character, such as 22 for Ctrl+V. KeyDown has
    // already acted on it, so it must not be inserted as text.
    if (Key < 32 || Key == 127) return;
    if (FReadOnly) {
        MessageBeep(0);
        return;
    }
    SetSelText(CharToUtf8(Key));
}

void TCustomEdit::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
    if (Button == mbLeft) {
        // Focus is taken before the caret is placed, so the click has the last word over a
        // selection made on entering.
        if (CanFocus() && !Focused()) SetFocus();
        // Shift keeps the fixed end, so a Shift+click selects from there to the point clicked.
        MoveCaret(CharFromPos({X, Y}), Shift.Contains(ssShift));
        FSelecting = true;
    }
    TWinControl::MouseDown(Button, Shift, X, Y);
}

void TCustomEdit::MouseMove(TShiftState Shift, int X, int Y) {
    if (FSelecting) {
        // A move without the left button ends the drag, even if its release was not seen here.
        if (Shift.Contains(ssLeft)) MoveCaret(CharFromPos({X, Y}), true);
        else FSelecting = false;
    }
    TWinControl::MouseMove(Shift, X, Y);
}

// Widens from the caret in both directions to the edges of the word; between two separators
// nothing is selected. The drag is ended first so that a later mouse move does not change the
// selected word.
void TCustomEdit::DblClick() {
    FSelecting = false;
    int p = FCaret, s = p, e = p, n = GetLength();
    while (s > 0 && IsWordChar(FChars[static_cast<size_t>(s - 1)])) --s;
    while (e < n && IsWordChar(FChars[static_cast<size_t>(e)])) ++e;
    FSelStart = s;
    FCaret = e;
    Invalidate();
    TWinControl::DblClick();
}

void TCustomEdit::DoEnter() {
    // Selects everything on entry unless the left button is down, because a click sets its own
    // caret. GetKeyState is negative while the button is held.
    if (FAutoSelect && !IsMultiLine() && !GetKeyboardShiftState().Contains(ssLeft) && GetKeyState(VK_LBUTTON) >= 0)
        SelectAll();
    TWinControl::DoEnter();
}

// Asks the dialog handling to pass arrow keys and characters to the control instead of using them
// for navigation.
void TCustomEdit::WMGetDlgCode(TMessage& M) { M.Result = DLGC_WANTARROWS | DLGC_WANTCHARS | DLGC_HASSETSEL; }

void TCustomEdit::WMSetFocus(TMessage& M) {
    TWinControl::WMSetFocus(M);
    Invalidate();
}

void TCustomEdit::WMKillFocus(TMessage& M) {
    TWinControl::WMKillFocus(M);
    FSelecting = false;
    // The caret is drawn only with focus, and a selection may be hidden without it, so both need
    // painting again.
    Invalidate();
}

void TCustomEdit::WndProc(TMessage& M) {
    switch (M.Msg) {
    case EM_GETSEL: {
        int s = GetSelStart(), e = s + GetSelLength();
        // Either pointer may be zero when the sender wants just the other value or the result.
        if (M.WParam) *reinterpret_cast<int*>(M.WParam) = s;
        if (M.LParam) *reinterpret_cast<int*>(M.LParam) = e;
        M.Result = MakeLParam(s, e);
        return;
    }
    case EM_SETSEL: {
        int s = static_cast<int>(static_cast<intptr_t>(M.WParam)), e = static_cast<int>(M.LParam);
        if (s < 0) {
            FSelStart = FCaret; // a negative start drops the selection and keeps the caret
        } else {
            // A negative end means the end of the text, so 0 and -1 select everything. The start
            // becomes the fixed end and the caret goes to the other.
            if (e < 0) e = GetLength();
            FSelStart = std::clamp(s, 0, GetLength());
            FCaret = std::clamp(e, 0, GetLength());
        }
        ScrollCaretIntoView();
        Invalidate();
        return;
    }
    case EM_SCROLLCARET: ScrollCaretIntoView(); Invalidate(); return;
    case EM_GETMODIFY: M.Result = FModified ? 1 : 0; return;
    case EM_SETMODIFY: FModified = M.WParam != 0; return;
    case EM_LIMITTEXT: SetMaxLength(static_cast<int>(M.WParam)); return;
    case EM_SETREADONLY: SetReadOnly(M.WParam != 0); M.Result = 1; return;
    case WM_CUT: CutToClipboard(); return;
    case WM_COPY: CopyToClipboard(); return;
    case WM_PASTE: PasteFromClipboard(); return;
    case WM_CLEAR: ClearSelection(); return;
    default: TWinControl::WndProc(M); return;
    }
}

// Paints in layers: background, the visible part of each line, the selected part over it in
// highlight colours, and the caret last.
void TCustomEdit::PaintWindow(TCanvas* DC) {
    TRect cr = GetClientRect();
    DC->GetBrush()->SetStyle(bsSolid);
    DC->GetBrush()->SetColor(GetEnabled() ? GetColor() : clBtnFace);
    DC->FillRect(cr);
    DC->GetFont()->Assign(GetFont());
    if (!GetEnabled()) DC->GetFont()->SetColor(clGrayText);
    TRect tr = TextRect();
    // The clip keeps partly visible characters out of the border; RestoreDC at the end takes it
    // off again.
    int saved = SaveDC(DC);
    IntersectClipRect(DC, tr.Left, tr.Top, tr.Right, tr.Bottom);
    bool showSel = GetSelLength() > 0 && (Focused() || !FHideSelection);
    int selS = GetSelStart(), selE = selS + GetSelLength();
    int lh = LineHeight();
    int lines = LineCount();
    int first = IsMultiLine() ? FScrollY : 0;
    for (int l = first; l < lines; ++l) {
        const int start = IndexOf(l, 0);
        const int end = static_cast<int>(std::find(FChars.begin() + start, FChars.end(), '\n') - FChars.begin());
        TPoint p = PosFromChar(start);
        // Lines further down would be hidden as well, so painting costs what shows and not the
        // whole text below.
        if (p.Y > tr.Bottom) break;
        DC->GetBrush()->SetStyle(bsClear);
        // Only what shows of the line is measured and drawn, from the caret when it is on the line (advances add
        // up, so a piece lands where the whole line would put it).
        int v0 = start, vx = p.X;
        int caretLine, caretCol, caretX;
        CaretSpot(caretLine, caretCol, caretX);
        if (caretLine == l) {
            // Starting from the remembered caret avoids measuring a long line from its start. With
            // the left edge at 1, the caret at 41 and characters 8 wide, five steps back reach 1
            // and drawing starts there.
            v0 = FCaret;
            vx = p.X + caretX;
            while (v0 > start && vx > tr.Left)
                vx -= CharWidth(FChars[static_cast<size_t>(--v0)]);
        } else {
            // Skips characters that end at or before the left edge; one that straddles the edge is
            // kept and clipped.
            for (int w; v0 < end && vx + (w = CharWidth(FChars[static_cast<size_t>(v0)])) <= tr.Left; ++v0)
                vx += w;
        }
        int v1 = v0;
        for (int x1 = vx; v1 < end && x1 < tr.Right; ++v1)
            x1 += CharWidth(FChars[static_cast<size_t>(v1)]);
        DC->TextOut(vx, p.Y, LineText(FChars, v0, v1 - v0));
        if (showSel) {
            // The range reaches one past the line's end when its break is selected too. In
            // "ab\ncd" with 1 to 4 selected, the first line highlights "b" and its break, the
            // second "c".
            int a = std::max(selS, start), b = std::min(selE, end + (selE > end ? 1 : 0));
            if (a < b || (a == end && selE > end)) {
                int xa = p.X + GetFont()->TextWidth(LineText(FChars, start, a - start));
                int xb = p.X + GetFont()->TextWidth(LineText(FChars, start, std::min(b, end) - start));
                // A selected break has no width of its own and shows as a strip of 4 pixels, which
                // also makes selected empty lines visible.
                if (b > end) xb += 4;
                TRect sr = Rect(xa, p.Y, xb, p.Y + lh);
                DC->GetBrush()->SetStyle(bsSolid);
                DC->GetBrush()->SetColor(clHighlight);
                DC->FillRect(sr);
                DC->GetFont()->SetColor(clHighlightText);
                DC->GetBrush()->SetStyle(bsClear);
                DC->TextOut(xa, p.Y, LineText(FChars, a, std::min(b, end) - a));
                // The next line is drawn with the same canvas font and needs the ordinary colour
                // back.
                DC->GetFont()->SetColor(GetEnabled() ? GetFont()->GetColor() : clGrayText);
            }
        }
        if (!IsMultiLine()) break;
    }
    // Drawn as a bar one pixel wide; a visible selection takes its place.
    if (Focused() && !showSel) {
        TPoint c = PosFromChar(FCaret);
        DC->GetBrush()->SetStyle(bsSolid);
        DC->GetBrush()->SetColor(GetFont()->GetColor());
        DC->FillRect(Rect(c.X, c.Y, c.X + 1, c.Y + lh));
    }
    RestoreDC(DC, saved);
    DC->GetBrush()->SetStyle(bsSolid);
}

// ---- Memo ----------------------------------------------------------------------------------------------------------
TCustomMemo::TCustomMemo(TComponent* AOwner) : TCustomEdit(AOwner) {
    FWidth = 185;
    FHeight = 89;
    FAutoSelect = false;
    FLines = std::make_unique<TStringList>();
    // Edits made through the list reach the text by this callback, while Change carries the text
    // back to the list.
    FLines->OnChange = [this](TObject* S) { LinesChanged(S); };
}

// The callback holds a pointer to this memo, so it is detached before the list is destroyed.
TCustomMemo::~TCustomMemo() { FLines->OnChange = nullptr; }

TStrings* TCustomMemo::GetLines() const { return FLines.get(); }
void TCustomMemo::SetLines(TStrings* Value) { FLines->Assign(Value); }

void TCustomMemo::SetScrollBars(TScrollStyle Value) {
    if (Value == FScrollBars) return;
    FScrollBars = Value;
    UpdateScrollBars();
}

// X is the column and Y the line, both from zero.
TPoint TCustomMemo::GetCaretPos() const {
    int l, c;
    LineOf(FCaret, l, c);
    return {c, l};
}

// These styles apply when the window is created; UpdateScrollBars covers a window that already
// exists.
void TCustomMemo::CreateParams(TCreateParams& P) {
    TCustomEdit::CreateParams(P);
    if (FScrollBars == ssVertical || FScrollBars == ssBoth) P.Style |= WS_VSCROLL;
    if (FScrollBars == ssHorizontal || FScrollBars == ssBoth) P.Style |= WS_HSCROLL;
}

// Carries the list into the text. FSyncing stops the Change that follows from writing the text
// back into the list, which would call this again.
void TCustomMemo::LinesChanged(TObject*) {
    if (FSyncing) return;
    FSyncing = true;
    std::string t = FLines->GetText();
    // The final break would count as an additional empty line: "a\nb\n" becomes "a\nb", two lines
    // and not three.
    if (!t.empty() && t.back() == '\n') t.pop_back();
    SetText(t);
    FSyncing = false;
    UpdateScrollBars();
}

// The list is brought up to date before OnChange is called, so a handler reading the lines finds
// the new text. During LinesChanged the list is the source and is left alone, but the handler is
// still called.
void TCustomMemo::Change() {
    if (!FSyncing) {
        FSyncing = true;
        FLines->SetText(GetText());
        FSyncing = false;
    }
    UpdateScrollBars();
    TCustomEdit::Change();
}

void TCustomMemo::UpdateScrollBars() {
    if (!HandleAllocated()) return;
    bool v = FScrollBars == ssVertical || FScrollBars == ssBoth;
    bool h = FScrollBars == ssHorizontal || FScrollBars == ssBoth;
    TScrollInfo si;
    si.fMask = SIF_ALL | SIF_DISABLENOSCROLL;
    si.nMin = 0;
    // With a page size set, Windows lets the position go up to nMax - nPage + 1. For 20 lines with
    // 5 visible that is 19 - 5 + 1 = 15, the same as maxTop in WMVScroll.
    si.nMax = std::max(0, LineCount() - 1);
    si.nPage = static_cast<UINT>(std::max(1, TextRect().Height() / LineHeight()));
    si.nPos = FScrollY;
    if (v) SetScrollInfo(GetHandle(), SB_VERT, si, true);
    else ShowScrollBar(GetHandle(), SB_VERT, false);
    if (!h) ShowScrollBar(GetHandle(), SB_HORZ, false);
    else {
        TScrollInfo hs;
        hs.fMask = SIF_RANGE | SIF_PAGE | SIF_DISABLENOSCROLL;
        hs.nMax = 0;
        SetScrollInfo(GetHandle(), SB_HORZ, hs, true);
    }
}

void TCustomMemo::WMGetDlgCode(TMessage& M) {
    TCustomEdit::WMGetDlgCode(M);
    // Without this a dialog would take Enter for its default button, and Tab below for moving the
    // focus.
    if (FWantReturns) M.Result |= DLGC_WANTALLKEYS;
    if (FWantTabs) M.Result |= DLGC_WANTTAB;
}

// Scrolls the view and leaves the caret where it is, even if that puts it out of sight.
void TCustomMemo::WMVScroll(TMessage& M) {
    TWMScroll s(M);
    int visible = std::max(1, TextRect().Height() / LineHeight());
    int maxTop = std::max(0, LineCount() - visible);
    int y = FScrollY;
    switch (s.ScrollCode()) {
    case SB_LINEUP: --y; break;
    case SB_LINEDOWN: ++y; break;
    case SB_PAGEUP: y -= visible; break;
    case SB_PAGEDOWN: y += visible; break;
    case SB_THUMBTRACK: case SB_THUMBPOSITION: {
        // The position in the message has just 16 bits, so the full one is asked from the scroll
        // bar.
        TScrollInfo si;
        si.fMask = SIF_TRACKPOS;
        GetScrollInfo(GetHandle(), SB_VERT, si);
        y = si.nTrackPos;
        break;
    }
    case SB_TOP: y = 0; break;
    case SB_BOTTOM: y = maxTop; break;
    default: return;
    }
    // Line and page steps may overshoot either end and are brought back here; if nothing moved,
    // nothing is repainted.
    y = std::clamp(y, 0, maxTop);
    if (y == FScrollY) return;
    FScrollY = y;
    SetScrollPos(GetHandle(), SB_VERT, y, true);
    Invalidate();
}

void TCustomMemo::KeyPress(TChar& Key) {
    if (Key == 13) {
        // Enter and Tab go straight to TWinControl, since TCustomEdit::KeyPress would drop them as
        // control characters. A Key of zero afterwards means the key was taken, and nothing is
        // inserted.
        TWinControl::KeyPress(Key);
        if (Key && FWantReturns && !FReadOnly) SetSelText("\n");
        return;
    }
    if (Key == 9) {
        TWinControl::KeyPress(Key);
        if (Key && FWantTabs && !FReadOnly) SetSelText("\t");
        return;
    }
    TCustomEdit::KeyPress(Key);
}

} // namespace host
