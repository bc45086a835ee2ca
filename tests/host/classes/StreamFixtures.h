// Small published classes that carry every kind of streamed value, for the stream tests and the fuzz targets.
// Include from exactly one source per executable (it registers the classes).
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "host/Classes.h"

namespace fx {

using namespace host;

// The order is part of the contract: FruitInfo() lists the names by position, so frPear, value 1,
// needs the second name. TFruits is built on the same values.
enum TFruit { frApple, frPear, frPlum };
using TFruits = TSet<TFruit>;

inline const TEnumInfo& FruitInfo() {
    // Built on the first call and shared from then on, so the property tables can keep using the
    // returned reference.
    static const TEnumInfo info("TFruit", {"frApple", "frPear", "frPlum"});
    return info;
}
inline const TIdentMap& ColorIdents() {
    // Pairs a number with the name it goes by in text. The last key is negative because colours
    // are held as signed int: -16777211 has the bits 0xFF000005.
    static const TIdentMap map({{0x0000FF, "clRed"}, {0x1FFFFFFF, "clNone"}, {-16777211, "clWindow"}});
    return map;
}

class TFxFont : public TPersistent {
public:
    HOST_CLASS_NAME(TFxFont)
    explicit TFxFont(TPersistent* owner = nullptr) : FOwner(owner) {}
    // Owners link upwards: the font of a collection item's title leads to the title, then the
    // item. A font constructed without an owner ends the chain at once with null.
    TPersistent* GetOwner() const override { return FOwner; }
    // Copies the three values and leaves FOwner alone, so the target stays where it is. A null or
    // foreign source fails the cast and goes to the base class.
    void Assign(TPersistent* Source) override {
        if (auto* f = dynamic_cast<TFxFont*>(Source)) {
            Name = f->Name;
            Size = f->Size;
            Color = f->Color;
            return;
        }
        TPersistent::Assign(Source);
    }
    std::string Name;
    int Size = 8;
    int Color = 0;

private:
    // Back pointer only; nothing here deletes it.
    TPersistent* FOwner;
};

class TFxTitle : public TPersistent {
public:
    HOST_CLASS_NAME(TFxTitle)
    explicit TFxTitle(TPersistent* owner) : FOwner(owner), Font(this) {}
    TPersistent* GetOwner() const override { return FOwner; }
    // The getter is const because the property table reads through a const object, while the
    // caller needs a font it can change. It hands out the embedded member, so the font is filled
    // in place and never replaced.
    TFxFont* GetFont() const { return const_cast<TFxFont*>(&Font); }
    std::string Caption;

private:
    TPersistent* FOwner;

public:
    TFxFont Font;
};

class TFxItem : public TCollectionItem {
public:
    HOST_CLASS_NAME(TFxItem)
    explicit TFxItem(TCollection* c) : TCollectionItem(c), Title(this) {}
    void Assign(TPersistent* Source) override {
        if (auto* o = dynamic_cast<TFxItem*>(Source)) {
            Width = o->Width;
            Fruit = o->Fruit;
            Visible = o->Visible;
            // TFxTitle has no Assign of its own, so its caption and font are copied one by one. A
            // field added to the title has to be added here too.
            Title.Caption = o->Title.Caption;
            Title.Font.Assign(&o->Title.Font);
            PickList.Assign(&o->PickList);
            Popup = o->Popup;
            return;
        }
        TCollectionItem::Assign(Source);
    }
    TFxTitle* GetTitle() const { return const_cast<TFxTitle*>(&Title); }
    TStringList* GetPickList() const { return const_cast<TStringList*>(&PickList); }
    TComponent* GetPopup() const { return Popup; }
    void SetPopup(TComponent* c) { Popup = c; }
    int Width = 64;
    TFruit Fruit = frApple;
    bool Visible = true;
    TFxTitle Title;
    TStringList PickList;
    TComponent* Popup = nullptr;
};

// The factory given to the base constructor makes TFxItem objects, which is what lets Item() use a
// static_cast without a check.
class TFxItems : public TCollection {
public:
    HOST_CLASS_NAME(TFxItems)
    explicit TFxItems(TPersistent* owner) : TCollection(CollectionItemFactory<TFxItem>), FOwner(owner) {}
    TPersistent* GetOwner() const override { return FOwner; }
    TFxItem* Item(int i) const { return static_cast<TFxItem*>(GetItem(i)); }

private:
    TPersistent* FOwner;
};

// A component with a value of every kind; owned TFxComp children are streamed as child components.
class TFxComp : public TComponent {
public:
    HOST_CLASS_NAME(TFxComp)
    explicit TFxComp(TComponent* owner) : TComponent(owner), Font(this), Items(this) {}
    ~TFxComp() override {
        // Withdraws the request made in SetRef; otherwise the referenced component would keep a
        // pointer to this one after it is gone.
        if (Ref != nullptr) Ref->RemoveFreeNotification(this);
    }
    void Notification(TComponent* c, TOperation op) override {
        TComponent::Notification(c, op);
        // Clears the reference when its target goes away, so neither the destructor nor SetRef
        // later calls into a dead object.
        if (op == opRemove && c == Ref) Ref = nullptr;
    }
    void GetChildren(const std::function<void(TComponent*)>& Proc, TComponent* Root) override {
        (void)Root;
        // Passes on owned TFxComp objects only; an owned TFxOther, for example, is skipped. Root
        // plays no part in the choice.
        for (int i = 0; i < ComponentCount(); ++i)
            if (dynamic_cast<TFxComp*>(Components(i)) != nullptr) Proc(Components(i));
    }
    void DefineProperties(TFiler* Filer) override {
        TComponent::DefineProperties(Filer);
        // The last argument tells whether there is anything to write. An empty Extra is left out,
        // and a new component starts with an empty one, so the round trip still agrees. Blob below
        // follows the same rule.
        Filer->DefineProperty(
            "Extra", [this](TReader* r) { Extra = r->ReadString(); }, [this](TWriter* w) { w->WriteString(Extra); },
            !Extra.empty());
        Filer->DefineBinaryProperty(
            "Blob",
            [this](TStream* s) {
                // Takes the whole stream as the blob, so it must hold nothing else and stand at
                // its start. The resize comes first because ReadBuffer fills existing storage.
                Blob.resize(static_cast<size_t>(s->GetSize()));
                s->ReadBuffer(Blob.data(), static_cast<int64_t>(Blob.size()));
            },
            [this](TStream* s) { s->WriteBuffer(Blob.data(), static_cast<int64_t>(Blob.size())); }, !Blob.empty());
    }
    void Loaded() override {
        // Counts the calls, so a test can tell whether and how often loading was completed.
        ++LoadedCalls;
        TComponent::Loaded();
    }
    void SetI32(int32_t v) {
        I32 = v;
        // Notes whether both loading flags were set during this call. Each call overwrites the
        // note, so assigning I32 from ordinary code after a load turns it back to false.
        LoadingSeen = ComponentState().Contains(csLoading) && ComponentState().Contains(csReading);
    }
    void SetRef(TComponent* c) {
        // Setting the same component again must not register a second notification. For a real
        // change the old target is released before the new one is registered; null just clears the
        // reference.
        if (Ref == c) return;
        if (Ref != nullptr) Ref->RemoveFreeNotification(this);
        Ref = c;
        if (c != nullptr) c->FreeNotification(this);
    }

