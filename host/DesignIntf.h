// Designer interfaces: what a design-time package sees of the designer host. The designer of a form (selection,
// modification, unique names, the component clipboard, the settings key, the object inspector), the notifications
// designer windows receive, the registry a package fills when it is loaded (palette pages, component editors,
// property editors, property categories), the component and property editor base classes, designer windows and
// the per-user settings store. Packages are shared libraries loaded by path (LoadDesignPackage).
//
// Invariants:
//  1. Every registration is tagged with the package that was loading when it was made; unloading a package takes
//     all of its registrations away before its library is closed, so no factory outlives its code.
//  2. A registration naming a class the class registry does not know is refused (EDesignError) and nothing of it
//     is kept.
//  3. A designer window is in the notification list from its construction to its destruction; notifications
//     are delivered to a snapshot of the list, so a window that closes itself while notified is safe.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "host/Classes.h"
#include "host/Forms.h"
#include "host/Graphics.h"

namespace host {

class IDesigner;
class TPropertyEditor;
class TComponentEditor;

class EDesignError : public Exception {
public:
    using Exception::Exception;
};
class EPropertyError : public Exception {
public:
    using Exception::Exception;
};

using TGetStrProc = std::function<void(const std::string& S)>;

// ---- Selections ----------------------------------------------------------------------------------------------
// The objects selected in a designer, in selection order (components, collection items, collections).
class TDesignerSelections {
public:
    int Add(TPersistent* Item);
    int Count() const { return static_cast<int>(FItems.size()); }
    TPersistent* Get(int Index) const; // EListError outside 0..Count-1
    bool Contains(const TPersistent* Item) const;
    bool operator==(const TDesignerSelections& Other) const { return FItems == Other.FItems; }

private:
    std::vector<TPersistent*> FItems;
};
std::unique_ptr<TDesignerSelections> CreateSelectionList();

// ---- Edit actions of designer windows -----------------------------------------------------------------------------
enum TEditAction { eaUndo, eaRedo, eaCut, eaCopy, eaPaste, eaDelete, eaSelectAll, eaPrint, eaBringToFront,
                   eaSendToBack, eaAlignToGrid };
enum TEditStateFlag { esCanUndo, esCanRedo, esCanCut, esCanCopy, esCanPaste, esCanDelete, esCanZOrder,
                      esCanAlignGrid, esCanEditOle, esCanTabOrder, esCanCreationOrder, esCanPrint,
                      esCanSelectAll };
using TEditState = TSet<TEditStateFlag>;

// ---- The designer -------------------------------------------------------------------------------------------------
class IDesigner : public IDesignerHook {
public:
    // The form (or data module) being designed.
    virtual TComponent* GetRoot() const = 0;
    // The form was changed: marks it modified and tells every designer window (ItemsModified).
    void Modified() override = 0;
    virtual void SelectComponent(TPersistent* Instance) = 0;
    virtual void SetSelections(const TDesignerSelections& List) = 0;
    virtual void GetSelections(TDesignerSelections& List) const = 0;
    // A component name based on BaseName (a leading T dropped, a number appended) that no component of the root
    // has yet.
    virtual std::string UniqueName(const std::string& BaseName) = 0;
    // The root's component of that name (case-insensitive) or the root itself; nil when none.
    virtual TComponent* GetComponent(const std::string& Name) const = 0;
    virtual std::string GetComponentName(const TComponent* Component) const = 0;
    // Names of the root's components that are of class ClassName or derive from it, in creation order.
    virtual void GetComponentNames(const std::string& ClassName, const TGetStrProc& Proc) const = 0;
    // The component clipboard: the selected components in the text form of the component stream.
    virtual void CutSelection() = 0;
    virtual void CopySelection() = 0;
    virtual void PasteSelection() = 0;
    virtual void DeleteSelection() = 0;
    // True when the clipboard holds components in the text form.
    virtual bool CanPaste() const = 0;
    // The key under which designer windows keep their settings ("Software\OrvDesign\7.0").
    virtual std::string GetBaseRegKey() const = 0;
    // Brings the object inspector forward; Ch (0 = none) starts typing in the value of the current property.
    virtual void ActivateInspector(TChar Ch) = 0;
};

// ---- Designer windows and notifications --------------------------------------------------------------------------
// A non-modal window working for a designer (collection editors and the like). Owned by the application; it is
// told what happens in every designer.
class TDesignWindow : public TForm {
public:
    HOST_CLASS_NAME(TDesignWindow)
    explicit TDesignWindow(TComponent* AOwner);
    ~TDesignWindow() override;
    IDesigner* GetDesigner() const { return FDesigner; }
    void SetDesigner(IDesigner* Value) { FDesigner = Value; }
    bool GetActive() const { return FActiveDesign; }

