// TInplaceEdit: the base grid's single-line cell editor: loading from the grid, key routing between editor and
// grid, the modify permission, undo of the cell text and edit masks.
//
// Edit masks, as the host writes them: "<mask>;<save literals 0|1>;<blank char>". Mask characters: L/l letter
// (required/optional), A/a letter or digit, C/c any character, 0/9 digit, # digit or sign (optional), > and <
// upper/lower case for what follows (<> ends it), ! (ignored here), \ makes the next character a literal; every
// other character is a literal shown as it is. With a mask the text always has the mask's length: typing
// overwrites the next input position and skips literals, Backspace/Delete blank positions out.
#include <algorithm>
#include <cctype>

#include "host/Grids.h"
#include "host/classes/ScopeGuard.h"
#include "host/win/User.h"

namespace host {

// ---- Mask ---------------------------------------------------------------------------------------------------------

struct TInplaceEdit::MaskInfo {
    // Kind decides what Accept takes at a position. Literal is the default, so Parse sets a kind
    // just for input positions.
    enum Kind { Literal, Letter, AlphaNum, AnyChar, Digit, DigitSign };
    enum Case { NoCase, Upper, Lower };
    struct Slot {
        Kind kind = Literal;
        bool required = false;
        Case caseMode = NoCase;
        TChar literal = 0;
    };
    std::vector<Slot> slots;
    bool saveLiterals = true;
    TChar blank = '_';

    // Scans backward for the two trailing sections, then builds one slot per mask position from
    // what is left before end. "00/00;1;_" has separators at 5 and 7, so end is 5: five slots,
    // literals saved, blank '_'.
    static MaskInfo Parse(const std::string& Mask) {
        MaskInfo m;
        std::vector<TChar> chars = Utf8ToChars(Mask);
        // The last two ';' sections are the save flag and the blank character.
        int n = static_cast<int>(chars.size());
        int semi2 = -1, semi1 = -1;
        for (int i = n - 1; i >= 0; --i) {
            // A ';' after a backslash belongs to the mask text and does not separate sections.
            if (chars[i] != ';' || (i > 0 && chars[i - 1] == '\\')) continue;
            if (semi2 < 0)
                semi2 = i;
            else {
                semi1 = i;
                break;
            }
        }
        int end = n;
        // The save section must be exactly one character long. A lone ';' counts when one
        // character follows it and ends the string: "00;0" gives two slots and no saved literals.
        // In any other shape end stays at n and the semicolons become literal slots.
        if (semi1 >= 0 && semi2 == semi1 + 2) {
            m.saveLiterals = chars[semi1 + 1] != '0';
            if (semi2 + 1 < n) m.blank = chars[semi2 + 1];
            end = semi1;
        } else if (semi2 >= 0 && semi2 + 2 == n) {
            m.saveLiterals = chars[semi2 + 1] != '0';
            end = semi2;
        }
        Case caseMode = NoCase;
        for (int i = 0; i < end; ++i) {
            TChar c = chars[i];
            Slot s;
            // The slot keeps the case mode in force at this point, so a later '>' or '<' affects
            // just the slots after it.
            s.caseMode = caseMode;
            switch (c) {
            case '!':
                // This continue goes to the for loop, past the push_back below; '!' and the case
                // marks therefore take up no position in the text.
                continue;
            case '>':
                // A directly following opposite mark is consumed too and switches case conversion
                // off, so both "<>" and "><" end it.
                caseMode = (i + 1 < end && chars[i + 1] == '<') ? (++i, NoCase) : Upper;
                continue;
            case '<':
                caseMode = (i + 1 < end && chars[i + 1] == '>') ? (++i, NoCase) : Lower;
                continue;
            case '\\':
                // Advancing i here keeps the escaped character from being read as a mask
                // character: "\A" is one literal 'A', not a letter-or-digit slot.
                if (i + 1 < end) s.literal = chars[++i];
                break;
            case 'L':
                s.kind = Letter, s.required = true;
                break;
            case 'l':
                s.kind = Letter;
                break;
            case 'A':
                s.kind = AlphaNum, s.required = true;
                break;
            case 'a':
                s.kind = AlphaNum;
                break;
            case 'C':
                s.kind = AnyChar, s.required = true;
                break;
            case 'c':
                s.kind = AnyChar;
                break;
            case '0':
                s.kind = Digit, s.required = true;
                break;
            case '9':
                s.kind = Digit;
                break;
            case '#':
                s.kind = DigitSign;
                break;
            default:
                s.literal = c;
                break;
            }
            m.slots.push_back(s);
        }
        return m;
    }

