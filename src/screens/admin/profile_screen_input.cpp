// ProfilScreen: pointer, key and wheel input. Every handler tests the hit areas the last
// draw recorded, so a control of another tab (or one scrolled out of the clip) never reacts.
#include "app/app.h"
#include "platform/input.h"
#include "screens/admin/profile_screen.h"

namespace {

bool hits(const Rect& rect, Vec2 p) { return !rect.isEmpty() && rect.contains(p); }

void hover(ButtonAnim& a, const Rect& rect, Vec2 p, bool& any) {
    const bool over = hits(rect, p);
    a.hover.target = over ? 1.0f : 0.0f;
    any = any || over;
}

} // namespace

void ProfilScreen::focusField(int index) {
    focusIndex = index;
    for (int i = 0; i < kProfilFieldCount; ++i) field(i).focused = i == index;
}

void ProfilScreen::focusPassword(int index) {
    passwordFocus = index;
    oldPasswordInput.focused = index == 0;
    newPasswordInput.focused = index == 1;
}

void ProfilScreen::onMouseMove(App&, Vec2 p) {
    bool any = false;
    hover(refreshAnim, refreshRect, p, any);
    hover(logoutAnim, logoutRect, p, any);
    hover(whatsappSaveAnim, whatsappSaveRect, p, any);
    hover(feeSaveAnim, feeSaveRect, p, any);
    hover(footerPinSaveAnim, footerPinSaveRect, p, any);
    hover(autoConfirmAnim, autoConfirmRect, p, any);
    hover(publicListedAnim, publicListedRect, p, any);
    hover(passwordSaveAnim, passwordSaveRect, p, any);
    hover(permissionSaveAnim, permissionSaveRect, p, any);
    hover(photoUploadAnim, photoUploadRect, p, any);
    hover(photoRemoveAnim, photoRemoveRect, p, any);
    hover(logoUploadAnim, logoUploadRect, p, any);
    hover(logoRemoveAnim, logoRemoveRect, p, any);
    hover(galleryAddAnim, galleryAddRect, p, any);
    hover(backupAnim, backupRect, p, any);
    hover(restoreAnim, restoreRect, p, any);
    for (GalleryItem& g : gallery) {
        const bool over = hits(g.removeRect, p);
        g.hover.target = over ? 1.0f : 0.0f;
        any = any || over;
    }
    hoveredSwatch = -1;
    for (int i = 0; i < 5; ++i)
        if (hits(swatchRects[i], p)) hoveredSwatch = i;
    bool clickable = any || hoveredSwatch >= 0 || (tab == ProfilTabProfile && hits(graphicsRect, p));
    for (const Rect& t : tabRects) clickable = clickable || hits(t, p);
    for (const PermissionRowHit& row : permissionRows) clickable = clickable || hits(row.rect, p);
    setHandCursor(clickable);
}

bool ProfilScreen::onMouseDown(App& app, Vec2 p) {
    if (tab == ProfilTabProfile && hits(graphicsRect, p)) {
        app.setGraphicsCompatibility(!app.renderer.softwareMode, true);
        return true;
    }
    if (tab == ProfilTabProfile) {
        for (int i = 0; i < 5; ++i) {
            if (hits(swatchRects[i], p)) {
                pilihAksen(app, i);
                return true;
            }
        }
    }
    if (hits(refreshRect, p)) return muatProfil(app), true;
    if (hits(backupRect, p)) return buatBackup(app), true;
    if (hits(restoreRect, p)) return tekanRestore(app), true;
    if (hits(logoUploadRect, p)) return unggahLogo(app), true;
    if (hits(logoRemoveRect, p)) return hapusLogo(app), true;
    if (hits(galleryAddRect, p)) return unggahGaleri(app), true;
    for (const GalleryItem& g : gallery) {
        if (g.id > 0 && hits(g.removeRect, p)) {
            const int64_t id = g.id;  // the call may not touch the gallery, but keep the id apart
            hapusGaleri(app, id);
            return true;
        }
    }
    for (size_t i = 0; i < tabRects.size(); ++i) {
        if (hits(tabRects[i], p)) {
            tab = static_cast<int>(i);
            scrollTarget = 0;
            return true;
        }
    }
    if (hits(photoUploadRect, p)) return unggahFoto(app), true;
    if (hits(photoRemoveRect, p)) return hapusFoto(app), true;
    if (hits(logoutRect, p)) return true;  // signs out on the release

    if (tab == ProfilTabPassword) {
        if (hits(passwordRects[0], p)) return focusPassword(0), true;
        if (hits(passwordRects[1], p)) return focusPassword(1), true;
        if (hits(passwordSaveRect, p)) return gantiPassword(app), true;
        return false;
    }
    if (tab == ProfilTabPermissions) {
        for (const PermissionRowHit& row : permissionRows) {
            if (hits(row.rect, p)) {
                permissionEditor[row.key] = !permissionEditor[row.key];
                return true;
            }
        }
        if (hits(permissionSaveRect, p)) return simpanHakAkses(app), true;
        return false;
    }
    for (int i = 0; i < kProfilFieldCount; ++i) {
        if (hits(fieldRects[i], p)) return focusField(i), true;
    }
    if (hits(whatsappSaveRect, p)) return simpanWhatsApp(app), true;
    if (hits(feeSaveRect, p)) return simpanOngkir(app), true;
    if (hits(footerPinSaveRect, p)) return simpanStrukPin(app), true;
    if (hits(autoConfirmRect, p)) return setAutoConfirm(app), true;
    if (hits(publicListedRect, p)) return setPublikasi(app), true;
    return false;
}

void ProfilScreen::onMouseUp(App& app, Vec2 p) {
    if (hits(logoutRect, p)) app.logout();
}

void ProfilScreen::onKeyDown(App& app, int virtualKey, bool ctrl, bool) {
    if (tab == ProfilTabProfile) {
        if (virtualKey == platform::vk::Tab) {
            focusField((focusIndex + 1) % kProfilFieldCount);
            return;
        }
        field(focusIndex).onKey(virtualKey, ctrl);
    } else if (tab == ProfilTabPassword) {
        if (virtualKey == platform::vk::Tab) {
            focusPassword(passwordFocus == 0 ? 1 : 0);
            return;
        }
        if (virtualKey == platform::vk::Return) {
            gantiPassword(app);
            return;
        }
        (passwordFocus == 0 ? oldPasswordInput : newPasswordInput).onKey(virtualKey, ctrl);
    }
}

void ProfilScreen::onChar(App&, wchar_t c) {
    TextInput* target = nullptr;
    if (tab == ProfilTabPassword) {
        target = passwordFocus == 0 ? &oldPasswordInput : &newPasswordInput;
    } else if (tab == ProfilTabProfile) {
        if (focusIndex == ProfilFieldPin && (c < L'0' || c > L'9')) return;
        target = &field(focusIndex);
    }
    if (!target || c < 32) return;
    target->insertChar(c);
}

void ProfilScreen::onWheel(App&, float delta) { scrollTarget += delta; }
