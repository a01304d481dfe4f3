// The catalog replies of the frame, in their order: packages, categories, vouchers,
// members, F&B items. None shows a message, and none signs the operator out: a failed
// catalog keeps the list it had (the categories are asked for again at the next reload).
#include "foundation/api_client.h"
#include "tv/catalog_rows.h"
#include "tv/tv_screen.h"

namespace {

// The decoded reply of a finished request (the handle is dropped), or nothing while it runs.
std::optional<ApiResponse> takeReply(std::shared_ptr<HttpRequest>& request) {
    if (!request || !request->done.load()) return std::nullopt;
    const HttpResult result = request->result();
    request.reset();
    return parseApiResponse(result);
}

} // namespace

void TvScreen::takeCatalogReplies() {
    if (auto reply = takeReply(packagesRequest); reply && reply->ok && reply->data.isArray()) {
        packages = readCatalogRows<TvPackage>(reply->data);
        packagesLoaded = true;
    }
    if (auto reply = takeReply(categoriesRequest)) {
        if (!reply->ok) categoriesStale = true;
        else if (reply->data.isArray()) categories = readCatalogRows<TvCategory>(reply->data);
    }
    if (auto reply = takeReply(voucherRequest); reply && reply->ok && reply->data.isArray()) {
        vouchers = readCatalogRows<TvVoucher>(reply->data);
        vouchersLoaded = true;
    }
    if (auto reply = takeReply(memberRequest); reply && reply->ok) {
        members = readCatalogRows<TvMember>(memberRowsOf(reply->data));
        membersLoaded = true;
    }
    if (auto reply = takeReply(fnbRequest); reply && reply->ok && reply->data.isArray()) {
        fnbItems = readCatalogRows<TvFnbItem>(reply->data);
        fnbLoaded = true;
    }
}