    // Checks the range itself, so callers may pass positions before the start or past the end.
    bool IsInput(int i) const { return i >= 0 && i < int(slots.size()) && slots[i].kind != Literal; }

    // The character as the slot takes it (case applied), or 0 when it does not fit.
    TChar Accept(int i, TChar c) const {
        // Unlike IsInput this does not check i; callers pass an existing slot index.
        const Slot& s = slots[i];
        // Characters above 127 all count as letters. The short circuit keeps them away from
        // isalpha, and the case conversion below leaves them as typed.
        bool letter = c > 127 || std::isalpha(static_cast<int>(c));
        bool digit = c < 128 && std::isdigit(static_cast<int>(c));
        bool ok = false;
        switch (s.kind) {
        case Letter:
            ok = letter;
            break;
        case AlphaNum:
            ok = letter || digit;
            break;
        case AnyChar:
            ok = c >= 32;
            break;
        case Digit:
            ok = digit;
            break;
        case DigitSign:
            ok = digit || c == '+' || c == '-';
            break;
        default:
            break;
        }
        if (!ok) return 0;
        if (c < 128 && s.caseMode == Upper) c = static_cast<TChar>(std::toupper(static_cast<int>(c)));
        if (c < 128 && s.caseMode == Lower) c = static_cast<TChar>(std::tolower(static_cast<int>(c)));
        return c;
    }

