// Copy from a grid in a real window to the X clipboard, read back by another X client as a spreadsheet or a word
// processor would: the selected rows as tab-separated UTF-8 text and as an HTML table, with the texts the cells
// show; and the same text read back in the program through SDL.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>

#include "host/DB.h"
#include "host/win/User.h"
#include "runtime/OrvDBGrids.h"
#include "support/DataFixtures.h"
#include "tests/xreal/RealForm.h"

// Xlib last: its macros (None, Status...) would clash with names in the headers above.
#include <X11/Xatom.h>
#include <X11/Xlib.h>

using namespace host;
using xreal::PumpFor;
using xreal::PumpUntil;
using xreal::Session;

namespace {

// What another client gets for CLIPBOARD in the form Target, or "<refused>" / "<no answer>".
std::string ReadClipboard(const std::string& Target) {
    Display* D = XOpenDisplay(Session().DisplayName().c_str());
    if (D == nullptr) return "<no display>";
    const Window W = XCreateSimpleWindow(D, DefaultRootWindow(D), 0, 0, 1, 1, 0, 0, 0);
    const Atom Clipboard = XInternAtom(D, "CLIPBOARD", False), Want = XInternAtom(D, Target.c_str(), False),
               Into = XInternAtom(D, "ORV_TEST_PASTE", False);
    XConvertSelection(D, Clipboard, Want, Into, W, CurrentTime);
    XFlush(D);
    std::string Result = "<no answer>";
    const auto Until = std::chrono::steady_clock::now() + std::chrono::seconds(3);
    while (std::chrono::steady_clock::now() < Until) {
        if (XPending(D) == 0) {
            PumpFor(10); // the program's own loop goes on meanwhile
            continue;
        }
        XEvent E;
        XNextEvent(D, &E);
        if (E.type != SelectionNotify) continue;
        if (E.xselection.property == None) {
            Result = "<refused>";
            break;
        }
        Atom Type;
        int Format;
        unsigned long Items, After;
        unsigned char* Data = nullptr;
        XGetWindowProperty(D, W, Into, 0, 1 << 24, True, AnyPropertyType, &Type, &Format, &Items, &After, &Data);
        Result.assign(reinterpret_cast<const char*>(Data), Items);
        XFree(Data);
        break;
    }
    XDestroyWindow(D, W);
    XCloseDisplay(D);
    return Result;
}

TEST(ClipboardAtWindow, CtrlCPutsTheSelectedRowsOnTheXClipboardAsTextAndHtml) {
    orvtest::TempDir Dir;
    auto Data = std::make_unique<TComponent>(nullptr);
    auto* Db = new TSQLiteDatabase(Data.get());
    Db->SetFileName(Dir.File("notes.sqlite"));
    Db->Open();
    Db->ExecSQL("CREATE TABLE notes (id INTEGER PRIMARY KEY, name TEXT, note TEXT)");
    Db->ExecSQL("INSERT INTO notes VALUES (1, 'Zoë', 'two' || char(10) || 'lines'), (2, 'Tab' || char(9) || 'bed', "
                "'x & y'), (3, 'Cy', 'plain')");
    auto* Notes = new TSQLiteQuery(Data.get());
    Notes->SetDatabase(Db);
    Notes->SetSQLText("SELECT name, note FROM notes ORDER BY id");
    auto* Source = new TDataSource(Data.get());
    Source->SetDataSet(Notes);
    auto F = std::make_unique<xreal::TRealForm>(xreal::TestCaption(), 400, 200);
    auto* Grid = new orv::TOrvDBGrid(F->Form());
    Grid->SetParent(F->Form());
    Grid->SetAlign(alClient);
    Grid->SetOptions(Grid->GetOptions() + orv::dgMultiSelect);
    Grid->SetDataSource(Source);
    orv::ConnectGridClipboard(Grid);
    Notes->Open();
    Grid->SetFocus();
    ASSERT_TRUE(PumpUntil([&] { return Session().FocusedWindow() == F->XWindow().Id; }));
    PumpFor(30);

    // Two rows selected (the selection's own real-window tests click them), then Ctrl+C as X events.
    Notes->First();
    Grid->SelectedRows()->SetCurrentRowSelected(true);
    Notes->Next();
    Grid->SelectedRows()->SetCurrentRowSelected(true);
    Session().Key("c", {"Control"});
    ASSERT_TRUE(PumpUntil([] { return !host::GetClipboardHtml().empty(); })) << "Ctrl+C copied nothing";

    const std::string Text = "Zoë\t\"two\nlines\"\r\n\"Tab\tbed\"\tx & y\r\n";
    EXPECT_EQ(ReadClipboard("UTF8_STRING"), Text);
    const std::string Html = ReadClipboard("text/html");
    EXPECT_NE(Html.find("<tr><td>Zoë</td><td>two<br>lines</td></tr>"), std::string::npos) << Html;
    EXPECT_NE(Html.find("<td>x &amp; y</td>"), std::string::npos) << Html;
    EXPECT_EQ(ReadClipboard("image/png"), "<refused>");
    // The program reads its own copy back through SDL's clipboard, which asks the X server like any client.
    EXPECT_EQ(host::GetClipboardText(), Text);
    // A text-only copy takes the clipboard over: the HTML form goes.
    host::SetClipboardText("plain");
    PumpFor(50);
    EXPECT_EQ(ReadClipboard("UTF8_STRING"), "plain");
    EXPECT_EQ(host::GetClipboardHtml(), "");
    F.reset();
    Data.reset();
}

} // namespace
