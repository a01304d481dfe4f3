// The endpoint packs of the fake cloud. Each subsystem's pack lives in its own
// fake_cloud_<name>.cpp; add its install call here.
#include "support/fake_cloud.h"

void installAllFakeCloudEndpoints(FakeCloud& cloud) {
    installAuthEndpoints(cloud);
    installTuyaEndpoints(cloud);
    installUpdateEndpoints(cloud);
    installShellEndpoints(cloud);
    installAlertEndpoints(cloud);
    installMediaEndpoints(cloud);
    installMediaUploadEndpoints(cloud);
    installTvEndpoints(cloud);
    installTvLinkEndpoints(cloud);
    installUnitControlEndpoints(cloud);
    installFnbEndpoints(cloud);
    installTransferEndpoints(cloud);
    installSalesEndpoints(cloud);
    installLaporanEndpoints(cloud);
    installAiChatEndpoints(cloud);
    installStockEndpoints(cloud);
    installAdminEndpoints(cloud);
    installOverviewEndpoints(cloud);
    installChatEndpoints(cloud);
    installLoyaltyEndpoints(cloud);
    installProfileEndpoints(cloud);
}
