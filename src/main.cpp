// Rilo Billing: the counter application of a game-console rental shop.
//
// Each subsystem registers its pages and services here, before the application object
// is made (see app/screen_registry.h, app/tv_access.h, app/assistant.h). A subsystem that
// is not registered leaves its pages on the placeholder and its hooks empty.
#include "app/main_window.h"
#include "screens/fnb/fnb_registration.h"
#include "tv/tv_registration.h"

namespace {

void registerSubsystems() {
    registerTvSubsystem();
    registerFnbSubsystem();
}

} // namespace

int main(int argc, char** argv) {
    registerSubsystems();
    return runApplication(argc, argv);
}