    int8_t I8 = 0;
    int16_t I16 = 0;
    int32_t I32 = 0;
    int64_t I64 = 0;
    // Starts at 7, matching Default(7) in the table below. Initial values and declared defaults
    // must change together, or a value omitted as default would read back as something else.
    uint32_t U32 = 7;
    int Color = 0x1FFFFFFF;
    bool Flag = false;
    TFruit Fruit = frApple;
    // The default set is not empty, so an empty set counts as a changed value.
    TFruits Fruits{frApple};
    std::string Text;
    double Ratio = 0;
    TFxFont Font;
    TStringList Lines;
    TFxItems Items;
    TComponent* Ref = nullptr;
    int Hidden = 0;
    int Cond = 0;
    std::string Extra;
    std::vector<uint8_t> Blob;
    int LoadedCalls = 0;
    bool LoadingSeen = false;
};

// A second root class, for wrong-root errors.
class TFxOther : public TComponent {
public:
    HOST_CLASS_NAME(TFxOther)
    using TComponent::TComponent;
};

// clang-format off
HOST_PUBLISHED(TFxFont, host::TPersistent, P) {
    P.String("Name", [](const TFxFont& f) { return f.Name; }, [](TFxFont& f, const std::string& v) { f.Name = v; });
    P.Int("Size", [](const TFxFont& f) { return f.Size; }, [](TFxFont& f, int v) { f.Size = v; }).Default(8);
    P.Int("Color", [](const TFxFont& f) { return f.Color; }, [](TFxFont& f, int v) { f.Color = v; })
        .Idents(ColorIdents()).Default(0);
}
HOST_PUBLISHED(TFxTitle, TPersistent, P) {
    P.String("Caption", [](const TFxTitle& t) { return t.Caption; },
             [](TFxTitle& t, const std::string& v) { t.Caption = v; });
    P.Object("Font", &TFxTitle::GetFont);
}
HOST_PUBLISHED(TFxItem, TCollectionItem, P) {
    P.Int("Width", [](const TFxItem& i) { return i.Width; }, [](TFxItem& i, int v) { i.Width = v; }).Default(64);
    P.Enum("Fruit", [](const TFxItem& i) { return i.Fruit; }, [](TFxItem& i, TFruit v) { i.Fruit = v; }, FruitInfo())
        .Default(frApple);
    // Declares no default, unlike Width and Fruit, although the field starts out true.
    P.Bool("Visible", [](const TFxItem& i) { return i.Visible; }, [](TFxItem& i, bool v) { i.Visible = v; });
    P.Object("Title", &TFxItem::GetTitle);
    P.Object("PickList", &TFxItem::GetPickList);
    P.Component("Popup", &TFxItem::GetPopup, &TFxItem::SetPopup);
}
HOST_REGISTER_CLASS(TFxItems, TCollection)
HOST_PUBLISHED(TFxComp, TComponent, P) {
    P.Int("I8", [](const TFxComp& c) { return c.I8; }, [](TFxComp& c, int8_t v) { c.I8 = v; }).Default(0);
    P.Int("I16", [](const TFxComp& c) { return c.I16; }, [](TFxComp& c, int16_t v) { c.I16 = v; }).Default(0);
    // Goes through the setter rather than the field, because that is where LoadingSeen is
    // recorded.
    P.Int("I32", [](const TFxComp& c) { return c.I32; }, &TFxComp::SetI32).Default(0);
    P.Int("I64", [](const TFxComp& c) { return c.I64; }, [](TFxComp& c, int64_t v) { c.I64 = v; }).Default(0);
    P.Int("U32", [](const TFxComp& c) { return c.U32; }, [](TFxComp& c, uint32_t v) { c.U32 = v; }).Default(7);
    P.Int("Color", [](const TFxComp& c) { return c.Color; }, [](TFxComp& c, int v) { c.Color = v; })
        .Idents(ColorIdents()).Default(0x1FFFFFFF);
    P.Bool("Flag", [](const TFxComp& c) { return c.Flag; }, [](TFxComp& c, bool v) { c.Flag = v; }).Default(false);
    P.Enum("Fruit", [](const TFxComp& c) { return c.Fruit; }, [](TFxComp& c, TFruit v) { c.Fruit = v; }, FruitInfo())
        .Default(frApple);
    P.Set("Fruits", [](const TFxComp& c) { return c.Fruits; }, [](TFxComp& c, TFruits v) { c.Fruits = v; },
          FruitInfo()).Default(TFruits{frApple});
    P.String("Text", [](const TFxComp& c) { return c.Text; }, [](TFxComp& c, const std::string& v) { c.Text = v; });
    P.Float("Ratio", [](const TFxComp& c) { return c.Ratio; }, [](TFxComp& c, double v) { c.Ratio = v; });
    P.Object("Font", [](const TFxComp& c) { return &c.Font; });
    P.Object("Lines", [](const TFxComp& c) { return &c.Lines; });
    P.Object("Items", [](const TFxComp& c) { return &c.Items; });
    // Must use SetRef: writing the field directly would skip the free notification that
    // Notification() relies on.
    P.Component("Ref", [](const TFxComp& c) { return c.Ref; }, &TFxComp::SetRef);
    // Only a name is published; the class has no field behind it.
    P.Event("OnClick");
    P.Int("Hidden", [](const TFxComp& c) { return c.Hidden; }, [](TFxComp& c, int v) { c.Hidden = v; }).Stored(false);
    // Two conditions apply: 0 is the default and 5 is refused by the predicate, while 3 passes
    // both. A component holding 5 therefore reads back with 0.
    P.Int("Cond", [](const TFxComp& c) { return c.Cond; }, [](TFxComp& c, int v) { c.Cond = v; }).Default(0)
        .Stored([](const TFxComp& c) { return c.Cond != 5; });
}
HOST_REGISTER_CLASS(TFxOther, TComponent)
// clang-format on

} // namespace fx