    // Notifications (the base does nothing).
    virtual void ItemDeleted(const IDesigner* ADesigner, TPersistent* Item);
    virtual void ItemsModified(const IDesigner* ADesigner);
    virtual void SelectionChanged(const IDesigner* ADesigner, const TDesignerSelections& ASelection);
    virtual void DesignerClosed(const IDesigner* ADesigner, bool AGoingDormant);
    // The window became the active one (and FActive turned on).
    virtual void WindowActivated();
    // Questions the designer host asks the window that has the focus.
    virtual std::string UniqueName(TComponent* Component);
    virtual TEditState GetEditState();
    virtual bool EditAction(TEditAction Action);

private:
    IDesigner* FDesigner = nullptr;
    bool FActiveDesign = false;
};

// Deliver a notification to every designer window (invariant 3).
void NotifyItemDeleted(const IDesigner* Designer, TPersistent* Item);
void NotifyItemsModified(const IDesigner* Designer);
void NotifySelectionChanged(const IDesigner* Designer, const TDesignerSelections& Selection);
void NotifyDesignerClosed(const IDesigner* Designer, bool GoingDormant);
// The designer windows open now, oldest first.
std::vector<TDesignWindow*> DesignWindows();

// A designer of one root component, as the designer program and the tests use it. Selection, modification count,
// clipboard in the text form, free notification of every component of the root (ItemDeleted), settings key.
class TFormDesigner : public IDesigner {
public:
    explicit TFormDesigner(TComponent* Root, std::string BaseRegKey = "Software\\OrvDesign\\7.0");
    ~TFormDesigner() override; // tells the windows DesignerClosed
    TFormDesigner(const TFormDesigner&) = delete;
    TFormDesigner& operator=(const TFormDesigner&) = delete;

    TComponent* GetRoot() const override { return FRoot; }
    void Modified() override;
    void SelectComponent(TPersistent* Instance) override;
    void SetSelections(const TDesignerSelections& List) override;
    void GetSelections(TDesignerSelections& List) const override;
    std::string UniqueName(const std::string& BaseName) override;
    TComponent* GetComponent(const std::string& Name) const override;
    std::string GetComponentName(const TComponent* Component) const override;
    void GetComponentNames(const std::string& ClassName, const TGetStrProc& Proc) const override;
    void CutSelection() override;
    void CopySelection() override;
    void PasteSelection() override;
    void DeleteSelection() override;
    bool CanPaste() const override;
    std::string GetBaseRegKey() const override { return FBaseRegKey; }
    void ActivateInspector(TChar Ch) override;
    // Mouse and keys of the designed controls (the root passes everything, for the designer program's own
    // handlers). A mouse message the control's design-time hit test (CM_DESIGNHITTEST) answers 1 for goes to the
    // control, and so does everything while the control holds the capture after such a press. The rest is the
    // designer's: OnDesignMessage first, then a press selects the component, a double click opens its component
    // editor (Edit), and keys go to the root form (its key handlers are the designer's keys). The control sees
    // none of them, so a designed grid neither moves its dataset nor takes the focus.
    bool IsDesignMsg(TControl* Sender, TMessage& Message) override;
    // The designer program's handling of a designed control's mouse or key message; true = handled.
    std::function<bool(TControl* Sender, TMessage& Message)> OnDesignMessage;

