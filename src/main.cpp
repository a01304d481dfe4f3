// Rilo Billing: the counter application of a game-console rental shop.
//
// The program's entry sits above every subsystem: it calls each subsystem folder's one
// registration function (pages, services, shell features; see app/shell_feature.h), then
// runs the shell. A subsystem that is not registered leaves its pages on the placeholder and
// its hooks empty.
#include "app/main_window.h"
#include "assistant/assistant_registration.h"
#include "screens/admin/admin_registration.h"
#include "screens/fnb/fnb_registration.h"
#include "screens/overview/overview_registration.h"
#include "screens/sales/sales_registration.h"
#include "subsystem_links.h"
#include "tv/tv_registration.h"

namespace {

void registerSubsystems() {
    registerTvSubsystem();
    registerAssistantSubsystem();
    registerFnbSubsystem();
    registerSalesSubsystem();
    registerAdminSubsystem();
    registerOverviewSubsystem();
    linkSubsystems();
}

} // namespace

int main(int argc, char** argv) {
    registerSubsystems();
    return runApplication(argc, argv);
}
