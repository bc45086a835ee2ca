// The designer's scripted input (--keys): the demo's steps, split into parts that each play into one window
// ("on palette click 30,12 on form click 200,100"), pictures of the desktop taken on the way ("snapshot FILE"),
// and an idle hook that keeps playing inside modal dialogs, so a
// script reaches the string editor, message boxes and file dialogs the way a user does.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "KeyScript.h"
#include "host/Forms.h"

namespace orvdesign {

// A script that cannot be read; the message names the step.
using EDesignScriptError = demo::EKeyScriptError;

class TDesignScript {
public:
    // Raises EDesignScriptError for a step or window word it cannot read. Mouse steps are points of the window
    // the part names (the designed form until an "on" says otherwise).
    explicit TDesignScript(const std::string& Text);
    ~TDesignScript();
    TDesignScript(const TDesignScript&) = delete;
    TDesignScript& operator=(const TDesignScript&) = delete;

    bool Done() const;
    // Plays the next step; false when none was left. Raises EDesignScriptError when the window a part names is
    // not open at the time its first step plays.
    bool PlayNext();
    // Plays everything: the steps one by one with the messages they cause handled between them; a modal dialog
    // that opens meanwhile takes the following steps from the application's idle handling. A dialog still open
    // when the steps run out is cancelled (and reported), since nothing else can ever answer it.
    void Run();
    // The form "form" names (the designed one when the step plays: New and Open replace it).
    void SetForm(std::function<host::TCustomForm*()> Form) { FForm = std::move(Form); }

    // The open form a window word names: "form", "active", or a form's name or caption (case-insensitive; the
    // palette and the inspector by their names "palette" and "inspector" too). Nil when none is open.
    host::TCustomForm* FindWindow(const std::string& Word) const;

    static const char* const Help;

private:
    struct TPart {
        std::string Window;   // the window word
        std::vector<demo::TKeyStep> Steps;
        std::string Snapshot; // a part of its own: the desktop pictured into this file when it plays
    };
    std::vector<TPart> FParts;
    size_t FPart = 0, FStep = 0;
    std::unique_ptr<demo::TKeyScriptPlayer> FPlayer;
    std::function<host::TCustomForm*()> FForm;
};

} // namespace orvdesign