    int ModifiedCount() const { return FModifiedCount; }
    // Watches components added to the root since (for ItemDeleted); the designer calls it after each paste.
    void WatchComponents();
    // Called by the inspector's owner when asked to activate it.
    std::function<void(TChar Ch)> OnActivateInspector;

private:
    class TWatcher;
    void Forget(TComponent* Component);
    TComponent* DesignedComponentOf(TControl* Sender) const;
    TComponent* FRoot;
    std::string FBaseRegKey;
    std::vector<TPersistent*> FSelection;
    int FModifiedCount = 0;
    std::unique_ptr<TWatcher> FWatcher;
};

// ---- Property editors ---------------------------------------------------------------------------------------------
enum TPropertyAttribute { paValueList, paSubProperties, paDialog, paMultiSelect, paAutoUpdate, paSortList,
                          paReadOnly, paRevertable, paFullWidthName, paVolatileSubProperties, paNotNestable };
using TPropertyAttributes = TSet<TPropertyAttribute>;

// The type a property editor is registered for: the property kind and, for objects and component references, the
// class (an object property matches when its object is of that class or a descendant, and a component reference
// when the class its table records is that class or a descendant).
struct TPropertyType {
    TPropKind Kind = TPropKind::Integer;
    std::string ClassName;
    static TPropertyType Integer() { return {TPropKind::Integer, ""}; }
    static TPropertyType String() { return {TPropKind::String, ""}; }
    static TPropertyType Class(std::string Name) { return {TPropKind::Object, std::move(Name)}; }
    static TPropertyType Component(std::string Name) { return {TPropKind::Component, std::move(Name)}; }
};

// Custom drawing of a property's drop-down list and of its name and value cells.
class ICustomPropertyListDrawing {
public:
    virtual ~ICustomPropertyListDrawing() = default;
    virtual void ListMeasureWidth(const std::string& Value, TCanvas* ACanvas, int& AWidth) = 0;
    virtual void ListMeasureHeight(const std::string& Value, TCanvas* ACanvas, int& AHeight) = 0;
    virtual void ListDrawValue(const std::string& Value, TCanvas* ACanvas, const TRect& ARect, bool ASelected) = 0;
};
// What a property editor implements to draw its value and its value list itself (image thumbnails, colours).
class ICustomPropertyDrawing {
public:
    virtual ~ICustomPropertyDrawing() = default;
    virtual void PropDrawName(TCanvas* ACanvas, const TRect& ARect, bool ASelected) = 0;
    virtual void PropDrawValue(TCanvas* ACanvas, const TRect& ARect, bool ASelected) = 0;
};
class TPropertyEditor;
// Receives one sub-property editor (GetProperties); the receiver owns it.
using TGetPropProc = std::function<void(std::unique_ptr<TPropertyEditor> Prop)>;

// Edits one published property of the selected persistent objects. Values are text as the inspector shows them.
//
// What an inspector asks, per row:
//  - GetName, GetValue (GetVisualValue for a multi-selection), GetAttributes;
//  - paValueList: GetValues (ValueList gives them sorted when paSortList is set); paDialog: Edit;
//  - paSubProperties: GetProperties, one editor per sub-row (an object's published properties, a set's elements);
//  - GetCategories, the categories the property is registered in for its object's class;
//  - an editor that also implements ICustomPropertyListDrawing / ICustomPropertyDrawing draws its list items and
//    its cells itself (dynamic_cast to ask).
// SetValue either changes every selected object or raises EPropertyError and changes none.
class TPropertyEditor : public TObject {
public:
    TPropertyEditor(IDesigner* Designer, std::vector<TPersistent*> Components, const TPropInfo* Prop,
                    TPropertyType PropType);
    const char* ClassName() const override { return "TPropertyEditor"; }
    virtual TPropertyAttributes GetAttributes(); // the base: read-only
    virtual std::string GetValue();
    // Raises EPropertyError (nothing changed) when the text is not a valid value; the base editor, which knows no
    // way to set the property, always raises.
    virtual void SetValue(const std::string& Value);
    virtual void GetValues(const TGetStrProc& Proc);
    virtual void GetProperties(const TGetPropProc& Proc);
    virtual void Edit();
    // The value when every selected object has the same one, else "".
    std::string GetVisualValue();
    virtual bool AllEqual();
    virtual std::string GetName() const { return FProp->Name; }
    // Categories of the property on the first object's class (RegisterPropertiesInCategory), in registration
    // order; none for a sub-row that is no property of its own (a set element).
    virtual std::vector<std::string> GetCategories();
    TPersistent* GetComponent(int Index) const;
    int PropCount() const { return static_cast<int>(FComponents.size()); }
    IDesigner* GetDesigner() const { return FDesigner; }
    const TPropInfo* GetPropInfo() const { return FProp; }
    const TPropertyType& GetPropType() const { return FPropType; }
    // The value list as GetValues gives it, sorted when paSortList is set (as the inspector shows it).
    std::vector<std::string> ValueList();

protected:
    int64_t GetOrdValue() const;
    void SetOrdValue(int64_t Value);
    // Each selected object gets New(its old value); all or none (as SetValue).
    void SetOrdValues(const std::function<int64_t(int64_t Old)>& New);
    std::string GetStrValue() const;
    void SetStrValue(const std::string& Value);
    double GetFloatValue() const;
    void SetFloatValue(double Value);
    TObject* GetObjectValue() const;
    void SetObjectValue(TObject* Value);
    void Modified();
    [[noreturn]] void RaiseInvalidValue(const std::string& Value) const;

