// The real-window test form (see RealForm.h).
#include "tests/xreal/RealForm.h"

namespace xreal {

// Puts a host form on the private display and reconciles its own idea of its place with the
// server's. Session() comes first, because the host picks its backend at first use and needs the
// display by then. The server's window is looked up by caption, so two mapped windows must not
// share one.
TRealForm::TRealForm(const std::string& Caption, int ClientWidth, int ClientHeight) : FCaption(Caption) {
    Session();
    EXPECT_FALSE(host::Application->IsHeadless()) << "the SDL2 backend should be in use on " << Session().DisplayName();
    FForm = new host::TForm(nullptr);
    FForm->SetCaption(Caption);
    FForm->SetBounds(60, 50, ClientWidth, ClientHeight);
    FForm->SetClientWidth(ClientWidth);
    FForm->SetClientHeight(ClientHeight);
    FForm->Show();
    EXPECT_TRUE(PumpUntil([this] { return XWindow().Id != 0; })) << "the form's window was never mapped";
    EXPECT_TRUE(WaitSettled());
}

TRealForm::~TRealForm() {
    host::Application->CancelHint();
    delete FForm;
    PumpFor(20);
}

bool TRealForm::WaitSettled() const {
    return PumpUntil([this] {
        const TXWindowInfo X = XWindow();
        return X.Id && X.Bounds.Left == FForm->GetLeft() && X.Bounds.Top == FForm->GetTop() &&
               X.Bounds.Width() == FForm->GetWidth() && X.Bounds.Height() == FForm->GetHeight();
    });
}

host::TPoint TRealForm::ScreenOf(const host::TControl* C, int X, int Y) const {
    const TXWindowInfo W = XWindow();
    const host::TPoint InForm = C->ClientToScreen({X, Y});
    // ClientToScreen counts from where the form believes it is, so that origin is swapped for the
    // server's: a point at 70 on a form at 60 that the server has at 65 gives 65 + 70 - 60 = 75.
    return {W.Bounds.Left + InForm.X - FForm->GetLeft(), W.Bounds.Top + InForm.Y - FForm->GetTop()};
}

std::string TestCaption() {
    const auto* Info = ::testing::UnitTest::GetInstance()->current_test_info();
    return std::string("xreal ") + Info->test_suite_name() + "." + Info->name();
}

} // namespace xreal
