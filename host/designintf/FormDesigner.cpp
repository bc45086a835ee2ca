// The designer of one root component: selection, modification, unique names and the component clipboard, which
// holds the selected components in the text form of the component stream (what a user can read and edit).
#include <algorithm>
#include <sstream>

#include "host/Controls.h"
#include "host/DesignIntf.h"
#include "host/win/User.h"

namespace host {

// Free notification partner of every component of the root, so a component freed by anyone reaches the
// designer windows as ItemDeleted.
class TFormDesigner::TWatcher : public TComponent {
public:
    explicit TWatcher(TFormDesigner* Designer) : TComponent(nullptr), FDesigner(Designer) {}
    HOST_CLASS_NAME(TDesignerWatcher)
    void Notification(TComponent* AComponent, TOperation Operation) override {
        TComponent::Notification(AComponent, Operation);
        if (Operation == opRemove) FDesigner->Forget(AComponent);
    }

private:
    TFormDesigner* FDesigner;
};

TFormDesigner::TFormDesigner(TComponent* Root, std::string BaseRegKey)
    : FRoot(Root), FBaseRegKey(std::move(BaseRegKey)), FWatcher(std::make_unique<TWatcher>(this)) {
    // The watcher exists by now, but as a member it is freed when the constructor raises.
    if (Root == nullptr) throw EDesignError("A designer needs a root component");
    // The root is registered by itself, since WatchComponents goes through only the components it
    // owns.
    FWatcher->FreeNotification(Root);
    WatchComponents();
    if (auto* Form = dynamic_cast<TCustomForm*>(Root)) Form->SetDesigner(this);
}

TFormDesigner::~TFormDesigner() {
    // FRoot is null here if the root was freed first, and the cast then gives null. A form that
    // has since been given another designer keeps it.
    if (auto* Form = dynamic_cast<TCustomForm*>(FRoot); Form != nullptr && Form->GetDesigner() == this)
        Form->SetDesigner(nullptr);
    // Freed before the closing notice, so a component removed while windows react to it no longer
    // reaches Forget.
    FWatcher.reset();
    NotifyDesignerClosed(this, false);
}

void TFormDesigner::WatchComponents() {
    if (FRoot == nullptr) return;
    // Covers the components present at the time of the call, which is why PasteSelection calls it
    // again after reading in new ones.
    for (int I = 0; I < FRoot->ComponentCount(); ++I) FWatcher->FreeNotification(FRoot->Components(I));
}

void TFormDesigner::Forget(TComponent* Component) {
    // Noted before the erase below, so windows hear of a selection change only when there was one.
    const bool WasSelected = std::find(FSelection.begin(), FSelection.end(), Component) != FSelection.end();
    FSelection.erase(std::remove(FSelection.begin(), FSelection.end(), Component), FSelection.end());
    if (Component == FRoot) FRoot = nullptr;
    // Sent once the selection and FRoot no longer hold the component, so a window that asks the
    // designer in its handler does not get it back. The component is already being freed at this
    // point.
    NotifyItemDeleted(this, Component);
    if (WasSelected) {
        TDesignerSelections List;
        GetSelections(List);
        NotifySelectionChanged(this, List);
    }
}

void TFormDesigner::Modified() {
    ++FModifiedCount;
    NotifyItemsModified(this);
}

void TFormDesigner::SelectComponent(TPersistent* Instance) {
    TDesignerSelections List;
    // Null gives an empty list, which clears the selection.
    if (Instance != nullptr) List.Add(Instance);
    SetSelections(List);
}

void TFormDesigner::SetSelections(const TDesignerSelections& List) {
    FSelection.clear();
    for (int I = 0; I < List.Count(); ++I) FSelection.push_back(List.Get(I));
    NotifySelectionChanged(this, List);
}

void TFormDesigner::GetSelections(TDesignerSelections& List) const {
    List = TDesignerSelections();
    for (TPersistent* P : FSelection) List.Add(P);
}

std::string TFormDesigner::UniqueName(const std::string& BaseName) {
    std::string Base = BaseName;
    // "TButton" becomes "Button" and yields "Button1", or "Button2" if that is taken. A lone "T"
    // is kept. A rest that is no identifier, as "1Box" from "T1Box", falls back to "Component".
    if (Base.size() > 1 && (Base[0] == 'T' || Base[0] == 't')) Base.erase(0, 1);
    if (!IsValidIdent(Base)) Base = "Component";
    for (int N = 1;; ++N) {
        const std::string Name = Base + std::to_string(N);
        if (GetComponent(Name) == nullptr) return Name;
    }
}

TComponent* TFormDesigner::GetComponent(const std::string& Name) const {
    if (FRoot == nullptr || Name.empty()) return nullptr;
    // FindComponent searches only what the root owns, so the root's own name is compared here;
    // UniqueName thus never hands it out.
    if (SameText(FRoot->GetName(), Name)) return FRoot;
    return FRoot->FindComponent(Name);
}

std::string TFormDesigner::GetComponentName(const TComponent* Component) const {
    return Component != nullptr ? Component->GetName() : "";
}

void TFormDesigner::GetComponentNames(const std::string& ClassName, const TGetStrProc& Proc) const {
    if (FRoot == nullptr) return;
    auto Matches = [&](TComponent* C) {
        const TClassInfo* Info = GetClassInfo(C);
        // Descendants of the class count as well; components without a name are left out, as they
        // could not be referred to.
        return !C->GetName().empty() && Info != nullptr && Info->InheritsFrom(ClassName);
    };
    if (Matches(FRoot)) Proc(FRoot->GetName());
    for (int I = 0; I < FRoot->ComponentCount(); ++I)
        if (Matches(FRoot->Components(I))) Proc(FRoot->Components(I)->GetName());
}

namespace {
// The selected components the root owns, in selection order.
std::vector<TComponent*> OwnedSelection(TComponent* Root, const std::vector<TPersistent*>& Selection) {
    std::vector<TComponent*> List;
    for (TPersistent* P : Selection) {
        auto* C = dynamic_cast<TComponent*>(P);
        // Leaves out the root, items that are no components, and components owned by something
        // else, such as the parts inside a frame.
        if (C != nullptr && Root != nullptr && C != Root && C->Owner() == Root) List.push_back(C);
    }
    return List;
}

std::string ComponentText(TComponent* Root, TComponent* C) {
    TMemoryStream Binary;
    {
        // The inner block ends the writer's life before the stream is read, so its buffered output
        // has been written by then.
        TWriter W(&Binary);
        W.SetRoot(Root);
        W.WriteSignature();
        W.WriteComponent(C);
    }
    Binary.SetPosition(0);
    TStringStream Text;
    ObjectBinaryToText(&Binary, &Text);
    return Text.DataString();
}

// Splits clipboard text into its top-level "object" blocks; empty when the text is not such blocks.
std::vector<std::string> ObjectBlocks(const std::string& Text) {
    std::vector<std::string> Blocks;
    std::istringstream In(Text);
    std::string Line;
    while (std::getline(In, Line)) {
        // Clipboard text usually ends its lines with CR LF, and getline removes only the LF.
        if (!Line.empty() && Line.back() == '\r') Line.pop_back();
        // Only a keyword in the first column opens a block. Nested objects are indented and stay
        // inside the block of their parent.
        if (Line.rfind("object ", 0) == 0 || Line.rfind("inherited ", 0) == 0 || Line.rfind("inline ", 0) == 0)
            Blocks.emplace_back();
        else if (Blocks.empty()) {
            // Blank lines before the first block are passed over; any other text there means the
            // clipboard holds something else.
            if (!Trim(Line).empty()) return {};
            continue;
        }
        Blocks.back() += Line + "\n";
    }
    return Blocks;
}
} // namespace

void TFormDesigner::CopySelection() {
    std::string Text;
    for (TComponent* C : OwnedSelection(FRoot, FSelection)) Text += ComponentText(FRoot, C);
    // With nothing to copy, the clipboard keeps its former content.
    if (!Text.empty()) SetClipboardText(Text);
}

void TFormDesigner::CutSelection() {
    // Must come first, as deleting empties the selection; if copying raises, nothing has been
    // deleted.
    CopySelection();
    DeleteSelection();
}

void TFormDesigner::DeleteSelection() {
    // A separate list, because each delete below changes FSelection through Forget.
    const std::vector<TComponent*> List = OwnedSelection(FRoot, FSelection);
    if (List.empty()) return;
    for (TComponent* C : List) delete C; // the watcher takes each out of the selection
    SelectComponent(FRoot);
    Modified();
}

// Looks at the block structure only. A block whose first line lacks the colon passes here and
// makes PasteSelection raise.
bool TFormDesigner::CanPaste() const { return !ObjectBlocks(GetClipboardText()).empty(); }

void TFormDesigner::PasteSelection() {
    if (FRoot == nullptr) return;
    std::vector<std::string> Blocks = ObjectBlocks(GetClipboardText());
    if (Blocks.empty()) return;
    // The pasted components come in under names nobody has, so the reader never reads into an existing one.
    std::string Body;
    std::vector<std::string> Names;
    for (std::string& Block : Blocks) {
        const size_t Space = Block.find(' ');
        const size_t Colon = Block.find(':');
        if (Space == std::string::npos || Colon == std::string::npos || Colon < Space)
            throw EDesignError("The clipboard does not hold components");
        // From "object Button1: TButton" this takes "TButton", the text between the colon and the
        // line end.
        const std::string ClassName = Trim(Block.substr(Colon + 1, Block.find('\n') - Colon - 1));
        // UniqueName knows only what the root already owns. Two pasted buttons may both be offered
        // "Button3", so the second becomes "Button3_".
        std::string Name = UniqueName(ClassName);
        while (std::find(Names.begin(), Names.end(), Name) != Names.end()) Name += "_";
        Names.push_back(Name);
        // Everything before the colon is replaced, so "inherited" and "inline" blocks come in as
        // plain new objects too.
        Body += "object " + Name + Block.substr(Colon);
    }
    // Wraps the blocks in an object with the root's own name and class and no properties, so
    // reading it adds components to the existing root without resetting anything on it.
    const std::string RootText = "object " + FRoot->GetName() + ": " + FRoot->ClassName() + "\n" + Body + "end\n";
    TStringStream Text(RootText);
    TMemoryStream Binary;
    ObjectTextToBinary(&Text, &Binary);
    Binary.SetPosition(0);
    TReader R(&Binary);
    R.ReadRootComponent(FRoot);
    WatchComponents();
    TDesignerSelections List;
    // Selects the top-level components in clipboard order; those nested inside them are not in
    // Names.
    for (const std::string& Name : Names)
        if (TComponent* C = FRoot->FindComponent(Name)) List.Add(C);
    SetSelections(List);
    Modified();
}

void TFormDesigner::ActivateInspector(TChar Ch) {
    if (OnActivateInspector) OnActivateInspector(Ch);
}

namespace {
bool IsMouseMessage(UINT Msg) {
    return (Msg >= WM_MOUSEMOVE && Msg <= WM_MBUTTONDBLCLK) || Msg == WM_MOUSEWHEEL || Msg == CM_MOUSEWHEEL;
}
bool IsKeyMessage(UINT Msg) {
    return Msg == WM_KEYDOWN || Msg == WM_KEYUP || Msg == WM_CHAR || Msg == WM_SYSKEYDOWN || Msg == WM_SYSKEYUP;
}
} // namespace

// The component a designed control stands for: itself or the nearest parent the root owns (an in-place editor
// stands for its grid).
TComponent* TFormDesigner::DesignedComponentOf(TControl* Sender) const {
    for (TControl* C = Sender; C != nullptr; C = C->GetParent())
        if (C == FRoot || C->Owner() == FRoot) return C;
    return nullptr;
}

bool TFormDesigner::IsDesignMsg(TControl* Sender, TMessage& Message) {
    const UINT Msg = Message.Msg;
    const bool Mouse = IsMouseMessage(Msg), Keys = IsKeyMessage(Msg);
    if ((!Mouse && !Keys) || Sender == nullptr || Sender == FRoot || FRoot == nullptr) return false;
    if (Mouse) {
        if (GetCaptureControl() == Sender) return false;
        const bool Pointed = Msg != WM_MOUSEWHEEL && Msg != CM_MOUSEWHEEL;
        if (Pointed && Sender->Perform(CM_DESIGNHITTEST, Message.WParam, Message.LParam) != 0) return false;
    }
    if (OnDesignMessage && OnDesignMessage(Sender, Message)) return true;
    if (Keys) {
        if (auto* Form = dynamic_cast<TWinControl*>(FRoot)) Form->Perform(Msg, Message.WParam, Message.LParam);
        return true;
    }
    TComponent* Component = DesignedComponentOf(Sender);
    if (Component == nullptr) return true;
    switch (Msg) {
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN: SelectComponent(Component); break;
    case WM_LBUTTONDBLCLK:
        SelectComponent(Component);
        GetComponentEditor(Component, this)->Edit();
        break;
    default: break;
    }
    return true;
}

} // namespace host
