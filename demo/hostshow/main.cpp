// The demo until the grid's browser replaces it: a window showing the host's drawing and standard controls.
// Under a display it opens a real window; with no display, or with --snapshot FILE.png, it writes a PNG and says
// where.
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>

#include "host/Forms.h"
#include "host/ImgList.h"
#include "host/StdCtrls.h"
#include "host/win/Gdi.h"

using namespace host;

namespace {

// A panel of host drawing: text in several fonts and alignments, edges, an image list, a focus rectangle.
class TShowcase : public TCustomControl {
public:
    // The image list takes 16 by 16 cells, the same size as the bitmaps built below. Filling it
    // here lets Paint just read it.
    explicit TShowcase(TComponent* AOwner) : TCustomControl(AOwner), FImages(16, 16, this) {
        SetColor(clWindow);
        SetBorderStyle(bsSingle);
        // Four small glyphs drawn on an olive background that the list masks out.
        const TColor colours[] = {clRed, clGreen, clBlue, clPurple};
        // Even indexes become rectangles and odd ones ellipses: red square, green disc, blue
        // square, purple disc. Each pass draws on a fresh bitmap, so nothing carries over from the
        // previous glyph.
        for (int i = 0; i < 4; ++i) {
            TBitmap b(16, 16);
            TCanvas* c = b.GetCanvas();
            // The olive fill has to cover the whole bitmap before the shape is drawn, and must be
            // the same colour that AddMasked gets. A glyph that used olive itself would lose those
            // pixels to the mask.
            c->GetBrush()->SetColor(clOlive);
            c->FillRect(Rect(0, 0, 16, 16));
            c->GetBrush()->SetColor(colours[i]);
            c->GetPen()->SetColor(clBlack);
            if (i % 2) c->Ellipse(2, 2, 14, 14);
            else c->Rectangle(2, 2, 14, 14);
            FImages.AddMasked(&b, clOlive);
        }
    }

protected:
    // Paint works from top to bottom with y as a running offset: text lines from 10, the wrapped
    // text at 106, the edges at 164 and the images at 210. Making one section taller means
    // changing the step after it.
    void Paint() override {
        TCanvas* C = GetCanvas();
        TRect cr = GetClientRect();
        C->GetBrush()->SetColor(clWindow);
        C->FillRect(cr);
        // A clear brush lets text be drawn without filling the background behind it.
        C->GetBrush()->SetStyle(bsClear);

        // Text: fonts and alignments.
        struct Line {
            const char* Face;
            int Size;
            TFontStyles Style;
            TColor Colour;
            unsigned Align;
            const char* Text;
        } lines[] = {
            {"MS Sans Serif", 8, {}, clWindowText, DT_LEFT, "Left aligned, the default 8 point font"},
            {"DejaVu Sans", 11, {fsBold}, clNavy, DT_CENTER, "Centred, bold 11 point"},
            {"DejaVu Serif", 10, {fsItalic}, clMaroon, DT_RIGHT, "Right aligned, italic serif"},
            {"DejaVu Sans Mono", 9, {fsUnderline}, clGreen, DT_LEFT, "Monospaced, underlined: 0123456789"},
        };
        int y = 10;
        for (auto& l : lines) {
            C->GetFont()->SetName(l.Face);
            C->GetFont()->SetSize(l.Size);
            C->GetFont()->SetStyle(l.Style);
            C->GetFont()->SetColor(l.Colour);
            // Each box is 22 high on a pitch of 24, which leaves a gap of 2 between lines.
            // DT_VCENTER takes effect only together with DT_SINGLELINE.
            TRect r = Rect(10, y, cr.Right - 10, y + 22);
            DrawText(C, l.Text, r, l.Align | DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
            y += 24;
        }
        // The loop leaves the font of its last entry, green and underlined, so it is put back
        // before the text below is drawn.
        C->GetFont()->SetName("MS Sans Serif");
        C->GetFont()->SetSize(8);
        C->GetFont()->SetStyle({});
        C->GetFont()->SetColor(clWindowText);
        TRect wrap = Rect(10, y, 260, y + 48);
        DrawText(C, "Word break: a longer sentence that the host wraps inside its rectangle on word boundaries.", wrap,
                 DT_LEFT | DT_WORDBREAK | DT_NOPREFIX);
        TRect ell = Rect(280, y, cr.Right - 10, y + 16);
        DrawText(C, "An end ellipsis cuts text that does not fit in the box", ell, DT_LEFT | DT_END_ELLIPSIS | DT_SINGLELINE);

        // Edges.
        y += 58;
        struct Edge {
            unsigned E, F;
            const char* Name;
        } edges[] = {{EDGE_RAISED, BF_RECT, "raised"},
                     {EDGE_SUNKEN, BF_RECT, "sunken"},
                     {EDGE_ETCHED, BF_RECT, "etched"},
                     {EDGE_BUMP, BF_RECT, "bump"},
                     {BDR_RAISEDINNER, BF_RECT | BF_SOFT, "soft"},
                     {EDGE_RAISED, BF_RECT | BF_FLAT, "flat"}};
        int x = 10;
        // Boxes are 70 wide and start 78 apart, at x = 10, 88, 166 and so on; the sixth ends at
        // 470.
        for (auto& e : edges) {
            TRect r = Rect(x, y, x + 70, y + 34);
            // The label of the previous box left the brush clear, so it must be solid again for
            // the fill. The order is face, edge, then text, so that the fill covers neither of the
            // others.
            C->GetBrush()->SetStyle(bsSolid);
            C->GetBrush()->SetColor(clBtnFace);
            C->FillRect(r);
            DrawEdge(C, r, e.E, e.F);
            C->GetBrush()->SetStyle(bsClear);
            DrawText(C, e.Name, r, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
            x += 78;
        }

        // The image list, enabled and disabled, and a focus rectangle around it.
        y += 46;
        for (int i = 0; i < FImages.GetCount(); ++i) {
            FImages.Draw(C, 14 + i * 22, y + 4, i, true);
            FImages.Draw(C, 14 + i * 22, y + 26, i, false);
        }
        // The width assumes four glyphs at a pitch of 22, giving a right edge of 102, while the
        // loop above follows GetCount. Adding a glyph means changing the 4 here too.
        DrawFocusRect(C, Rect(10, y, 14 + 4 * 22, y + 46));
        // The next Paint sets only the brush colour before it fills the client area, so the style
        // must be left solid.
        C->GetBrush()->SetStyle(bsSolid);
    }

private:
    TImageList FImages;
};

// Every control gets the form as its owner, which governs its lifetime, and separately as its
// parent, which places it in the window.
TForm* BuildForm() {
    auto* F = Application->CreateForm<TForm>();
    F->SetName("HostShow");
    F->SetCaption("OrvDBGrid - host drawing");
    F->SetPosition(poScreenCenter);
    F->SetClientWidth(560);
    F->SetClientHeight(400);

    auto* show = new TShowcase(F);
    show->SetBounds(8, 8, 544, 270);
    show->SetParent(F);

    auto* label = new TLabel(F);
    label->SetParent(F);
    // The ampersand makes N the access key, which moves focus to the edit once SetFocusControl
    // links the two below.
    label->SetCaption("&Name:");
    label->SetBounds(8, 292, 60, 13);
    auto* edit = new TEdit(F);
    edit->SetParent(F);
    edit->SetBounds(70, 288, 200, 21);
    edit->SetText("Type here");
    label->SetFocusControl(edit);

    auto* list = new TCheckListBox(F);
    list->SetParent(F);
    list->SetBounds(290, 288, 150, 100);
    for (const char* s : {"Name", "City", "Country", "Phone", "Orders"}) list->GetItems()->Add(s);
    // Checks and selection go by index, so the items must be added first: Name and Country are
    // ticked, City is selected.
    list->SetChecked(0, true);
    list->SetChecked(2, true);
    list->SetItemIndex(1);

    auto* panel = new TPanel(F);
    panel->SetParent(F);
    panel->SetBounds(8, 320, 262, 68);
    panel->SetBevelOuter(bvLowered);
    panel->SetCaption("A panel");
    panel->SetAlignment(taLeftJustify);

    auto* ok = new TButton(F);
    ok->SetParent(F);
    ok->SetCaption("Close");
    ok->SetDefault(true);
    ok->SetBounds(470, 363, 82, 25);
    // The form pointer is captured by value; the button belongs to that form, so the handler goes
    // away with it.
    ok->OnClick = [F](TObject*) { F->Close(); };
    F->SetActiveControl(edit);
    return F;
}

void Usage() {
    std::puts("usage: orvhost-show [--snapshot FILE.png] [--help]\n"
              "  Opens a window showing the host's drawing and controls. Without a display, or with\n"
              "  --snapshot, it renders the window into a PNG file instead and prints where.");
}

} // namespace

// Exit codes are 0 for success or help, 1 for an exception while running and 2 for a bad argument.
int main(int argc, char** argv) {
    std::string snapshot;
    for (int i = 1; i < argc; ++i) {
        if (!std::strcmp(argv[i], "--help") || !std::strcmp(argv[i], "-h")) {
            Usage();
            return 0;
        }
        // The option consumes the next argument whatever it looks like, so "--snapshot --help"
        // names a file "--help". As the last argument it has no value and falls through to the
        // error.
        if (!std::strcmp(argv[i], "--snapshot") && i + 1 < argc) snapshot = argv[++i];
        else {
            std::fprintf(stderr, "orvhost-show: unknown argument '%s'\n", argv[i]);
            Usage();
            return 2;
        }
    }
    try {
        Application->Initialize();
        Application->SetTitle("OrvDBGrid demo");
        TForm* F = BuildForm();
        // A given file name forces the picture even when there is a display.
        if (snapshot.empty() && !Application->IsHeadless()) {
            Application->Run();
            return 0;
        }
        if (snapshot.empty()) snapshot = "orvhost-show.png";
        F->Show();
        // Handles the messages queued by showing the form before the picture is taken.
        Application->ProcessMessages();
        F->SaveToPNG(snapshot);
        std::printf("orvhost-show: no window shown; the picture is in %s\n",
                    std::filesystem::absolute(snapshot).string().c_str());
        return 0;
    } catch (const std::exception& E) {
        std::fprintf(stderr, "orvhost-show: %s\n", E.what());
        return 1;
    }
}
