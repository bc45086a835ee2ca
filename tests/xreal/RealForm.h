// A form on the private X display, and the way from a control's client point to the screen point the X server
// has it at (read from the server's own window geometry, which a window manager may have chosen).
#pragma once

#include <string>

#include <gtest/gtest.h>

#include "host/Forms.h"
#include "tests/xreal/XSession.h"

namespace xreal {

class TRealForm {
public:
    // Shows a form with this caption and client size through the SDL2 backend and waits until the server has it
    // mapped where the form believes it is.
    TRealForm(const std::string& Caption, int ClientWidth, int ClientHeight);
    ~TRealForm();
    TRealForm(const TRealForm&) = delete;
    TRealForm& operator=(const TRealForm&) = delete;

    host::TForm* Form() const { return FForm; }
    host::TForm* operator->() const { return FForm; }
    const std::string& Caption() const { return FCaption; }
    // The form's window as the server holds it (Id 0 when not mapped).
    TXWindowInfo XWindow() const { return Session().FindWindow(FCaption); }
    // The screen point of client point (X, Y) of C.
    host::TPoint ScreenOf(const host::TControl* C, int X, int Y) const;
    host::TPoint ScreenOf(const host::TControl* C, const host::TPoint& P) const { return ScreenOf(C, P.X, P.Y); }
    // Waits until the form's idea of its place and size is the server's.
    bool WaitSettled() const;

private:
    host::TForm* FForm = nullptr;
    std::string FCaption;
};

// The caption of the running test, so that each test's windows are its own.
std::string TestCaption();

} // namespace xreal
