// The demo's scripted input: parsing a --keys line and playing it through the host's input calls.
#include "KeyScript.h"

#include <cctype>
#include <cstdlib>

#include "host/Controls.h"
#include "host/Forms.h"
#include "host/controls/Input.h"
#include "host/win/User.h"

namespace demo {

using namespace host;

// Turns a line of text into a list of input steps, then feeds those steps one at a time to the
// window system. ParseKeyScript cuts the text into words and reads each as a step with its
// modifiers, refusing the whole script at the first bad word. CheckKeyScriptPoints can then hold
// the mouse points against a window size, which parsing does not know. TKeyScriptPlayer walks the
// list with FNext and remembers the last pointer position, so that a wheel step has somewhere to
// turn. Errors in the script leave through Refuse as EKeyScriptError.
const char* const KeyScriptHelp =
    "Steps of --keys, separated by spaces, played in order once the grid shows (the sample opens on its 5th\n"
    "record, in the city column):\n"
    "  keys         F1..F12 Enter Esc Tab Backspace Delete Insert Home End PgUp PgDn Up Down Left Right\n"
    "               Space plus minus (the keypad's + and -) Apps; names in any letter case\n"
    "  characters   one character typed as its key: Z e 7 . (a capital with Shift)\n"
    "  type TEXT    each character of TEXT in turn; quote TEXT to include spaces: type \"New York\"\n"
    "  modifiers    ctrl+, shift+, alt+ before a key, a character or a mouse step: ctrl+a shift+Tab\n"
    "               alt+Down ctrl+shift+End ctrl+click 40,60\n"
    "  mouse        click X,Y  rclick X,Y  dblclick X,Y  drag X1,Y1 X2,Y2  (pixels of the grid)\n"
    "  wheel N      N notches at the pointer (N > 0 away from the user, < 0 towards)\n"
    "  wait MS      lets MS milliseconds pass (timers, hints)\n"
    "  close        closes the window as its close box does\n";

namespace {

// Virtual key codes of the punctuation keys, used by the table in KeyOfCharacter, which pairs them
// with the characters of a US layout.
constexpr WORD VK_OEM_1 = 0xBA, VK_OEM_PLUS = 0xBB, VK_OEM_COMMA = 0xBC, VK_OEM_MINUS = 0xBD, VK_OEM_PERIOD = 0xBE,
               VK_OEM_2 = 0xBF, VK_OEM_3 = 0xC0, VK_OEM_4 = 0xDB, VK_OEM_5 = 0xDC, VK_OEM_6 = 0xDD, VK_OEM_7 = 0xDE;

// Works byte by byte and keeps the length, so a prefix length found in the lowered copy also fits
// the original. The cast to unsigned char is needed because tolower is undefined for negative
// values, which bytes of UTF-8 text can be.
std::string Lower(std::string S) {
    for (char& C : S)
        C = static_cast<char>(std::tolower(static_cast<unsigned char>(C)));
    return S;
}

// Being noreturn, it lets a caller go straight on after a failed check, as Argument does before it
// indexes Words.
[[noreturn]] void Refuse(const std::string& Message) { throw EKeyScriptError(Message); }

// Tokens separated by white space; a token in double or single quotes may hold spaces.
std::vector<std::string> Tokens(const std::string& Text) {
    std::vector<std::string> Out;
    size_t I = 0;
    while (I < Text.size()) {
        if (std::isspace(static_cast<unsigned char>(Text[I]))) {
            ++I;
            continue;
        }
        const char Quote = Text[I];
        // A quote opens a quoted token only at the token's start, so it's stays one word. A quote
        // that is the very last character of the text is taken as itself, which lets a script end
        // by typing one. The quotes are dropped: "New York" becomes New York, and "" an empty
        // token.
        if ((Quote == '"' || Quote == '\'') && I + 1 < Text.size()) {
            const size_t End = Text.find(Quote, I + 1);
            if (End == std::string::npos) Refuse("unclosed quote in " + Text.substr(I));
            Out.push_back(Text.substr(I + 1, End - I - 1));
            I = End + 1;
            continue;
        }
        size_t End = I;
        while (End < Text.size() && !std::isspace(static_cast<unsigned char>(Text[End])))
            ++End;
        Out.push_back(Text.substr(I, End - I));
        I = End;
    }
    return Out;
}

// Names are stored in lower case because the parser compares them with a lowered word. Several
// names may share a key, such as esc and escape.
struct NamedKey {
    const char* Name;
    WORD Key;
    const char* Types; // the text the key types besides what the host's key translation makes
};
const NamedKey NamedKeys[] = {
    {"enter", VK_RETURN, ""},  {"return", VK_RETURN, ""},   {"esc", VK_ESCAPE, ""},     {"escape", VK_ESCAPE, ""},
    {"tab", VK_TAB, ""},       {"backspace", VK_BACK, ""},  {"bksp", VK_BACK, ""},      {"delete", VK_DELETE, ""},
    {"del", VK_DELETE, ""},    {"insert", VK_INSERT, ""},   {"ins", VK_INSERT, ""},     {"home", VK_HOME, ""},
    {"end", VK_END, ""},       {"pgup", VK_PRIOR, ""},      {"pageup", VK_PRIOR, ""},   {"pgdn", VK_NEXT, ""},
    {"pagedown", VK_NEXT, ""}, {"up", VK_UP, ""},           {"down", VK_DOWN, ""},      {"left", VK_LEFT, ""},
    {"right", VK_RIGHT, ""},   {"space", VK_SPACE, " "},    {"plus", VK_ADD, "+"},      {"minus", VK_SUBTRACT, "-"},
    {"apps", VK_APPS, ""},
};

// The key (of a US layout) that types C, and whether it needs Shift; false when no key does.
bool KeyOfCharacter(char32_t C, WORD& Key, bool& Shifted) {
    // On false, Key is left as it was; CharacterStep relies on this to keep a VirtualKey of 0.
    Shifted = false;
    if (C >= 'a' && C <= 'z') {
        // Letter keys have the code of the capital letter, so e and E both give 0x45 and differ
        // only in Shifted.
        Key = static_cast<WORD>(C - 'a' + 'A');
        return true;
    }
    if (C >= 'A' && C <= 'Z') {
        Key = static_cast<WORD>(C);
        Shifted = true;
        return true;
    }
    if (C >= '0' && C <= '9') {
        Key = static_cast<WORD>(C);
        return true;
    }
    // A Shift of 0 means that the key has no second character here; the lookup tests for it so
    // that a character of 0 cannot match the space key.
    struct Punct {
        char Plain, Shift;
        WORD Key;
    };
    static const Punct Keys[] = {{'`', '~', VK_OEM_3},      {'-', '_', VK_OEM_MINUS}, {'=', '+', VK_OEM_PLUS},
                                 {'[', '{', VK_OEM_4},      {']', '}', VK_OEM_6},     {'\\', '|', VK_OEM_5},
                                 {';', ':', VK_OEM_1},      {'\'', '"', VK_OEM_7},    {',', '<', VK_OEM_COMMA},
                                 {'.', '>', VK_OEM_PERIOD}, {'/', '?', VK_OEM_2},     {' ', 0, VK_SPACE}};
    for (const Punct& P : Keys) {
        if (C == static_cast<char32_t>(P.Plain) || (P.Shift && C == static_cast<char32_t>(P.Shift))) {
            Key = P.Key;
            // For example, ':' matches the pair of ';' by its second character, giving VK_OEM_1
            // with Shifted true.
            Shifted = C != static_cast<char32_t>(P.Plain);
            return true;
        }
    }
    // The position in the string is the digit whose key types the character: '%' stands at 5, so
    // it gives the key '5' with Shift.
    static const char ShiftedDigits[] = ")!@#$%^&*(";
    for (int D = 0; D < 10; ++D) {
        if (C == static_cast<char32_t>(ShiftedDigits[D])) {
            Key = static_cast<WORD>('0' + D);
            Shifted = true;
            return true;
        }
    }
    return false;
}

// One typed character as a key step (the modifiers already stripped into Shift).
TKeyStep CharacterStep(char32_t C, TShiftState Shift, const std::string& Source) {
    TKeyStep S;
    S.Kind = TKeyStep::Key;
    S.Source = Source;
    S.Shift = Shift;
    bool Shifted = false;
    // A character without a key leaves VirtualKey at 0 and still gets its text below, so it plays
    // as text alone. For Z the key is 'Z', Shift is added to the step and the text is "Z".
    if (KeyOfCharacter(C, S.VirtualKey, Shifted) && Shifted) S.Shift.Include(ssShift);
    // With Ctrl or Alt a key types no text (the host makes Ctrl+letter's control character itself); Shift turns a
    // letter written in lower case into upper case.
    if (!Shift.Contains(ssCtrl) && !Shift.Contains(ssAlt)) {
        if (Shift.Contains(ssShift) && C >= 'a' && C <= 'z') C = C - 'a' + 'A';
        S.Characters = CharToUtf8(C);
    }
    return S;
}

// Reads all of Text as a decimal number within Min to Max. The empty text needs its own test,
// since strtol would return 0 with End on the terminator. A number too large for long comes back
// as the limit of long and fails the range test; the ranges passed here all fit an int.
int WholeNumber(const std::string& Text, const std::string& Step, const char* What, long Min, long Max) {
    char* End = nullptr;
    const long V = std::strtol(Text.c_str(), &End, 10);
    if (Text.empty() || *End != '\0' || V < Min || V > Max)
        Refuse(Step + " needs " + What + " (" + std::to_string(Min) + " to " + std::to_string(Max) + "), not '" +
               Text + "'");
    return static_cast<int>(V);
}

// Splits at the first comma: 40,60 gives 40 and 60, while 1,2,3 leaves "2,3" for Y and is refused
// there. Negative values are refused too, which CheckKeyScriptPoints builds on.
void Point(const std::string& Text, const std::string& Step, int& X, int& Y) {
    const size_t Comma = Text.find(',');
    if (Comma == std::string::npos) Refuse(Step + " needs a point X,Y, not '" + Text + "'");
    X = WholeNumber(Text.substr(0, Comma), Step, "a pixel X", 0, 100000);
    Y = WholeNumber(Text.substr(Comma + 1), Step, "a pixel Y", 0, 100000);
}

} // namespace

// Each word is tried in a fixed order: modifiers are stripped, then come the step words, the F
// keys, the named keys and last a single character. Steps are returned only when every word was
// read, so a mistake at the end keeps the beginning from playing.
std::vector<TKeyStep> ParseKeyScript(const std::string& Text) {
    const std::vector<std::string> Words = Tokens(Text);
    std::vector<TKeyStep> Steps;
    for (size_t I = 0; I < Words.size(); ++I) {
        const std::string& Word = Words[I];
        auto Argument = [&](const std::string& Step) -> const std::string& {
            if (I + 1 >= Words.size()) Refuse(Step + " needs a value after it");
            return Words[++I];
        };
        // Modifier prefixes; "ctrl++" leaves the character '+'.
        TShiftState Shift;
        std::string Base = Word;
        for (;;) {
            const std::string L = Lower(Base);
            // A prefix is removed only when something follows it, so a bare "ctrl+" stays whole
            // and is refused as unknown. ctrl+shift+End loses 5 characters, then 6, and leaves
            // End. Base keeps its letter case for the single characters further down.
            if (Base.size() > 5 && L.rfind("ctrl+", 0) == 0) {
                Shift.Include(ssCtrl);
                Base.erase(0, 5);
            } else if (Base.size() > 6 && L.rfind("shift+", 0) == 0) {
                Shift.Include(ssShift);
                Base.erase(0, 6);
            } else if (Base.size() > 4 && L.rfind("alt+", 0) == 0) {
                Shift.Include(ssAlt);
                Base.erase(0, 4);
            } else {
                break;
            }
        }
        const std::string Name = Lower(Base);
        TKeyStep S;
        S.Shift = Shift;
        S.Source = Word;
        if (Name == "click" || Name == "rclick" || Name == "dblclick") {
            S.Kind = Name == "click"    ? TKeyStep::Click
                     : Name == "rclick" ? TKeyStep::RightClick
                                        : TKeyStep::DoubleClick;
            Point(Argument(Word), Word, S.X, S.Y);
            Steps.push_back(S);
            continue;
        }
        if (Name == "drag") {
            S.Kind = TKeyStep::Drag;
            // The two points are read in separate statements because each takes the next word: the
            // start first, then the end.
            Point(Argument(Word), Word, S.X, S.Y);
            Point(Argument(Word), Word, S.X2, S.Y2);
            Steps.push_back(S);
            continue;
        }
        if (Name == "wheel") {
            S.Kind = TKeyStep::Wheel;
            S.Amount = WholeNumber(Argument(Word), Word, "a number of notches", -100, 100);
            Steps.push_back(S);
            continue;
        }
        if (Name == "close") {
            // Modifiers are refused here rather than silently dropped, as a close step has no use
            // for them.
            if (!Shift.Empty()) Refuse("close takes no modifiers: " + Word);
            S.Kind = TKeyStep::Close;
            Steps.push_back(S);
            continue;
        }
        if (Name == "wait" || Name == "type") {
            if (!Shift.Empty()) Refuse(Base + " takes no modifiers: " + Word);
            // The value may be empty when written as "": type then adds no steps, while wait
            // refuses it as no number.
            const std::string& Value = Argument(Word);
            if (Name == "wait") {
                S.Kind = TKeyStep::Wait;
                S.Amount = WholeNumber(Value, Word, "milliseconds", 0, 600000);
                Steps.push_back(S);
            } else {
                // Each character's step names the text by its start only: a copy of the whole text in every
                // step would make a long text cost memory by the square of its length.
                const std::vector<char32_t> Chars = Utf8ToChars(Value);
                // A control character would play as nothing or as a key the script did not name.
                for (char32_t C : Chars)
                    if (C < 0x20 || C == 0x7F)
                        Refuse(Word + " types no control characters (Enter, Tab and the like have names of their "
                                      "own), not " + Format("U+%04X", static_cast<unsigned>(C)));
                // Counted in characters, not bytes, so that no UTF-8 sequence is cut. A text of 30
                // characters makes 30 steps, each naming the first 24 followed by "...".
                std::string Source = Word + " ";
                for (size_t K = 0; K < Chars.size() && K < 24; ++K)
                    Source += CharToUtf8(Chars[K]);
                if (Chars.size() > 24) Source += "...";
                Steps.reserve(Steps.size() + Chars.size());
                for (char32_t C : Chars)
                    Steps.push_back(CharacterStep(C, {}, Source));
            }
            continue;
        }
        bool Named = false;
        // The length test leaves a lone f to be typed as a letter. f5 gives VK_F1 + 4; f13 is out
        // of range and ends as an unknown step.
        if (Name.size() >= 2 && Name[0] == 'f') {
            char* End = nullptr;
            const long F = std::strtol(Name.c_str() + 1, &End, 10);
            if (*End == '\0' && F >= 1 && F <= 12) {
                S.VirtualKey = static_cast<WORD>(VK_F1 + F - 1);
                Named = true;
            }
        }
        for (const NamedKey& K : NamedKeys) {
            if (Named || Name != K.Name) continue;
            S.VirtualKey = K.Key;
            // With Ctrl or Alt the key goes out without text, the same rule as in CharacterStep:
            // ctrl+plus presses VK_ADD but types no "+".
            if (!Shift.Contains(ssCtrl) && !Shift.Contains(ssAlt)) S.Characters = K.Types;
            Named = true;
        }
        if (Named) {
            Steps.push_back(S);
            continue;
        }
        // Decoded from Base rather than Name to keep capitals, and counted in characters, so a
        // letter of several UTF-8 bytes is still one step.
        const std::vector<char32_t> Chars = Utf8ToChars(Base);
        if (Chars.size() == 1 && Chars[0] >= 0x20 && Chars[0] != 0x7F) {
            // With Ctrl or Alt a character types nothing: one that no key types would play as nothing at all.
            WORD Key = 0;
            bool Shifted = false;
            if ((Shift.Contains(ssCtrl) || Shift.Contains(ssAlt)) && !KeyOfCharacter(Chars[0], Key, Shifted))
                Refuse("no key types '" + Base + "', so it takes no ctrl+ or alt+: " + Word);
            Steps.push_back(CharacterStep(Chars[0], Shift, Word));
            continue;
        }
        Refuse("unknown step '" + Word + "' (see --help for the names)");
    }
    return Steps;
}

void CheckKeyScriptPoints(const std::vector<TKeyStep>& Steps, int Width, int Height) {
    // Only the upper edges are tested because the parser admits no negative coordinates. In a
    // window of 800x600 the point 799,599 passes and 800,0 does not.
    auto Inside = [&](int X, int Y) { return X < Width && Y < Height; };
    for (const TKeyStep& S : Steps) {
        if (S.Kind != TKeyStep::Click && S.Kind != TKeyStep::DoubleClick && S.Kind != TKeyStep::RightClick &&
            S.Kind != TKeyStep::Drag)
            continue;
        int X = S.X, Y = S.Y;
        // A drag's end is looked at only when its start is inside, so the message names the first
        // point that is out.
        if (Inside(X, Y) && S.Kind == TKeyStep::Drag) X = S.X2, Y = S.Y2;
        if (!Inside(X, Y))
            Refuse(S.Source + " " + std::to_string(X) + "," + std::to_string(Y) + " is outside the " +
                   std::to_string(Width) + "x" + std::to_string(Height) + " window");
    }
}

// ---------------------------------------------------------------------------------------------------------------

TKeyScriptPlayer::TKeyScriptPlayer(std::vector<TKeyStep> Steps, TControl* Target)
    : FSteps(std::move(Steps)), FTarget(Target) {}

namespace {

// The modifier keys go down before the key, in this order, and come up after it in the reverse order.
void Modifiers(TShiftState Shift, bool Down) {
    const std::pair<TShiftStateFlag, WORD> Keys[] = {{ssCtrl, VK_CONTROL}, {ssShift, VK_SHIFT}, {ssAlt, VK_MENU}};
    // Held is the modifier state sent with each event, and it leaves out the key that is changing.
    // For ctrl+shift, Ctrl goes down with nothing held and Shift with Ctrl held; then Shift comes
    // up with Ctrl held and Ctrl with nothing.
    TShiftState Held = Down ? TShiftState() : Shift;
    for (int I = 0; I < 3; ++I) {
        const auto& [Flag, Key] = Keys[Down ? I : 2 - I];
        if (!Shift.Contains(Flag)) continue;
        if (Down) {
            InputKey(Key, true, Held);
            Held.Include(Flag);
        } else {
            Held.Exclude(Flag);
            InputKey(Key, false, Held);
        }
    }
}

TShiftState ButtonState(TMouseButton B) { return {B == mbLeft ? ssLeft : B == mbRight ? ssRight : ssMiddle}; }

// Clicks of a script are apart in time, so that two of them never make a double click by accident.
void LetClickTimePass() { Application->AdvanceTime(static_cast<int>(GetDoubleClickTime()) + 1); }

} // namespace

// Each pointer move of the player goes through here, which keeps the remembered position true for
// a later wheel step. It does not run the message queue; callers that need the move handled at
// once do that themselves.
void TKeyScriptPlayer::Move(const TKeyStep& S, int X, int Y, TShiftState Buttons) {
    FPointerKnown = true;
    FPointerX = X;
    FPointerY = Y;
    InputMouseMove(FTarget->ClientToScreen({X, Y}), S.Shift + Buttons);
}

// The pointer is moved to the point first, with the buttons as they were before the change: none
// before a press, the button still held before a release. The button event then carries the state
// after the change. Running the queue lets a press be handled before its release is sent.
void TKeyScriptPlayer::Mouse(const TKeyStep& S, int X, int Y, TMouseButton Button, bool Down) {
    Move(S, X, Y, Down ? TShiftState() : ButtonState(Button));
    InputMouseButton(FTarget->ClientToScreen({X, Y}), Button, Down, Down ? S.Shift + ButtonState(Button) : S.Shift);
    Application->ProcessMessages();
}

bool TKeyScriptPlayer::PlayNext() {
    if (Done()) return false;
    // FNext advances before the step plays, so a step that raises counts as played and the next
    // call goes on behind it.
    const TKeyStep& S = FSteps[FNext++];
    switch (S.Kind) {
    case TKeyStep::Key:
        // The order follows a real keyboard: for Z, Shift goes down, the key goes down, the text
        // arrives, the key comes up and Shift comes up.
        Modifiers(S.Shift, true);
        if (S.VirtualKey) InputKey(S.VirtualKey, true, S.Shift);
        if (!S.Characters.empty()) InputText(S.Characters);
        if (S.VirtualKey) InputKey(S.VirtualKey, false, S.Shift);
        Modifiers(S.Shift, false);
        break;
    case TKeyStep::Click:
    case TKeyStep::RightClick: {
        const TMouseButton B = S.Kind == TKeyStep::Click ? mbLeft : mbRight;
        LetClickTimePass();
        Mouse(S, S.X, S.Y, B, true);
        Mouse(S, S.X, S.Y, B, false);
        break;
    }
    case TKeyStep::DoubleClick:
        // Time passes only before the pair; a pause between the two clicks would turn them into
        // single clicks.
        LetClickTimePass();
        for (int I = 0; I < 2; ++I) {
            Mouse(S, S.X, S.Y, mbLeft, true);
            Mouse(S, S.X, S.Y, mbLeft, false);
        }
        break;
    case TKeyStep::Drag: {
        LetClickTimePass();
        Mouse(S, S.X, S.Y, mbLeft, true);
        constexpr int Moves = 4;
        for (int I = 1; I <= Moves; ++I) {
            // Multiplying before dividing makes the last move land exactly on the end: from 10 to
            // 50 the X values are 20, 30, 40 and 50. The left button is reported as held
            // throughout.
            Move(S, S.X + (S.X2 - S.X) * I / Moves, S.Y + (S.Y2 - S.Y) * I / Moves, {ssLeft});
            Application->ProcessMessages();
        }
        Mouse(S, S.X2, S.Y2, mbLeft, false);
        break;
    }
    case TKeyStep::Wheel: {
        // Without an earlier mouse step the wheel turns at the middle of the target; otherwise
        // where the last one left the pointer, which after a drag is its end.
        if (!FPointerKnown) Move(S, FTarget->GetWidth() / 2, FTarget->GetHeight() / 2, {});
        InputMouseWheel(FTarget->ClientToScreen({FPointerX, FPointerY}), S.Amount * WHEEL_DELTA, S.Shift);
        break;
    }
    case TKeyStep::Wait:
        Application->AdvanceTime(S.Amount);
        break;
    case TKeyStep::Close:
        // A target without a parent form has no window to close; the step then does nothing but
        // still counts as played.
        if (TCustomForm* F = GetParentForm(FTarget)) InputWindowClose(F->GetHandle());
        break;
    }
    return true;
}

} // namespace demo
