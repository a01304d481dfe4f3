// ProfilScreen: the settings of this PC (receipt footer, cashier PIN, accent colour). They
// live in settings.json and never go to the cloud service. A file that cannot be written
// is reported as such, and the value in use goes back to what the file still holds.
#include <utility>

#include "app/app.h"
#include "foundation/settings.h"
#include "screens/admin/profile_screen.h"

namespace {

constexpr const wchar_t* kNotWritten =
    L"Gagal menyimpan ke file pengaturan PC ini. Periksa ruang disk lalu coba lagi.";

} // namespace

void ProfilScreen::simpanStrukPin(App& app) {
    const std::wstring pin = pinInput.text;
    if (!isValidCashierPin(pin)) {
        app.toast(L"PIN kasir harus 4-8 digit angka. Belum disimpan.", true);
        return;
    }
    Settings::load();
    const std::wstring oldFooter = Settings::receiptFooter;
    const std::wstring oldPin = Settings::cashierPin;
    // An empty footer keeps the one stored.
    if (!footerInput.text.empty()) Settings::receiptFooter = footerInput.text;
    Settings::cashierPin = pin;
    if (!Settings::save()) {
        Settings::receiptFooter = oldFooter;
        Settings::cashierPin = oldPin;
        app.toast(std::wstring(L"Catatan kaki struk & PIN belum tersimpan. ") + kNotWritten, true);
        return;
    }
    app.toast(L"Catatan Kaki Struk & PIN Kunci Kasir berhasil disimpan!", false);
}

void ProfilScreen::pilihAksen(App& app, int index) {
    Settings::load();
    if (index == Settings::accent) return;
    const int32_t old = Settings::accent;
    Settings::accent = index < 0 ? 0 : index > kAccentThemeCount - 1 ? kAccentThemeCount - 1 : index;
    if (!Settings::save()) {
        Settings::accent = old;
        app.toast(std::wstring(L"Warna aksen belum diganti. ") + kNotWritten, true);
        return;
    }
    app.toast(std::wstring(L"Warna aksen diganti ke ") + accentTheme(index).name + L".", false);
}
