// The designer session: palette, inspector and designed form, the file commands and the form's keys.
#include "Session.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>

#include "Desktop.h"
#include "StandardComponents.h"
#include "FormFiles.h"
#include "host/DB.h"
#include "host/db/SQLite.h"
#include "host/Dialogs.h"
#include "host/Messages.h"
#include "host/win/User.h"

namespace orvdesign {

using namespace host;
namespace fs = std::filesystem;

TDesignSession::TDesignSession() {
    RegisterStandardComponents();
    FPalette = Application->CreateForm<TForm>();
    FPalette->SetName("palette");
    FPalette->SetCaption("orvdesign");
    FInspector = new TObjectInspector(nullptr);
    FInspector->SetName("inspector");
    FInspector->OnSelection = [this] {
        OpenDataSets(false);
        if (FSurface) FSurface->SelectionChanged();
        UpdateCaption();
    };
    // The palette is the main window: closing it ends the program, after asking about unsaved changes.
    Application->SetMainForm(FPalette);
    FPalette->OnCloseQuery = [this](TObject*, bool& CanClose) { CanClose = ConfirmClose(); };
    // Windows that open later (a columns editor) come up beside the form, not over the palette at 0,0.
    // F11 reaches the inspector from every window of the designer.
    Application->OnMessage = [this](TMsg& Msg, bool& Handled) {
        PlaceNewWindows();
        TCustomForm* Active = Screen->GetActiveForm();
        if (Msg.message != WM_KEYDOWN || Active == nullptr || Active->GetFormState().Contains(fsModal)) return;
        if (Msg.wParam == VK_F11) {
            FInspector->Activate(0);
            Handled = true;
            return;
        }
        // The file keys work from every designer window, as its menu would.
        TShiftState Shift;
        if (GetKeyState(VK_CONTROL) < 0) Shift.Include(ssCtrl);
        if (GetKeyState(VK_SHIFT) < 0) Shift.Include(ssShift);
        const WORD Key = static_cast<WORD>(Msg.wParam);
        if (Shift.Contains(ssCtrl) && (Key == 'N' || Key == 'O' || Key == 'S' || Key == 'Q')) Handled = FileKey(Key, Shift);
    };
    FPalette->SetKeyPreview(true);
    FPalette->OnKeyDown = [this](TObject*, WORD& Key, TShiftState Shift) {
        if (FileKey(Key, Shift)) Key = 0;
    };
}

TDesignSession::~TDesignSession() {
    // What is left open goes before the designer and the packages whose code its windows run.
    for (TDesignWindow* W : DesignWindows())
        if (W != FInspector) delete W;
    CloseForm();
    // After the surface, which hands the hook back to this session's as it goes.
    Application->OnMessage = nullptr;
    delete FInspector;
    delete FPalette;
    FPackages.clear();
}

void TDesignSession::LoadPackage(const std::string& FileName) {
    std::error_code Ec;
    const fs::path Real = fs::weakly_canonical(FileName, Ec);
    const std::string Key = Ec ? FileName : Real.string();
    if (std::find(FPackagePaths.begin(), FPackagePaths.end(), Key) != FPackagePaths.end()) {
        std::fprintf(stderr, "orvdesign: %s is loaded already\n", FileName.c_str());
        return;
    }
    FPackages.push_back(LoadDesignPackage(FileName));
    FPackagePaths.push_back(Key);
}

void TDesignSession::Start() {
    TBitmap Measure;
    TCanvas* C = Measure.GetCanvas();
    auto Bar = [&](int Top) {
        auto* B = new TToolBar(FPalette);
        B->SetAlign(alNone);
        B->SetParent(FPalette);
        B->SetShowCaptions(true);
        B->SetButtonHeight(24);
        B->SetBounds(0, Top, 100, 28);
        return B;
    };
    FFileBar = Bar(0);
    auto Button = [&](TToolBar* On, const std::string& Name, const std::string& Caption, const std::string& Hint,
                      std::function<void()> Run) {
        auto* Action = new TAction(FPalette);
        Action->SetCaption(Caption);
        Action->SetHint(Hint);
        Action->OnExecute = [Run](TObject*) { Run(); };
        auto* B = new TToolButton(FPalette);
        B->SetName(Name);
        B->SetParent(On);
        B->SetAction(Action);
        return B;
    };
    auto Guard = [](std::function<void()> F) {
        return [F] {
            try {
                F();
            } catch (const Exception& E) {
                std::fprintf(stderr, "orvdesign: %s\n", E.Message().c_str());
                MessageDlg(E.Message(), mtError, {mbOK}, 0);
            }
        };
    };
    Button(FFileBar, "NewButton", "New", "New form (Ctrl+N)", Guard([this] {
               if (ConfirmClose()) NewForm();
           }));
    Button(FFileBar, "OpenButton", "Open...", "Open a form file (Ctrl+O)", Guard([this] {
               if (!ConfirmClose()) return;
               const std::string Name = AskFileName(false);
               if (!Name.empty()) OpenForm(Name);
           }));
    Button(FFileBar, "SaveButton", "Save", "Save the form (Ctrl+S)", Guard([this] { Save(); }));
    Button(FFileBar, "SaveAsButton", "Save As...", "Save the form under another name (Ctrl+Shift+S)",
           Guard([this] { SaveAs(); }));
    // One row per palette page, its name before it; every caption whole (a row's buttons are as wide as its
    // widest caption).
    const int LabelWidth = C->TextWidth("Data Controls") + 16;
    FFileBar->SetButtonWidth(std::max(C->TextWidth("Save As...") + 16, 60));
    int Width = FFileBar->GetButtonWidth() * 4, Top = 30;
    std::vector<std::string> Seen;
    for (const std::string& Page : GetPalettePages()) {
        std::vector<std::string> Classes;
        int Widest = 0;
        for (const std::string& Class : GetPaletteClasses(Page))
            if (std::find(Seen.begin(), Seen.end(), Class) == Seen.end()) {
                Seen.push_back(Class);
                Classes.push_back(Class);
            }
        if (Classes.empty()) continue;
        auto* Label = new TLabel(FPalette);
        Label->SetParent(FPalette);
        Label->SetCaption(Page);
        Label->SetBounds(4, Top + 6, LabelWidth - 4, 16);
        TToolBar* Row = Bar(Top);
        Row->SetLeft(LabelWidth);
        for (const std::string& Class : Classes) {
            const std::string Caption = Class.size() > 1 && Class[0] == 'T' ? Class.substr(1) : Class;
            Widest = std::max(Widest, C->TextWidth(Caption));
            auto* B = Button(Row, Caption + "Button", Caption, Page + ": " + Class, [this, Class] { Drop(Class); });
            B->SetStyle(tbsCheck);
            FPaletteButtons.emplace_back(Class, B);
        }
        Row->SetButtonWidth(std::max(Widest + 16, 60));
        Row->SetWidth(Row->GetButtonWidth() * static_cast<int>(Classes.size()) + 4);
        Width = std::max(Width, LabelWidth + Row->GetWidth());
        Top += 30;
    }
    FPalette->SetClientWidth(std::max(Width + 8, 480));
    FPalette->SetClientHeight(Top + 2);
    FFileBar->SetWidth(FPalette->GetClientWidth());
    // As tall as the form beside it, within the screen.
    FInspector->SetClientHeight(std::clamp(FForm ? FForm->GetHeight() : 0, 560, std::max(560, Screen->GetHeight() - 200)));
    PlaceWindows(FPalette, FInspector, FForm);
    FPalette->Show();
    FInspector->Show();
    if (FForm) {
        FForm->Show();
        FForm->SetFocus();
    }
}

void TDesignSession::PlaceNewWindows() {
    for (int I = 0; I < Screen->FormCount(); ++I) {
        TCustomForm* F = Screen->Forms(I);
        if (!F->GetVisible() || F == FPalette || F == FInspector || F == FForm || F->GetFormState().Contains(fsModal))
            continue;
        if (std::find(FPlaced.begin(), FPlaced.end(), F) != FPlaced.end()) continue;
        FPlaced.push_back(F);
        if (F->GetLeft() != 0 || F->GetTop() != 0 || FForm == nullptr) continue;
        int X = FForm->GetLeft() + FForm->GetWidth() + 8;
        if (X + F->GetWidth() > Screen->GetWidth())
            X = std::max(0, std::min(FForm->GetLeft() + 40, Screen->GetWidth() - F->GetWidth()));
        F->SetBounds(X, FForm->GetTop(), F->GetWidth(), F->GetHeight());
    }
    // Forget the windows that went away (a pointer may come back for a new window).
    FPlaced.erase(std::remove_if(FPlaced.begin(), FPlaced.end(),
                                 [](TCustomForm* F) {
                                     for (int I = 0; I < Screen->FormCount(); ++I)
                                         if (Screen->Forms(I) == F) return !F->GetVisible();
                                     return true;
                                 }),
                  FPlaced.end());
}

TToolButton* TDesignSession::PaletteButton(const std::string& ClassName) const {
    for (const auto& [Class, B] : FPaletteButtons)
        if (SameText(Class, ClassName)) return B;
    return nullptr;
}

void TDesignSession::Drop(const std::string& ClassName) {
    if (!FSurface) return;
    // Esc on the form gives the drop up; a second click on the button keeps it waiting.
    FSurface->SetPendingClass(ClassName);
    for (const auto& [Class, B] : FPaletteButtons) B->SetDown(!ClassName.empty() && Class == ClassName);
}

void TDesignSession::CloseForm() {
    FInspector->SetFormDesigner(nullptr);
    FSurface.reset();
    FDesigner.reset();
    if (FClosing) {
        // Asked from the form's own close handling, which still runs on it: it goes once that has returned, and
        // gives its name up now for the form that replaces it.
        FForm->OnCloseQuery = nullptr;
        FForm->SetName("");
        FForm->Hide();
        FForm->Release();
    } else {
        delete FForm;
    }
    FForm = nullptr;
}

void TDesignSession::Design(TForm* Form, const std::string& FileName) {
    // A form read from a file keeps the Visible it read; a new one has the property's default, as its file would.
    FDesignedVisible = Form->GetVisible();
    if (FileName.empty() && !Form->GetVisible())
        if (const TPropInfo* Prop = GetPropInfo(Form, "Visible"); Prop != nullptr && Prop->Default)
            FDesignedVisible = *Prop->Default != 0;
    Form->SetVisible(false);
    if (ClampFormSize(Form))
        std::fprintf(stderr, "orvdesign: the form is larger than %d pixels a side; it is shown at that size\n",
                     MaxWindowSide);
    const bool Shown = FPalette->GetVisible();
    if (FForm) {
        Form->SetBounds(FForm->GetLeft(), FForm->GetTop(), Form->GetWidth(), Form->GetHeight());
        CloseForm();
    }
    FForm = Form;
    FFileName = FileName;
    Form->SetDesigning(true);
    FDesigner = std::make_unique<TFormDesigner>(Form);
    FDesigner->OnActivateInspector = [this](TChar Ch) { FInspector->Activate(Ch); };
    FSurface = std::make_unique<TDesignSurface>(Form, FDesigner.get());
    FSurface->OnDropped = [this] {
        for (const auto& [Class, B] : FPaletteButtons) B->SetDown(false);
    };
    FInspector->SetFormDesigner(FDesigner.get());
    DesignKeys();
    Form->OnCloseQuery = [this](TObject*, bool& CanClose) {
        // Closing the form's window closes the file; an empty form takes its place.
        CanClose = false;
        if (!ConfirmClose()) return;
        FClosing = true;
        try {
            NewForm();
        } catch (...) {
            FClosing = false;
            throw;
        }
        FClosing = false;
    };
    OpenDataSets(true);
    TComponent* First = Form;
    for (int I = 0; I < Form->ComponentCount(); ++I)
        if (dynamic_cast<TControl*>(Form->Components(I))) {
            First = Form->Components(I);
            break;
        }
    FDesigner->SelectComponent(First);
    FSavedAt = FDesigner->ModifiedCount();
    UpdateCaption();
    if (Shown) {
        PlaceWindows(FPalette, FInspector, FForm);
        FForm->Show();
        FForm->SetFocus();
    }
}

// Design time shows data: every dataset of the form that can open is opened. Opening a form reports those that
// cannot; later tries (after each change) stay quiet, since a dataset half set up cannot open yet.
void TDesignSession::OpenDataSets(bool Report) {
    if (!FForm || FOpening) return;
    FOpening = true;
    for (int I = 0; I < FForm->ComponentCount(); ++I) {
        auto* D = dynamic_cast<TDataSet*>(FForm->Components(I));
        if (D == nullptr || D->GetActive()) continue;
        auto* Table = dynamic_cast<TSQLiteTable*>(D);
        if (!Report && (D->ComponentState().Contains(csDestroying) ||
                        (Table != nullptr && (Table->GetTableName().empty() || Table->GetDatabase() == nullptr))))
            continue;
        try {
            D->Open();
        } catch (const std::exception& E) {
            if (Report) std::fprintf(stderr, "orvdesign: %s stays closed: %s\n", D->GetName().c_str(), E.what());
        }
    }
    FOpening = false;
}

void TDesignSession::NewForm() {
    auto* Form = new TForm(Application);
    Form->SetCaption("Form1");
    Form->SetClientWidth(640);
    Form->SetClientHeight(420);
    Design(Form, "");
    // Named once the form it replaces is gone: the application's forms have names of their own.
    Form->SetName("Form1");
    FInspector->SetFormDesigner(FDesigner.get());
}

void TDesignSession::OpenForm(const std::string& FileName) {
    // The file's form most likely has the current one's name (Form1): the current one lends it until the file
    // has been read, and gets it back when the file cannot be.
    const std::string Name = FForm ? FForm->GetName() : std::string();
    if (FForm) FForm->SetName("");
    TForm* Loaded = nullptr;
    try {
        Loaded = LoadForm(FileName);
    } catch (...) {
        if (FForm) FForm->SetName(Name);
        throw;
    }
    Design(Loaded, FileName);
}

bool TDesignSession::Modified() const { return FDesigner && FDesigner->ModifiedCount() != FSavedAt; }

void TDesignSession::SaveTo(const std::string& FileName) {
    SaveForm(FForm, FileName, FDesignedVisible);
    FFileName = FileName;
    FSavedAt = FDesigner->ModifiedCount();
    UpdateCaption();
}

bool TDesignSession::Save() {
    if (FFileName.empty()) return SaveAs();
    SaveTo(FFileName);
    return true;
}

bool TDesignSession::SaveAs() {
    const std::string Name = AskFileName(true);
    if (Name.empty()) return false;
    SaveTo(Name);
    return true;
}

std::string TDesignSession::AskFileName(bool ForSave) {
    std::unique_ptr<TOpenDialog> Dialog(ForSave ? new TSaveDialog(nullptr) : new TOpenDialog(nullptr));
    Dialog->SetTitle(ForSave ? "Save the form as" : "Open a form file");
    Dialog->SetFilter("Form files (*.dfm;*.txt)|*.dfm;*.txt|All files|*");
    Dialog->SetDefaultExt("dfm");
    Dialog->SetFileName(FFileName);
    Dialog->SetOptions(ForSave ? TOpenOptions{ofOverwritePrompt, ofPathMustExist}
                               : TOpenOptions{ofFileMustExist, ofPathMustExist});
    return Dialog->Execute() ? Dialog->GetFileName() : std::string();
}

bool TDesignSession::ConfirmClose() {
    if (!Modified()) return true;
    const std::string Name = FFileName.empty() ? FForm->GetName() : fs::path(FFileName).filename().string();
    switch (MessageDlg("Save changes to " + Name + "?", mtConfirmation, mbYesNoCancel, 0)) {
    case mrYes:
        try {
            return Save();
        } catch (const Exception& E) {
            MessageDlg(E.Message(), mtError, {mbOK}, 0);
            return false;
        }
    case mrNo: return true;
    default: return false;
    }
}

void TDesignSession::UpdateCaption() {
    if (!FForm) return;
    FPalette->SetCaption("orvdesign - " + (FFileName.empty() ? std::string("(new form)") : FFileName) +
                         (Modified() ? " *" : ""));
}

bool TDesignSession::FileKey(WORD Key, TShiftState Shift) {
    if (!Shift.Contains(ssCtrl)) return false;
    try {
        if (Key == 'N') {
            if (ConfirmClose()) NewForm();
        } else if (Key == 'O') {
            if (!ConfirmClose()) return true;
            const std::string Name = AskFileName(false);
            if (!Name.empty()) OpenForm(Name);
        } else if (Key == 'S' && Shift.Contains(ssShift)) SaveAs();
        else if (Key == 'S') Save();
        else if (Key == 'Q') FPalette->Close();
        else return false;
    } catch (const Exception& E) {
        std::fprintf(stderr, "orvdesign: %s\n", E.Message().c_str());
        MessageDlg(E.Message(), mtError, {mbOK}, 0);
    }
    return true;
}

void TDesignSession::DesignKeys() {
    FForm->SetKeyPreview(true);
    FForm->OnKeyDown = [this](TObject*, WORD& Key, TShiftState Shift) { FormKeyDown(Key, Shift); };
    // Typing on the form starts the current property's value in the inspector.
    FForm->OnKeyPress = [this](TObject*, TChar& Key) {
        if (Key >= 0x20 && Key != 0x7F) FInspector->Activate(Key);
        Key = 0;
    };
}

void TDesignSession::FormKeyDown(WORD& Key, TShiftState Shift) {
    if (FileKey(Key, Shift)) {
        Key = 0;
        return;
    }
    TDesignerSelections Selection;
    FDesigner->GetSelections(Selection);
    auto* Selected = Selection.Count() == 1 ? dynamic_cast<TComponent*>(Selection.Get(0)) : nullptr;
    const bool Ctrl = Shift.Contains(ssCtrl), ShiftKey = Shift.Contains(ssShift);
    try {
        if (Key == VK_RETURN && Selected) GetComponentEditor(Selected, FDesigner.get())->Edit();
        else if (Key == VK_TAB && FForm->ComponentCount() > 0) {
            int Next = 0;
            for (int I = 0; I < FForm->ComponentCount(); ++I)
                if (FForm->Components(I) == Selected) Next = (I + 1 + (ShiftKey ? FForm->ComponentCount() - 2 : 0)) % FForm->ComponentCount();
            FDesigner->SelectComponent(FForm->Components(Next));
        } else if (Key == VK_F11) FInspector->Activate(0);
        else if (Key == VK_ESCAPE && !FSurface->PendingClass().empty()) Drop("");
        else if (Key == VK_ESCAPE && Selected && Selected != FForm) {
            // Esc selects the parent, as far as the form.
            auto* Control = dynamic_cast<TControl*>(Selected);
            FDesigner->SelectComponent(Control && Control->GetParent() && Control->GetParent()->Owner() == FForm
                                           ? static_cast<TComponent*>(Control->GetParent())
                                           : FForm);
        } else if (Key == VK_DELETE) FDesigner->DeleteSelection();
        else if (Key == VK_APPS) {
            auto* Control = dynamic_cast<TControl*>(Selected);
            FSurface->PopupMenu(Control && Control != FForm ? TPoint{Control->GetLeft() + 8, Control->GetTop() + 8}
                                                            : TPoint{8, 8});
        }
        else if (Ctrl && Key == 'C') FDesigner->CopySelection();
        else if (Ctrl && Key == 'X') FDesigner->CutSelection();
        else if (Ctrl && Key == 'V') FSurface->Paste();
        else if ((Ctrl || ShiftKey) && (Key == VK_LEFT || Key == VK_RIGHT || Key == VK_UP || Key == VK_DOWN)) {
            const int Step = Ctrl && ShiftKey ? 8 : 1;
            const int DX = Key == VK_LEFT ? -Step : Key == VK_RIGHT ? Step : 0;
            const int DY = Key == VK_UP ? -Step : Key == VK_DOWN ? Step : 0;
            FSurface->Nudge(DX, DY, ShiftKey && !Ctrl);
        }
        // Every other key stays the designer's too: at design time the form's controls take none (an arrow would
        // move the live dataset under a grid).
    } catch (const std::exception& E) {
        std::fprintf(stderr, "orvdesign: %s\n", E.what());
    }
    Key = 0;
}

} // namespace orvdesign
