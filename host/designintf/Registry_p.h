// The registry's package tagging, shared by the registry and the package loader.
#pragma once

namespace host::detail {
// The tag registrations are made under (0 = the program itself); the loader sets it while an entry runs.
int CurrentPackageTag();
void SetCurrentPackageTag(int Tag);
int NewPackageTag();
// Takes away every registration made under Tag.
void UnregisterPackage(int Tag);
} // namespace host::detail