    IDesigner* FDesigner;
    std::vector<TPersistent*> FComponents;
    const TPropInfo* FProp;
    TPropertyType FPropType;
};

// The base editor of ordinal properties (integers, enumerations, sets, characters).
class TOrdinalProperty : public TPropertyEditor {
public:
    using TPropertyEditor::TPropertyEditor;
    bool AllEqual() override;
};

// Integers; a property with an identifier table (TPropInfo::Idents: charsets, cursors) shows and accepts the
// names and offers them as its value list.
class TIntegerProperty : public TOrdinalProperty {
public:
    using TOrdinalProperty::TOrdinalProperty;
    TPropertyAttributes GetAttributes() override;
    std::string GetValue() override;
    void SetValue(const std::string& Value) override; // a name or a number inside the property's range
    void GetValues(const TGetStrProc& Proc) override;
};

// TColor properties: the name of a named or system colour ("clRed", "clBtnFace") or "$00BBGGRR"; accepts names,
// "$hex" and decimal numbers; the value list holds every colour name, each drawn with a swatch.
class TColorProperty : public TIntegerProperty, public ICustomPropertyListDrawing, public ICustomPropertyDrawing {
public:
    using TIntegerProperty::TIntegerProperty;
    const char* ClassName() const override { return "TColorProperty"; }
    TPropertyAttributes GetAttributes() override;
    std::string GetValue() override;
    void SetValue(const std::string& Value) override;
    void GetValues(const TGetStrProc& Proc) override;
    void ListMeasureWidth(const std::string& Value, TCanvas* ACanvas, int& AWidth) override;
    void ListMeasureHeight(const std::string& Value, TCanvas* ACanvas, int& AHeight) override;
    void ListDrawValue(const std::string& Value, TCanvas* ACanvas, const TRect& ARect, bool ASelected) override;
    void PropDrawName(TCanvas* ACanvas, const TRect& ARect, bool ASelected) override;
    void PropDrawValue(TCanvas* ACanvas, const TRect& ARect, bool ASelected) override;
};

// The editor of floating-point properties.
class TFloatProperty : public TPropertyEditor {
public:
    using TPropertyEditor::TPropertyEditor;
    TPropertyAttributes GetAttributes() override;
    std::string GetValue() override;
    void SetValue(const std::string& Value) override;
    bool AllEqual() override;
};

// The editor of string properties.
class TStringProperty : public TPropertyEditor {
public:
    using TPropertyEditor::TPropertyEditor;
    TPropertyAttributes GetAttributes() override;
    std::string GetValue() override;
    void SetValue(const std::string& Value) override;
};

// Owned objects (Font, Title, a TStrings): "(TClassName)", their published properties as sub-rows.
class TClassProperty : public TPropertyEditor {
public:
    using TPropertyEditor::TPropertyEditor;
    TPropertyAttributes GetAttributes() override;
    std::string GetValue() override; // "(TClassName)"
    void GetProperties(const TGetPropProc& Proc) override;
};

// The editor of component references: its value list names the components of the form that fit.
class TComponentProperty : public TPropertyEditor {
public:
    using TPropertyEditor::TPropertyEditor;
    TPropertyAttributes GetAttributes() override;
    std::string GetValue() override;
    void SetValue(const std::string& Value) override; // a component name of the root, or "" for none
    void GetValues(const TGetStrProc& Proc) override;
};

// Enumerations and booleans: the member names, offered as the value list.
class TEnumProperty : public TOrdinalProperty {
public:
    using TOrdinalProperty::TOrdinalProperty;
    TPropertyAttributes GetAttributes() override;
    std::string GetValue() override;
    void SetValue(const std::string& Value) override;
    void GetValues(const TGetStrProc& Proc) override;
};

// Sets: the value as "[dgEditing,dgTitles]" (members in ordinal order), typed the same way (brackets optional,
// "[]" or "" for the empty set); each element is a True/False sub-row.
class TSetProperty : public TOrdinalProperty {
public:
    using TOrdinalProperty::TOrdinalProperty;
    TPropertyAttributes GetAttributes() override;
    std::string GetValue() override;
    void SetValue(const std::string& Value) override;
    void GetProperties(const TGetPropProc& Proc) override;
};

// One element of a set property: True when the set holds it. Setting it includes or excludes that element in
// each selected object's own set, leaving the other elements as they are.
class TSetElementProperty : public TPropertyEditor {
public:
    TSetElementProperty(IDesigner* Designer, std::vector<TPersistent*> Components, const TPropInfo* Prop,
                        TPropertyType PropType, int Element);
    const char* ClassName() const override { return "TSetElementProperty"; }
    TPropertyAttributes GetAttributes() override;
    std::string GetName() const override;
    std::string GetValue() override;
    void SetValue(const std::string& Value) override;
    void GetValues(const TGetStrProc& Proc) override;
    bool AllEqual() override;
    std::vector<std::string> GetCategories() override { return {}; }
    int GetElement() const { return FElement; }

private:
    bool Holds(const TPersistent* P) const;
    int FElement;
};

// Events: this designer binds no code, so the value is empty and read-only.
class TMethodProperty : public TPropertyEditor {
public:
    using TPropertyEditor::TPropertyEditor;
    TPropertyAttributes GetAttributes() override;
    std::string GetValue() override { return ""; }
};

void DefaultPropertyListDrawValue(const std::string& Value, TCanvas* ACanvas, const TRect& ARect, bool ASelected);
void DefaultPropertyDrawName(TPropertyEditor* Prop, TCanvas* ACanvas, const TRect& ARect);
void DefaultPropertyDrawValue(TPropertyEditor* Prop, TCanvas* ACanvas, const TRect& ARect);
// The value cell of an editor that draws its list items (thumbnails, swatches): the visual value drawn as its list
// item, or the default drawing when the selected objects' values differ.
void PropertyDrawValueAsListItem(TPropertyEditor* Prop, ICustomPropertyListDrawing* Drawing, TCanvas* ACanvas,
                                 const TRect& ARect, bool ASelected);

// ---- Component editors --------------------------------------------------------------------------------------------
class TComponentEditor : public TObject {
public:
    TComponentEditor(TComponent* AComponent, IDesigner* ADesigner) : FComponent(AComponent), FDesigner(ADesigner) {}
    const char* ClassName() const override { return "TComponentEditor"; }
    // The double-click action.
    virtual void Edit() {}
    virtual void ExecuteVerb(int Index) { (void)Index; }
    virtual std::string GetVerb(int Index) { (void)Index; return ""; }
    virtual int GetVerbCount() { return 0; }
    TComponent* GetComponent() const { return FComponent; }
    IDesigner* GetDesigner() const { return FDesigner; }

private:
    TComponent* FComponent;
    IDesigner* FDesigner;
};

// Double-click offers each published property of the component, in table order, to EditProperty until it
// clears Continue.
class TDefaultEditor : public TComponentEditor {
public:
    using TComponentEditor::TComponentEditor;
    void Edit() override;

protected:
    virtual void EditProperty(TPropertyEditor* Prop, bool& Continue) { (void)Prop; (void)Continue; }
};

// ---- Registry -----------------------------------------------------------------------------------------------------
using TComponentEditorFactory = std::function<std::unique_ptr<TComponentEditor>(TComponent*, IDesigner*)>;
using TPropertyEditorFactory = std::function<std::unique_ptr<TPropertyEditor>(
    IDesigner*, std::vector<TPersistent*>, const TPropInfo*, TPropertyType)>;

template <typename T>
TComponentEditorFactory ComponentEditorOf() {
    return [](TComponent* C, IDesigner* D) -> std::unique_ptr<TComponentEditor> { return std::make_unique<T>(C, D); };
}
template <typename T>
TPropertyEditorFactory PropertyEditorOf() {
    return [](IDesigner* D, std::vector<TPersistent*> C, const TPropInfo* P, TPropertyType Type)
               -> std::unique_ptr<TPropertyEditor> { return std::make_unique<T>(D, std::move(C), P, std::move(Type)); };
}

// Class names must be registered classes (invariant 2).
void RegisterComponents(const std::string& Page, const std::vector<std::string>& ClassNames);
void RegisterComponentEditor(const std::string& ComponentClass, TComponentEditorFactory Factory);
// ComponentClass "" = any class, PropertyName "" = any property of the type.
void RegisterPropertyEditor(const TPropertyType& PropertyType, const std::string& ComponentClass,
                            const std::string& PropertyName, TPropertyEditorFactory Factory);
void RegisterPropertiesInCategory(const std::string& Category, const std::string& ComponentClass,
                                  const std::vector<std::string>& PropertyNames);

// Queries.
struct TPaletteEntry {
    std::string Page;
    std::string ClassName;
};
// Palette pages in the order they were first registered, each page's classes in registration order.
std::vector<std::string> GetPalettePages();
std::vector<std::string> GetPaletteClasses(const std::string& Page);
// The editor of the most derived registered class of Component (a TDefaultEditor when none); nil never.
std::unique_ptr<TComponentEditor> GetComponentEditor(TComponent* Component, IDesigner* Designer);
// The best registered editor for a property of Components (the first decides the class): a registration naming
// the property beats one for the whole type, a more derived class beats a base, a later one an earlier one. With
// none registered, the standard editor of the property's kind.
std::unique_ptr<TPropertyEditor> GetPropertyEditor(IDesigner* Designer, const std::vector<TPersistent*>& Components,
                                                   const std::string& PropertyName);
// Categories Property belongs to on Instance's class (every registration for the class or a base), in
// registration order, a category once.
std::vector<std::string> GetPropertyCategories(const TPersistent* Instance, const std::string& PropertyName);
// The property names registered for a category on exactly that class, in registration order, every registration
// appended (a category registered twice lists both parts).
std::vector<std::string> GetCategoryProperties(const std::string& ComponentClass, const std::string& Category);
// The categories registered on exactly that class, first registration order.
std::vector<std::string> GetCategories(const std::string& ComponentClass);

// ---- Packages -----------------------------------------------------------------------------------------------------
// The symbol a package exports: extern "C" void OrvRegisterDesignPackage();
constexpr const char* DesignPackageEntry = "OrvRegisterDesignPackage";
using TDesignPackageEntry = void (*)();

// A loaded design-time package; freeing it unregisters what it registered and closes the library.
class TDesignPackage {
public:
    ~TDesignPackage();
    TDesignPackage(const TDesignPackage&) = delete;
    TDesignPackage& operator=(const TDesignPackage&) = delete;
    const std::string& FileName() const { return FFileName; }

private:
    friend std::unique_ptr<TDesignPackage> LoadDesignPackage(const std::string& FileName);
    TDesignPackage() = default;
    std::string FFileName;
    void* FHandle = nullptr;
    int FTag = 0;
};
// Opens the shared library, runs its entry with registrations tagged to it; EDesignError naming the file when it
// cannot be opened, is no sound shared library of this machine (a file given by path is checked before it is
// mapped: a truncated one is refused), lacks the entry, or its entry raises (what it registered is taken away).
std::unique_ptr<TDesignPackage> LoadDesignPackage(const std::string& FileName);

// ---- Settings store -----------------------------------------------------------------------------------------------
// Values designer windows keep between sessions, by key and section, in one small text file per user:
// $XDG_CONFIG_HOME/orvdesign/settings.ini (or ~/.config/...). A missing or unreadable file reads as defaults;
// malformed lines are ignored.
class TDesignSettings {
public:
    explicit TDesignSettings(std::string Key);
    int ReadInteger(const std::string& Section, const std::string& Name, int Default) const;
    bool ReadBool(const std::string& Section, const std::string& Name, bool Default) const;
    void WriteInteger(const std::string& Section, const std::string& Name, int Value);
    void WriteBool(const std::string& Section, const std::string& Name, bool Value);
    // Writes the file (through a temporary file renamed over it); EDesignError when it cannot be written.
    void UpdateFile();
    static std::string FileName();

private:
    std::string FKey;
    std::map<std::string, std::map<std::string, std::string>> FAll; // "Key\Section" -> name -> value
    bool FDirty = false;
};

} // namespace host
