// The registry of embedded bitmap resources, filled at load time by the code orv_embed_resources generates.
#include <map>
#include <mutex>

#include "host/Graphics.h"

namespace host {

namespace {

struct Registry {
    std::mutex Lock;
    std::map<std::string, TResourceData> Entries; // upper-case name -> bytes
};

Registry& Resources() {
    static auto* r = new Registry; // registrations run from static initialisers of other libraries
    return *r;
}

} // namespace

void RegisterResource(const std::string& Name, const unsigned char* Data, size_t Size) {
    Registry& r = Resources();
    std::lock_guard<std::mutex> g(r.Lock);
    r.Entries[UpperCase(Name)] = TResourceData{Data, Size};
}

const TResourceData* FindResource(const std::string& Name) {
    Registry& r = Resources();
    std::lock_guard<std::mutex> g(r.Lock);
    auto it = r.Entries.find(UpperCase(Name));
    return it == r.Entries.end() ? nullptr : &it->second;
}

std::vector<std::string> ResourceNames() {
    Registry& r = Resources();
    std::lock_guard<std::mutex> g(r.Lock);
    std::vector<std::string> names;
    for (const auto& e : r.Entries)
        names.push_back(e.first);
    return names;
}

} // namespace host