    // Display text for a stored value: literals in place, input positions filled in order (or position by
    // position when the value carries the literals).
    std::vector<TChar> Format(const std::string& Value) const {
        std::vector<TChar> v = Utf8ToChars(Value);
        std::vector<TChar> out;
        // The stored form is told by length alone. With "00/00" and saved literals, "12/34" is
        // read position by position, while the shorter "1234" is filled in order; both show as
        // "12/34".
        bool withLiterals = saveLiterals && v.size() == slots.size();
        size_t k = 0;
        for (size_t i = 0; i < slots.size(); ++i) {
            if (slots[i].kind == Literal) {
                out.push_back(slots[i].literal);
                if (withLiterals) ++k;
                continue;
            }
            TChar c = blank;
            // Without literals in step, characters that do not fit are passed over until one does:
            // for "00/00", "12/" skips the '/' and shows as "12/__". With literals one character
            // is used per position, fitting or not, so the rest stay aligned. A space leaves the
            // position blank, the counterpart of GetMaskedValue writing blanks as spaces.
            while (k < v.size()) {
                TChar vc = v[k++];
                if (vc == ' ') break;
                if (TChar a = Accept(int(i), vc)) {
                    c = a;
                    break;
                }
                if (withLiterals) break;
            }
            out.push_back(c);
        }
        return out;
    }
};

// ---- TInplaceEdit -------------------------------------------------------------------------------------------------

TInplaceEdit::TInplaceEdit(TComponent* AOwner) : TCustomEdit(AOwner) {
    SetParentCtl3D(false);
    SetCtl3D(false);
    SetTabStop(false);
    SetBorderStyle(bsNone);
    SetAutoSelect(false);
    // The editor stays hidden until UpdateLoc gives it a cell's bounds.
    SetVisible(false);
}

// Defined here, where MaskInfo is a complete type, because destroying the owned FMask needs its
// full definition.
TInplaceEdit::~TInplaceEdit() = default;

void TInplaceEdit::SetEditMask(const std::string& Value) {
    FEditMask = Value;
    if (Value.empty())
        FMask.reset();
    else
        FMask = std::make_unique<MaskInfo>(MaskInfo::Parse(Value));
    // A mask without positions, such as ";1;_", is treated as no mask, so a non-null FMask has at
    // least one slot.
    if (FMask && FMask->slots.empty()) FMask.reset();
}

// Loads the grid's current in-place cell. The mask has to be set before the text, because the text
// is formatted through it.
void TInplaceEdit::UpdateContents() {
    if (FGrid == nullptr) return;
    int col = FGrid->FInplaceCol, row = FGrid->FInplaceRow;
    {
        // While this is set, Change does not write the text being loaded back to the grid. The
        // guard clears it when the block is left, by an exception as well.
        FLoading = true;
        TScopeGuard loaded([this] { FLoading = false; });
        // Lifts the previous cell's limit before the new text goes in; the new limit is applied
        // after it.
        SetMaxLength(0);
        SetEditMask(FGrid->GetEditMask(col, row));
        std::string text = FGrid->GetEditText(col, row);
        if (FMask) {
            std::vector<TChar> shown = FMask->Format(text);
            std::string s;
            for (TChar c : shown)
                s += CharToUtf8(c);
            text = s;
        }
        SetText(text);
        // Read back from the control, so that Undo later compares and restores the text as the
        // control holds it.
        FLoadedText = GetText();
        int limit = FGrid->GetEditLimit();
        if (!FMask) SetMaxLength(std::max(0, limit));
    }
    // A new cell means a new permission: the next EditCanModify asks the grid again.
    FCanModifyAsked = false;
    FCanModify = false;
}

void TInplaceEdit::Move(const TRect& Loc) {
    UpdateLoc(Loc);
    // Focus follows the editor only when the grid already has it, so moving the cell does not take
    // it from another control.
    if (FGrid != nullptr && FGrid->Focused()) SetFocus();
}

void TInplaceEdit::UpdateLoc(const TRect& Loc) {
    SetBoundsRect(Loc);
    if (!GetVisible()) SetVisible(true);
    BoundsChanged();
}

void TInplaceEdit::Hide() {
    if (!GetVisible()) return;
    // Focus and bounds are read before hiding, since hiding can take the focus away. The grid gets
    // the focus back only if the editor had it.
    bool hadFocus = Focused();
    TRect r = GetBoundsRect();
    SetVisible(false);
    if (FGrid != nullptr && FGrid->HandleAllocated()) {
        ::host::InvalidateRect(FGrid->GetHandle(), &r, false);
        if (hadFocus && FGrid->CanFocus()) FGrid->SetFocus();
    }
}

void TInplaceEdit::SetFocus() {
    if (GetVisible() && CanFocus()) TCustomEdit::SetFocus();
}

void TInplaceEdit::Deselect() {
    SetSelStart(GetLength());
    SetSelLength(0);
}

void TInplaceEdit::SelectAll() {
    TCustomEdit::SelectAll();
}

void TInplaceEdit::Invalidate() {
    TCustomEdit::Invalidate();
}

// Asks the grid at most once per loaded cell and keeps the answer until UpdateContents resets it.
// Read-only is tested on each call, outside the cache. An editor without a grid may be modified.
bool TInplaceEdit::EditCanModify() {
    if (GetReadOnly()) return false;
    if (!FCanModifyAsked) {
        // Set before the call, so a nested call during CanEditModify does not ask again.
        FCanModifyAsked = true;
        FCanModify = FGrid == nullptr || FGrid->CanEditModify();
    }
    return FCanModify;
}

// Goes back to the text loaded for this cell, not one step. Unchanged text returns early and keeps
// its selection.
void TInplaceEdit::Undo() {
    if (GetText() == FLoadedText) return;
    SetText(FLoadedText);
    SelectAll();
}

// Just required positions count: with "00/09", "12/3_" is complete and "1_/34" is not.
bool TInplaceEdit::IsMaskComplete() const {
    if (!FMask) return true;
    std::vector<TChar> t = Utf8ToChars(GetText());
    for (size_t i = 0; i < FMask->slots.size() && i < t.size(); ++i)
        if (FMask->slots[i].kind != MaskInfo::Literal && FMask->slots[i].required && t[i] == FMask->blank) return false;
    return true;
}

// Blanks become spaces so that later characters keep their place, then trailing ones are trimmed.
// For "00/00", "1_/3_" is stored as "1 /3" with literals or "1 3" without, and Format turns either
// back into the same display.
std::string TInplaceEdit::GetMaskedValue() const {
    if (!FMask) return GetText();
    std::vector<TChar> t = Utf8ToChars(GetText());
    std::string out;
    for (size_t i = 0; i < FMask->slots.size() && i < t.size(); ++i) {
        if (FMask->slots[i].kind == MaskInfo::Literal) {
            if (FMask->saveLiterals) out += CharToUtf8(t[i]);
        } else {
            out += t[i] == FMask->blank ? std::string(" ") : CharToUtf8(t[i]);
        }
    }
    return TrimRight(out);
}

void TInplaceEdit::SetMaskedText(const std::vector<TChar>& Chars, int Caret) {
    std::string s;
    for (TChar c : Chars)
        s += CharToUtf8(c);
    SetText(s);
    // The caret is set after the text, because replacing the text can move it.
    SetSelStart(Caret);
    SetSelLength(0);
}

// Returns true whenever a mask is set, even if the character was refused, so the plain edit must
// not also insert it.
bool TInplaceEdit::MaskKeyPress(TChar Key) {
    if (!FMask) return false;
    std::vector<TChar> t = Utf8ToChars(GetText());
    // Slot indexes and text indexes must match; a text of another length is replaced by an empty
    // formatted one.
    if (t.size() != FMask->slots.size()) t = FMask->Format(std::string());
    int start = GetSelStart(), len = GetSelLength();
    int n = static_cast<int>(t.size());
    int p = start;
    // With "12/__" and the caret at 2, '3' passes the '/' and fills position 3, while '/' just
    // moves the caret to 3.
    while (p < n && !FMask->IsInput(p)) {
        // Typing a literal steps over it.
        if (t[p] == Key) {
            SetMaskedText(t, p + 1);
            return true;
        }
        ++p;
    }
    if (p >= n) return true; // no room: the character is dropped
    TChar c = FMask->Accept(p, Key);
    if (c == 0) return true;
    // The selection is blanked only after Accept has taken the character, so a refused key leaves
    // the selected text alone.
    for (int i = start; i < start + len && i < n; ++i)
        if (FMask->IsInput(i)) t[i] = FMask->blank;
    t[p] = c;
    int caret = p + 1;
    // Leaves the caret on the next input position: typing at 1 in "1_/__" puts it at 3, behind the
    // '/'.
    while (caret < n && !FMask->IsInput(caret))
        ++caret;
    SetMaskedText(t, caret);
    return true;
}

bool TInplaceEdit::MaskDelete(bool Backward) {
    if (!FMask) return false;
    std::vector<TChar> t = Utf8ToChars(GetText());
    if (t.size() != FMask->slots.size()) t = FMask->Format(std::string());
    int n = static_cast<int>(t.size());
    int start = GetSelStart(), len = GetSelLength();
    if (len > 0) {
        for (int i = start; i < start + len && i < n; ++i)
            if (FMask->IsInput(i)) t[i] = FMask->blank;
        SetMaskedText(t, start);
        return true;
    }
    // Backspace looks left and Delete right, both passing over literals. In "12/34", Backspace at
    // 3 blanks the '2' and moves the caret to 1; Delete at 2 blanks the '3' and leaves the caret
    // at 2.
    int p = Backward ? start - 1 : start;
    while (p >= 0 && p < n && !FMask->IsInput(p))
        p += Backward ? -1 : 1;
    if (p < 0 || p >= n) return true;
    t[p] = FMask->blank;
    SetMaskedText(t, Backward ? p : start);
    return true;
}

// True when the key should move the grid's cell: the caret is at that end, or the whole text is
// selected. For length 5, selection 0 to 5 gives both sides, a caret at 0 just the left, a partial
// selection neither. Empty text gives both.
bool TInplaceEdit::ParentHandlesKey(WORD Key, TShiftState Shift) const {
    (void)Shift;
    int len = GetLength();
    int s = GetSelStart(), e = s + GetSelLength();
    bool leftSide = s == 0 && (e == 0 || e == len);
    bool rightSide = e == len && (s == 0 || s == len);
    switch (Key) {
    case VK_LEFT:
    case VK_HOME:
        return leftSide;
    case VK_RIGHT:
    case VK_END:
        return rightSide;
    default:
        return false;
    }
}

void TInplaceEdit::ClipboardKey(bool Cut, WORD& Key) {
    // Refused without the modify permission; with a mask the mask's own cut and paste keep its positions (the
    // plain edit would insert or remove characters and break the layout).
    if (!EditCanModify()) {
        Key = 0;
    } else if (FMask) {
        if (Cut)
            MaskCut();
        else
            MaskPaste(GetClipboardText());
        Key = 0;
    }
}

// Does not ask for permission; ClipboardKey and WndProc do so before calling it.
void TInplaceEdit::MaskCut() {
    if (GetSelLength() == 0) return;
    SetClipboardText(GetSelText());
    MaskDelete(false);
}

bool TInplaceEdit::PasteText(const std::string& Text) {
    if (!EditCanModify()) return false;
    if (FMask) {
        MaskPaste(Text);
    } else {
        const size_t LineEnd = Text.find_first_of("\r\n");
        SetSelText(LineEnd == std::string::npos ? Text : Text.substr(0, LineEnd));
    }
    return true;
}

void TInplaceEdit::MaskPaste(const std::string& Text) {
    for (TChar c : Utf8ToChars(Text)) {
        if (c == '\r' || c == '\n') break; // one line only
        MaskKeyPress(c);
    }
}

void TInplaceEdit::SendToParent(WORD& Key, TShiftState Shift) {
    if (FGrid != nullptr) FGrid->KeyDown(Key, Shift);
    // Cleared whatever the grid did with it, so the editor does not act on the same key.
    Key = 0;
}

void TInplaceEdit::KeyDown(WORD& Key, TShiftState Shift) {
    switch (Key) {
    case VK_UP:
    case VK_DOWN:
    case VK_PRIOR:
    case VK_NEXT:
    case VK_ESCAPE:
        SendToParent(Key, Shift);
        break;
    case VK_INSERT:
        if (Shift.Empty())
            SendToParent(Key, Shift);
        else if (Shift == TShiftState{ssShift})
            ClipboardKey(false, Key);
        break;
    case VK_LEFT:
    case VK_RIGHT:
    case VK_HOME:
    case VK_END:
        // Ctrl gives these keys to the grid at any caret position. Shift without Ctrl keeps them
        // in the editor, for extending the selection.
        if (Shift.Contains(ssCtrl) || (!Shift.Contains(ssShift) && ParentHandlesKey(Key, Shift)))
            SendToParent(Key, Shift);
        break;
    case VK_DELETE:
        if (Shift.Contains(ssCtrl))
            SendToParent(Key, Shift);
        else if (Shift.Contains(ssShift))
            ClipboardKey(true, Key);
        else if (!EditCanModify())
            Key = 0;
        else if (FMask && MaskDelete(false))
            Key = 0;
        break;
    case VK_BACK: // the character #8 that follows does the deleting
        if (!EditCanModify()) Key = 0;
        break;
    case VK_TAB:
        if (!Shift.Contains(ssAlt)) SendToParent(Key, Shift);
        break;
    case 'Z':
        if (Shift == TShiftState{ssCtrl}) {
            // If character 26 still follows, KeyPress calls Undo again, which finds the loaded
            // text in place and returns.
            Undo();
            Key = 0;
        }
        break;
    case 'V':
    case 'X':
        if (Shift == TShiftState{ssCtrl}) ClipboardKey(Key == 'X', Key);
        break;
    default:
        break;
    }
    if (Key != 0) TCustomEdit::KeyDown(Key, Shift);
}

void TInplaceEdit::KeyPress(TChar& Key) {
    // The grid sees the character first and may clear it; what remains must then pass
    // CanEditAcceptKey before the editor uses it.
    if (FGrid != nullptr) FGrid->KeyPress(Key);
    if (Key >= 32 && FGrid != nullptr && !FGrid->CanEditAcceptKey(Key)) Key = 0;
    switch (Key) {
    case 0:
        return;
    case 9:
    case 27:
        Key = 0;
        return;
    case 13:
        // Enter toggles between the whole text selected and the caret at its end.
        if (GetSelLength() == GetLength() && GetLength() > 0)
            Deselect();
        else
            SelectAll();
        Key = 0;
        return;
    case 26: // Ctrl+Z
        Undo();
        Key = 0;
        return;
    default:
        // 22 and 24 are Ctrl+V and Ctrl+X. Ctrl+C is not listed, as copying needs no permission.
        if ((Key == 8 || Key == 22 || Key == 24 || Key >= 32) && !EditCanModify()) {
            Key = 0;
            return;
        }
    }
    if (FMask && Key >= 32) {
        MaskKeyPress(Key);
        Key = 0;
        return;
    }
    if (FMask && Key == 8) {
        MaskDelete(true);
        Key = 0;
        return;
    }
    TCustomEdit::KeyPress(Key);
}

void TInplaceEdit::KeyUp(WORD& Key, TShiftState Shift) {
    if (FGrid != nullptr) FGrid->KeyUp(Key, Shift);
    if (Key != 0) TCustomEdit::KeyUp(Key, Shift);
}

void TInplaceEdit::DblClick() {
    TCustomEdit::DblClick();
    if (FGrid != nullptr) FGrid->DblClick();
}

namespace {
// A character WM_CHAR brings that the editor takes as text (keys like Enter, Tab, Esc and Backspace act).
bool TypesText(WPARAM Ch) {
    return Ch >= 32 && Ch != 127;
}
} // namespace

void TInplaceEdit::Change() {
    TCustomEdit::Change();
    if (FLoading || FGrid == nullptr) return;
    if (FGrid->FInplaceCol < 0 || FGrid->FInplaceRow < 0) return;
    // While the next message in the queue is another typed character for this editor, the grid hears of the
    // text once the last of them is in: a burst of typing (an input method's text, a script) copies the text to
    // the grid once, not once per character, which made typing into a long text quadratic. Nothing else runs in
    // between: the next message is this editor's own, and any other message tells the grid first (WndProc).
    TMsg Next;
    if (FHandle && PeekMessage(Next, 0, 0, 0, PM_NOREMOVE) && Next.hwnd == FHandle && Next.message == WM_CHAR &&
        TypesText(Next.wParam)) {
        FChangePending = true;
        return;
    }
    TellGrid();
}

void TInplaceEdit::TellGrid() {
    FChangePending = false;
    if (FLoading || FGrid == nullptr || FGrid->FInplaceCol < 0 || FGrid->FInplaceRow < 0) return;
    FGrid->SetEditText(FGrid->FInplaceCol, FGrid->FInplaceRow, FMask ? GetMaskedValue() : GetText());
}

void TInplaceEdit::WMGetDlgCode(TMessage& Message) {
    Message.Result = DLGC_WANTARROWS | DLGC_WANTCHARS | DLGC_WANTALLKEYS;
    if (FGrid != nullptr && FGrid->EffectiveOptions().Contains(goTabs)) Message.Result |= DLGC_WANTTAB;
}

void TInplaceEdit::WndProc(TMessage& Message) {
    // The typed character itself (its key notification CN_CHAR comes first) is what the pending text waits for.
    const bool typed = (Message.Msg == WM_CHAR || Message.Msg == CN_CHAR) && TypesText(Message.WParam);
    if (FChangePending && !typed) TellGrid();
    switch (Message.Msg) {
    case WM_UNDO:
        Undo();
        return;
    case WM_CUT:
    case WM_CLEAR:
        if (!EditCanModify()) return;
        if (FMask) {
            if (Message.Msg == WM_CUT)
                MaskCut();
            else if (GetSelLength() > 0)
                MaskDelete(false);
            return;
        }
        break;
    case WM_PASTE:
        if (!EditCanModify()) return;
        if (FMask) {
            MaskPaste(GetClipboardText());
            return;
        }
        break;
    default:
        break;
    }
    TCustomEdit::WndProc(Message);
}

} // namespace host
