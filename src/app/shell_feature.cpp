/*
 * Keeps a process-wide list of named feature makers, which registration functions fill and
 * shellFeatureMakers() hands out as a copy.
 */
#include "app/shell_feature.h"

#include <utility>

namespace {

struct Registration {
    std::string name;
    ShellFeatureMaker maker;
};

std::vector<Registration>& registry() {
    // Built on first use, so a registration made during static initialisation still finds a
    // constructed list.
    static std::vector<Registration> r;
    return r;
}

} // namespace

void registerShellFeature(const std::string& name, ShellFeatureMaker maker) {
    for (Registration& r : registry()) {
        if (r.name == name) {
            // Replaced in place, so the name keeps its original position in the order.
            r.maker = std::move(maker);
            return;
        }
    }
    registry().push_back({name, std::move(maker)});
}

void unregisterShellFeature(const std::string& name) {
    auto& r = registry();
    for (auto it = r.begin(); it != r.end(); ++it) {
        if (it->name == name) {
            r.erase(it);
            return;
        }
    }
}

std::vector<ShellFeatureMaker> shellFeatureMakers() {
    std::vector<ShellFeatureMaker> out;
    for (const Registration& r : registry()) out.push_back(r.maker);
    return out;
}
