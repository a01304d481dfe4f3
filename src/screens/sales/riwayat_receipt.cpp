// The receipt view's data side: opening the receipt of one rental or F&B sale (struk.php, or
// the sample receipt in demo mode), taking the reply, and its three outputs — the clipboard,
// the receipt printer and a WhatsApp share link — which all use the same receipt text.
#include <string>

#include "app/app.h"
#include "foundation/api_client.h"
#include "foundation/printing.h"
#include "foundation/settings.h"
#include "foundation/share_link.h"
#include "foundation/utf.h"
#include "platform/clipboard.h"
#include "platform/open_url.h"
#include "screens/sales/riwayat_screen.h"
#include "screens/sales/sales_shell.h"

void RiwayatScreen::bukaStruk(App& app, int64_t id, const std::wstring& jenis) {
    if (id <= 0 || (jenis != kJenisSewa && jenis != kJenisFnb)) {
        app.toast(L"Struk tersedia untuk transaksi sewa TV dan F&B.", false);
        return;
    }
    receiptOpen = true;
    if (salesDemoMode(app)) {
        receiptLoading = false;
        receipt = strukDemo(id, jenis, rows);
        return;
    }
    receiptLoading = true;
    receipt = StrukData();
    // An earlier opening still on its way is dropped; its reply is never read.
    receiptRequest = apiGet(kStrukEndpoint, {{"trx_id", std::to_string(id)}, {"jenis", toUtf8(jenis)}},
                            salesSessionToken(app));
}

void RiwayatScreen::takeReceiptReply(App& app) {
    if (!receiptRequest || !receiptRequest->done.load()) return;
    const ApiResponse reply = parseApiResponse(receiptRequest->result());
    receiptRequest.reset();
    receiptLoading = false;
    // Taken whether or not the view is still open; a 401 here leaves the session alone.
    if (reply.ok) {
        receipt = strukFromJson(reply.data);
        return;
    }
    receiptOpen = false;
    app.toast(reply.message.empty() ? L"Gagal memuat struk." : reply.message, true);
}

std::wstring RiwayatScreen::teksStruk() const {
    Settings::load();
    return ::teksStruk(receipt, Settings::receiptFooter);
}

void RiwayatScreen::salinStruk(App& app) {
    if (!platform::setClipboardText(toUtf8(teksStruk()))) {
        // Said out loud: a cashier who pastes an old receipt to a customer is worse off
        // than one who is told to try again.
        app.toast(L"Gagal menyalin struk ke clipboard.", true);
        return;
    }
    app.toast(L"Teks struk disalin ke clipboard (siap tempel/cetak).", false);
}

void RiwayatScreen::cetakStruk(App& app) {
    std::wstring status;
    if (printReceipt(0, teksStruk(), status)) app.toast(status, false);
}

void RiwayatScreen::kirimWhatsApp(App& app) {
    // Whether the page really opens is not awaited; a desktop that could not even start
    // the opener says so.
    if (!platform::openUrl(whatsAppShareUrl(teksStruk()))) {
        app.toast(L"WhatsApp tidak dapat dibuka di komputer ini. Salin struk lalu kirim manual.", true);
        return;
    }
    app.toast(L"Membuka WhatsApp untuk mengirim struk\u2026", false);
}
