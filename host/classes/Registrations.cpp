// Published properties of the class library's own classes.
#include "host/classes/Collections.h"
#include "host/classes/Lists.h"
#include "host/classes/TypInfo.h"

namespace host {

HOST_REGISTER_CLASS(TPersistent, TObject)

// Name is in every component header, so the property itself is never written; Tag is written when not 0.
HOST_PUBLISHED(TComponent, TPersistent, P) {
    P.String("Name", &TComponent::GetName, &TComponent::SetName).Stored(false);
    P.Int("Tag", &TComponent::GetTag, &TComponent::SetTag).Default(0);
}

HOST_REGISTER_CLASS(TCollection, TPersistent)
HOST_REGISTER_CLASS(TCollectionItem, TPersistent)
HOST_REGISTER_CLASS(TStrings, TPersistent)
HOST_REGISTER_CLASS(TStringList, TStrings)

} // namespace host
