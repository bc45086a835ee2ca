// Design-time packages: shared libraries opened by path whose one exported entry makes their registrations.
#include <dlfcn.h>

#include "host/DesignIntf.h"
#include "host/designintf/PackageFile_p.h"
#include "host/designintf/Registry_p.h"

namespace host {

TDesignPackage::~TDesignPackage() {
    detail::UnregisterPackage(FTag);
    if (FHandle != nullptr) dlclose(FHandle);
}

std::unique_ptr<TDesignPackage> LoadDesignPackage(const std::string& FileName) {
    std::unique_ptr<TDesignPackage> Package(new TDesignPackage());
    Package->FFileName = FileName;
    if (FileName.find('/') != std::string::npos) detail::CheckPackageFile(FileName); // a bare name: the loader's search
    // RTLD_NOW: a package that misses a symbol is refused here, not halfway through a registration.
    Package->FHandle = dlopen(FileName.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (Package->FHandle == nullptr) {
        const char* Why = dlerror();
        throw EDesignError("Cannot load package " + FileName + ": " + (Why != nullptr ? Why : "unknown error"));
    }
    auto Entry = reinterpret_cast<TDesignPackageEntry>(dlsym(Package->FHandle, DesignPackageEntry));
    if (Entry == nullptr)
        throw EDesignError("Package " + FileName + " has no entry " + DesignPackageEntry);
    Package->FTag = detail::NewPackageTag();
    const int Outer = detail::CurrentPackageTag();
    detail::SetCurrentPackageTag(Package->FTag);
    try {
        Entry();
    } catch (const std::exception& E) {
        detail::SetCurrentPackageTag(Outer);
        throw EDesignError("Package " + FileName + " failed to register: " + E.what());
    }
    detail::SetCurrentPackageTag(Outer);
    return Package;
}

} // namespace host
