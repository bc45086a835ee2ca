// Objects, persistent objects and components: ownership, component states and free notification.
//
// Invariants of TComponent:
//  1. A component with an owner is in exactly one owner's Components list; the owner frees it in its destructor
//     (in reverse order of insertion) unless it was freed first, which takes it out of the list.
//  2. Free notification is two-way: when A asked to be told of B's destruction, B holds A and A holds B, so that
//     whichever dies first removes itself from the other. Notification(B, opRemove) reaches A before B is gone.
//  3. csDestroying is set before any notification of a component's destruction goes out.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "host/SysUtils.h"
#include "host/classes/Sets.h"

namespace host {

class TPersistent;
class TComponent;
class TStream;

// Root of the host's class tree. ClassName is the class's name as the host's streams and messages use it.
class TObject {
public:
    TObject() = default;
    TObject(const TObject&) = delete;
    TObject& operator=(const TObject&) = delete;
    virtual ~TObject() = default;
    virtual const char* ClassName() const { return "TObject"; }
};

// Declares ClassName for a class. Put it in the public part of every class that streams or is named in messages.
#define HOST_CLASS_NAME(Name)                                                                                          \
    const char* ClassName() const override {                                                                           \
        return #Name;                                                                                                  \
    }

using TNotifyEvent = std::function<void(TObject* Sender)>;

// Objects that can copy themselves from others of a compatible class.
class TPersistent : public TObject {
public:
    HOST_CLASS_NAME(TPersistent)
    // Copies Source into this object. The base asks Source to assign itself to this (AssignTo); when neither side
    // knows the other, EConvertError "Cannot assign a X to a Y" is raised and this object is unchanged.
    virtual void Assign(TPersistent* Source);
    // Owner for name paths (GetNamePath) and the designer; nil at the base.
    virtual TPersistent* GetOwner() const { return nullptr; }
    // Dotted path naming this object from its root: "Form1.DBGrid1.Columns[0]".
    virtual std::string GetNamePath() const;
    // Defines non-published properties for the component writer and reader (TFiler is the streams' class).
    virtual void DefineProperties(class TFiler* Filer) { (void)Filer; }

protected:
    virtual void AssignTo(TPersistent* Dest);
    [[noreturn]] void AssignError(TPersistent* Source);
};

// Something that can save itself to and load itself from a stream (pictures take blobs through it).
class IStreamPersist {
public:
    virtual ~IStreamPersist() = default;
    virtual void LoadFromStream(TStream* Stream) = 0;
    virtual void SaveToStream(TStream* Stream) = 0;
};

enum TComponentStateFlag {
    csLoading,
    csReading,
    csWriting,
    csDestroying,
    csDesigning,
    csAncestor,
    csUpdating,
    csFixups,
    csFreeNotification,
    csInline,
    csDesignInstance
};
using TComponentState = TSet<TComponentStateFlag>;

enum TOperation { opInsert, opRemove };

// A persistent object with an owner, a name and free notification; owners free what they own.
class TComponent : public TPersistent {
public:
    HOST_CLASS_NAME(TComponent)
    explicit TComponent(TComponent* AOwner);
    ~TComponent() override;

    TComponent* Owner() const { return FOwner; }
    TPersistent* GetOwner() const override { return FOwner; }
    std::string GetNamePath() const override { return FName; }

    const std::string& GetName() const { return FName; }
    // Renames the component; raises EComponentError when the name is not an identifier or an owned sibling already
    // has it (case-insensitively). The empty name is always allowed.
    virtual void SetName(const std::string& NewName);
    intptr_t GetTag() const { return FTag; }
    void SetTag(intptr_t Value) { FTag = Value; }

    TComponentState ComponentState() const { return FComponentState; }
    // Component state is changed by the streams, the designer and the destructor; others only read it.
    void SetComponentStateFlag(TComponentStateFlag Flag, bool On);
    // Sets csDesigning on this component and, when Recurse, on every owned one.
    void SetDesigning(bool Value, bool Recurse = true);

    int ComponentCount() const { return static_cast<int>(FComponents.size()); }
    TComponent* Components(int Index) const;
    int ComponentIndex() const;
    // The owned component with this name (case-insensitive), or nil.
    TComponent* FindComponent(const std::string& AName) const;

    void InsertComponent(TComponent* AComponent);
    void RemoveComponent(TComponent* AComponent);
    // Frees every owned component (reverse order).
    void DestroyComponents();
    // Marks this component and every owned one csDestroying; the destructor calls it first.
    void Destroying();

    // Asks to be told (Notification opRemove) when AComponent is destroyed.
    void FreeNotification(TComponent* AComponent);
    void RemoveFreeNotification(TComponent* AComponent);

    // Called on the owner and on every component that asked for free notification when a component is inserted
    // into (opInsert) or removed from (opRemove) an owner, or destroyed (opRemove). The base passes it on to every
    // owned component, except an insertion while this component is being read (csLoading).
    virtual void Notification(TComponent* AComponent, TOperation Operation);
    // Called once the streams have assigned every property; clears csLoading.
    virtual void Loaded();

    // Owned child components the writer writes after the properties (none at the base).
    virtual void GetChildren(const std::function<void(TComponent*)>& Proc, TComponent* Root) {
        (void)Proc;
        (void)Root;
    }

    // Parent link the reader sets on child components it reads (controls override; components have none).
    virtual bool HasParent() const { return false; }
    virtual TComponent* GetParentComponent() const { return nullptr; }
    virtual void SetParentComponent(TComponent* Value) { (void)Value; }

    // Design-time position of a non-visual component (low 16 bits Left, high 16 bits Top), streamed as the
    // defined properties Left and Top when not 0.
    int32_t GetDesignInfo() const { return FDesignInfo; }
    void SetDesignInfo(int32_t Value) { FDesignInfo = Value; }
    void DefineProperties(TFiler* Filer) override;

protected:
    virtual void ValidateRename(TComponent* AComponent, const std::string& CurName, const std::string& NewName);

private:
    void RemoveNotification(TComponent* AComponent);
    void Unname(TComponent* AComponent); // drops AComponent's entry of FNamed

    TComponent* FOwner = nullptr;
    std::string FName;
    intptr_t FTag = 0;
    int32_t FDesignInfo = 0;
    TComponentState FComponentState;
    std::vector<TComponent*> FComponents;   // owned, in insertion order
    uint64_t FRemovals = 0;                 // components taken out of FComponents so far (Notification's check)
    // The named ones of FComponents by their name in upper case, so that a form of thousands of components
    // checks and finds names without a search.
    std::unordered_map<std::string, TComponent*> FNamed;
    std::vector<TComponent*> FFreeNotifies; // two-way free notification partners
};

bool IsValidIdent(const std::string& Ident);

} // namespace host
