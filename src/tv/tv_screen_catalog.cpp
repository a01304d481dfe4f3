// The catalog replies of the frame, in their order: packages, categories, vouchers,
// members, F&B items. None shows a message, and none signs the operator out: a failed
// catalog keeps the list it had (the categories are asked for again at the next reload).
//
// Also the smaller requests the dialogs and the unit editor lean on: the editor's Tuya
// device list, the preview of a unit's photo and the debounced member search.
//
// Index: catalog replies · device list · photo preview · member search
#include <utility>

#include "foundation/api_client.h"
#include "foundation/utf.h"
#include "tv/account_memory.h"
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

// ---------------------------------------------------------------------------------------
// Catalog replies
// ---------------------------------------------------------------------------------------

void TvScreen::takeCatalogReplies() {
    if (auto reply = takeReply(packagesRequest); reply && reply->ok && reply->data.isArray()) {
        packages = readCatalogRows<TvPackage>(reply->data);
        packagesLoaded = true;
        // The prices of what is done during a later outage, also after a restart.
        AccountMemory::saveList("paket", reply->data);
    }
    if (auto reply = takeReply(categoriesRequest)) {
        if (!reply->ok) {
            categoriesStale = true;
        } else if (reply->data.isArray()) {
            // The editor keeps its choice by id: the list may come back reordered or shorter.
            const bool chosen = editorCategoryIndex >= 0;
            int64_t chosenId = 0;
            if (chosen && editorCategoryIndex < static_cast<int>(categories.size()))
                chosenId = categories[static_cast<size_t>(editorCategoryIndex)].id;
            categories = readCatalogRows<TvCategory>(reply->data);
            AccountMemory::saveList("kategori", reply->data);
            if (chosen) {
                editorCategoryIndex = categories.empty() ? -1 : 0;
                for (size_t i = 0; i < categories.size(); ++i) {
                    if (categories[i].id != chosenId) continue;
                    editorCategoryIndex = static_cast<int>(i);
                    break;
                }
            }
            editorCategoryRects.resize(categories.size());
        }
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

// ---------------------------------------------------------------------------------------
// The editor's device list
// ---------------------------------------------------------------------------------------

void TvScreen::stepPlugDeviceList(TvActionHost& host) {
    if (auto reply = takeReply(plugDeviceRequest)) takePlugDeviceReply(*reply);
    if (editorMode == 0 || plugDevicesLoaded || plugDeviceRequest) return;
    const std::wstring token = host.sessionToken();
    if (token == L"demo") {
        plugDevicesLoaded = true;
        plugDevices = {TvPlugDevice{1, L"TV KAMAR", 0, L"", true}, TvPlugDevice{2, L"TV RUANG TENGAH", 0, L"", true}};
        return;
    }
    plugDeviceRequest = apiGet("tuya.php", {}, token);
}

void TvScreen::takePlugDeviceReply(const ApiResponse& reply) {
    // Loaded whatever the outcome: a failure leaves the list empty until the editor opens
    // again, instead of asking every frame.
    plugDevicesLoaded = true;
    plugDevices.clear();
    if (reply.ok) plugDevices = readCatalogRows<TvPlugDevice>(plugDeviceRowsOf(reply.data));
    if (editorTvId >= 1 && editorPlugIndex < 0) {
        for (size_t i = 0; i < plugDevices.size(); ++i) {
            if (plugDevices[i].tv_id != editorTvId) continue;
            editorPlugIndex = static_cast<int>(i);
            break;
        }
    }
}

// ---------------------------------------------------------------------------------------
// The photo preview
// ---------------------------------------------------------------------------------------

void TvScreen::loadEditorPhoto(const std::wstring& url) {
    editorPhotoUrl = url;
    editorPhotoBytes.clear();
    editorPhotoRequest.reset();
    if (url.empty()) return;
    // The address comes from the service: a huge file is cut off rather than held in memory.
    HttpRequestOptions options;
    options.maxBodyBytes = kEditorPhotoMaxBytes;
    editorPhotoRequest = startHttpRequest("GET", toUtf8(url), {}, {}, {}, options);
}

void TvScreen::takeEditorPhotoReply() {
    if (!editorPhotoRequest || !editorPhotoRequest->done.load()) return;
    HttpResult result = editorPhotoRequest->result();
    editorPhotoRequest.reset();
    if (result.status != 200 || result.body.empty()) return;
    editorPhotoBytes.assign(result.body.begin(), result.body.end());
}

bool TvScreen::editorPhotoPreview(platform::DecodedImage& out) const {
    out = platform::DecodedImage();
    if (editorPhotoBytes.empty()) return false;
    return platform::decodeImageBytes(editorPhotoBytes.data(), editorPhotoBytes.size(), out) ==
           platform::DecodeStatus::Ok;
}

// ---------------------------------------------------------------------------------------
// Member search
// ---------------------------------------------------------------------------------------

void TvScreen::stepMemberSearch(TvActionHost& host, float dt, bool searching, const std::wstring& text) {
    if (!searching || memberSearchDelay <= 0) return;
    memberSearchDelay -= dt;
    if (memberSearchDelay > 0 || memberRequest) return;
    const std::wstring token = host.sessionToken();
    if (token == L"demo" || text == lastMemberQuery) return;
    lastMemberQuery = text;
    ParamList params = {{"limit", "50"}};
    if (!text.empty()) params.emplace_back("q", toUtf8(text));
    memberRequest = apiGet("pelanggan.php", params, token);
}
