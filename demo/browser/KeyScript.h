// Scripted input for the demo (--keys): a line of steps (keys, typed characters, mouse actions) parsed up front and
// then played one by one into the window system's input, the way a user's keyboard and mouse reach the grid.
#pragma once

#include <cstddef>
#include <stdexcept>
#include <string>
#include <vector>

#include "host/Messages.h"

namespace host {
class TControl;
}

namespace demo {

// A script that cannot be played; the message names the step.
class EKeyScriptError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct TKeyStep {
    enum TKind { Key, Click, DoubleClick, RightClick, Drag, Wheel, Wait, Close };
    TKind Kind = Key;
    host::WORD VirtualKey = 0;  // Key: 0 for a character no key of the layout types (it comes as text alone)
    host::TShiftState Shift;    // modifiers held for the step
    std::string Characters;     // Key: what the key types as text, UTF-8 (empty for keys that type nothing)
    int X = 0, Y = 0;           // mouse steps: the point (Drag: the start), client coordinates of the target
    int X2 = 0, Y2 = 0;         // Drag: the end
    int Amount = 0;             // Wheel: notches (> 0 away from the user); Wait: milliseconds
    std::string Source;         // the step as written, for messages
};

// Splits Text into steps. Raises EKeyScriptError for the first step it cannot read, naming it. Linear in the
// length of Text.
std::vector<TKeyStep> ParseKeyScript(const std::string& Text);
// Raises EKeyScriptError naming the first mouse step whose point (or a drag's end) lies outside a window of
// Width x Height pixels: such a step would play as nothing.
void CheckKeyScriptPoints(const std::vector<TKeyStep>& Steps, int Width, int Height);

// The names and forms a script accepts, for the program's help text.
extern const char* const KeyScriptHelp;

// Plays a parsed script into Target's window: keys go to the focused window (as the keyboard's do), mouse steps to
// the points of Target they name. One step per PlayNext, which leaves the messages it posted queued; the caller
// runs the queue between steps.
class TKeyScriptPlayer {
public:
    TKeyScriptPlayer(std::vector<TKeyStep> Steps, host::TControl* Target);
    bool Done() const { return FNext >= FSteps.size(); }
    std::size_t Count() const { return FSteps.size(); }
    // Delivers the next step; false when there was none.
    bool PlayNext();

private:
    void Mouse(const TKeyStep& S, int X, int Y, host::TMouseButton Button, bool Down);
    void Move(const TKeyStep& S, int X, int Y, host::TShiftState Buttons);
    std::vector<TKeyStep> FSteps;
    std::size_t FNext = 0;
    host::TControl* FTarget;
    bool FPointerKnown = false;
    int FPointerX = 0, FPointerY = 0;
};

} // namespace demo
