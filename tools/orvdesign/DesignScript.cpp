// The designer's scripted input: parts of demo steps played into named windows, and modal dialogs fed from idle.
#include "DesignScript.h"

#include <cctype>
#include <cstdio>

#include "Desktop.h"
#include "host/SysUtils.h"

namespace orvdesign {

using namespace host;

const char* const TDesignScript::Help =
    "  on WINDOW    the steps after it play into WINDOW: form (the designed form, the default), palette,\n"
    "               inspector, active (the window in front when the step plays), or any open window's name or\n"
    "               caption; mouse points are pixels of that window's client area\n"
    "  snapshot F   pictures the whole desktop into F (PNG) at that point, a dialog that is open included\n";

namespace {

// Commands are recognised by Source, so a quoted "on" or "snapshot" is an ordinary word, while
// window and file arguments are taken from Text, without their quotes.
struct TToken {
    std::string Text;   // unquoted
    std::string Source; // as written, quotes kept
};

// White-space separated tokens; quotes keep spaces inside one (as the demo's reader takes them).
std::vector<TToken> Tokens(const std::string& Text) {
    std::vector<TToken> Out;
    size_t I = 0;
    while (I < Text.size()) {
        if (std::isspace(static_cast<unsigned char>(Text[I]))) {
            ++I;
            continue;
        }
        size_t End = I;
        const char Quote = Text[I];
        // A quote opens a quoted token only as its first character, and the token ends at the
        // matching quote even with no space after it: "a b"c gives a b and then c. A lone quote at
        // the very end of the text falls through and becomes a token by itself.
        if ((Quote == '"' || Quote == '\'') && I + 1 < Text.size()) {
            End = Text.find(Quote, I + 1);
            if (End == std::string::npos) throw EDesignScriptError("unclosed quote in " + Text.substr(I));
            Out.push_back({Text.substr(I + 1, End - I - 1), Text.substr(I, End - I + 1)});
            I = End + 1;
            continue;
        }
        while (End < Text.size() && !std::isspace(static_cast<unsigned char>(Text[End]))) ++End;
        Out.push_back({Text.substr(I, End - I), Text.substr(I, End - I)});
        I = End;
    }
    return Out;
}

// The modal form in front, if any.
TCustomForm* FrontModal() {
    TCustomForm* Active = Screen->GetActiveForm();
    // An active form that is modal wins; otherwise the screen's list is searched from its last
    // form to its first.
    if (Active != nullptr && Active->GetFormState().Contains(fsModal)) return Active;
    for (int I = Screen->FormCount() - 1; I >= 0; --I)
        if (Screen->Forms(I)->GetFormState().Contains(fsModal)) return Screen->Forms(I);
    return nullptr;
}

} // namespace

TDesignScript::TDesignScript(const std::string& Text) {
    const std::vector<TToken> Words = Tokens(Text);
    TPart Part{"form", {}, ""};
    std::string Source;
    auto Close = [&] {
        // Each part is parsed by itself, so the demo's parser never sees "on" or "snapshot". Parts
        // without steps are left out, which lets PlayNext index Steps without checking for an
        // empty list.
        Part.Steps = demo::ParseKeyScript(Source);
        if (!Part.Steps.empty()) FParts.push_back(Part);
        Source.clear();
    };
    for (size_t I = 0; I < Words.size(); ++I) {
        // The word after "type" is the text to be typed, so "type on" does not switch windows.
        const bool Argument = I > 0 && SameText(Words[I - 1].Source, "type");
        if (!Argument && Words[I].Source == "snapshot") {
            if (I + 1 >= Words.size()) throw EDesignScriptError("snapshot needs a file after it");
            const std::string Window = Part.Window;
            Close();
            // A snapshot carries one empty step, so that PlayNext can count it like any other
            // part; that step is never given to a player. The steps after it go on in the same
            // window.
            FParts.push_back({Window, {demo::TKeyStep{}}, Words[++I].Text});
            Part = {Window, {}, ""};
            continue;
        }
        if (!Argument && Words[I].Source == "on") {
            if (I + 1 >= Words.size()) throw EDesignScriptError("on needs a window after it");
            Close();
            Part = {Words[++I].Text, {}, ""};
            continue;
        }
        Source += Words[I].Source + " ";
    }
    Close();
}

TDesignScript::~TDesignScript() = default;

bool TDesignScript::Done() const { return FPart >= FParts.size(); }

TCustomForm* TDesignScript::FindWindow(const std::string& Word) const {
    // The two fixed words are tried before names and captions, so they hide a form that is called
    // the same. The designed form is asked for anew at each lookup, since it can be replaced while
    // the script runs.
    if (SameText(Word, "form")) return FForm ? FForm() : nullptr;
    if (SameText(Word, "active")) return Screen->GetActiveForm();
    for (int I = Screen->FormCount() - 1; I >= 0; --I) {
        TCustomForm* F = Screen->Forms(I);
        if (F->GetVisible() && (SameText(F->GetName(), Word) || SameText(F->GetCaption(), Word))) return F;
    }
    return nullptr;
}

bool TDesignScript::PlayNext() {
    if (Done()) return false;
    const TPart Part = FParts[FPart];
    const demo::TKeyStep Step = Part.Steps[FStep];
    // Move on first: the step may open a dialog whose loop plays the next ones from inside this call.
    if (++FStep >= Part.Steps.size()) {
        // FPart and FStep name the next step to play: after the second of two steps FStep would be
        // 2, so it becomes step 0 of the next part.
        ++FPart;
        FStep = 0;
    }
    if (!Part.Snapshot.empty()) {
        SaveDesktopPNG(Part.Snapshot);
        return true;
    }
    // The window is looked up for each step as it plays, so an earlier step may be the one that
    // opens it.
    TCustomForm* Target = FindWindow(Part.Window);
    if (Target == nullptr)
        throw EDesignScriptError("step '" + Step.Source + "': no window '" + Part.Window + "' is open");
    demo::TKeyScriptPlayer Player({Step}, Target);
    Player.PlayNext();
    return true;
}

void TDesignScript::Run() {
    TIdleEvent Saved = Application->OnIdle;
    int Cancelled = 0;
    // This handler refers to locals of Run, so both ways out of Run must put the saved one back.
    // It plays one step per call, which lets the dialog handle the messages of one step before the
    // next.
    Application->OnIdle = [&](TObject*, bool& IdleDone) {
        IdleDone = true;
        if (PlayNext()) return;
        TCustomForm* Modal = FrontModal();
        // The first three idle calls that find a modal form after the last step cancel it; the
        // fourth throws. The count covers the whole run, not one dialog.
        if (Modal == nullptr) return;
        // A dialog that will not close when cancelled would keep the loop waiting for ever.
        if (++Cancelled > 3) throw EDesignScriptError("the steps ended with '" + Modal->GetCaption() + "' open");
        std::fprintf(stderr, "orvdesign: the steps ended with '%s' open; it is cancelled\n",
                     Modal->GetCaption().c_str());
        Modal->SetModalResult(mrCancel);
    };
    try {
        while (PlayNext()) Application->ProcessMessages();
        Application->ProcessMessages();
    } catch (...) {
        Application->OnIdle = Saved;
        throw;
    }
    Application->OnIdle = Saved;
}

} // namespace orvdesign
