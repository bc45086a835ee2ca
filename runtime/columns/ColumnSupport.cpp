// Internal helpers of the column model: quiet font copies and font identity.
#include "runtime/columns/ColumnSupport_p.h"

namespace orv::detail {

void CopyFontQuietly(host::TFont& Dest, const host::TFont& Source) {
    host::TNotifyEvent Handler = std::move(Dest.OnChange);
    Dest.OnChange = nullptr;
    host::TPersistent* Owner = Dest.GetOwner();
    Dest.SetOwner(nullptr);
    host::TScopeGuard Reattach([&] {
        Dest.SetOwner(Owner);
        Dest.OnChange = std::move(Handler);
    });
    Dest.Assign(const_cast<host::TFont*>(&Source));
}

bool SameFont(const host::TFont& A, const host::TFont& B, bool WithColor) {
    if (WithColor && A.GetColor() != B.GetColor()) return false;
    return A.GetHandle() == B.GetHandle();
}

} // namespace orv::detail
