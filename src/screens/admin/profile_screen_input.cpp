// ProfilScreen: pointer, key and wheel input. Every handler tests the hit areas the last
// draw recorded, so a control of another tab (or one scrolled out of the clip) never reacts.
#include "app/app.h"
#include "platform/input.h"
#include "screens/admin/profile_screen.h"

namespace {

// A control that has no area cannot react, whatever contains would answer for an empty rect.
bool hits(const Rect& rect, Vec2 p) { return !rect.isEmpty() && rect.contains(p); }

// Sets only the animation's target. The any flag accumulates over the calls, so the caller starts
// it at false and reads it after the last one.
void hover(ButtonAnim& a, const Rect& rect, Vec2 p, bool& any) {
    const bool over = hits(rect, p);
    a.hover.target = over ? 1.0f : 0.0f;
    any = any || over;
}

} // namespace

// The index has to lie in 0 to kProfilFieldCount - 1: the key and character handlers pass
// focusIndex straight to field().
void ProfilScreen::focusField(int index) {
    focusIndex = index;
    for (int i = 0; i < kProfilFieldCount; ++i) field(i).focused = i == index;
}

// 0 is the old password and 1 the new one. passwordFocus decides where keys go, while the focused
// flags belong to the inputs, so both change here together.
void ProfilScreen::focusPassword(int index) {
    passwordFocus = index;
    oldPasswordInput.focused = index == 0;
    newPasswordInput.focused = index == 1;
}

bool ProfilScreen::hitsContent(const Rect& rect, Vec2 p) const { return hits(rect, p) && hits(contentClip, p); }

// The refresh button and the tabs are tested with the real pointer. Everything inside the content
// area uses p, which is moved far away when the pointer is outside the clip.
void ProfilScreen::onMouseMove(App&, Vec2 pointer) {
    bool any = false;
    hover(refreshAnim, refreshRect, pointer, any);
    bool clickable = false;
    for (const Rect& t : tabRects) clickable = clickable || hits(t, pointer);
    // Content controls count only where the content is visible.
    const Vec2 p = hits(contentClip, pointer) ? pointer : Vec2(-1e6f, -1e6f);
    // These calls run even when the pointer is outside the clip: with p at (-1e6, -1e6) each
    // target goes back to 0, so no highlight stays behind.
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
    // Cleared on each move, so -1 means that no swatch is under the pointer.
    hoveredSwatch = -1;
    for (int i = 0; i < 5; ++i)
        if (hits(swatchRects[i], p)) hoveredSwatch = i;
    clickable = clickable || any || hoveredSwatch >= 0 || (tab == ProfilTabProfile && hits(graphicsRect, p));
    for (const PermissionRowHit& row : permissionRows) clickable = clickable || hits(row.rect, p);
    setHandCursor(clickable);
}

// The first area that matches takes the press, so the order of the tests is the priority. True
// means the press was used.
bool ProfilScreen::onMouseDown(App& app, Vec2 p) {
    if (tab == ProfilTabProfile && hitsContent(graphicsRect, p)) {
        app.setGraphicsCompatibility(!app.renderer.softwareMode, true);
        return true;
    }
    if (tab == ProfilTabProfile) {
        for (int i = 0; i < 5; ++i) {
            if (hitsContent(swatchRects[i], p)) {
                pilihAksen(app, i);
                return true;
            }
        }
    }
    // The comma runs the action first and then returns true. The refresh button and the tabs are
    // tested without the content clip, unlike the controls in the scrolled content.
    if (hits(refreshRect, p)) return muatProfil(app), true;
    if (hitsContent(backupRect, p)) return buatBackup(app), true;
    if (hitsContent(restoreRect, p)) return tekanRestore(app), true;
    if (hitsContent(logoUploadRect, p)) return unggahLogo(app), true;
    if (hitsContent(logoRemoveRect, p)) return hapusLogo(app), true;
    if (hitsContent(galleryAddRect, p)) return unggahGaleri(app), true;
    for (const GalleryItem& g : gallery) {
        // An item whose id is not positive cannot be removed. The return right after hapusGaleri
        // also keeps the loop from stepping through a gallery that may have changed.
        if (g.id > 0 && hitsContent(g.removeRect, p)) {
            const int64_t id = g.id;  // the call may not touch the gallery, but keep the id apart
            hapusGaleri(app, id);
            return true;
        }
    }
    for (size_t i = 0; i < tabRects.size(); ++i) {
        if (hits(tabRects[i], p)) {
            // The position in tabRects is the tab code itself, so the rects must be in the order
            // of the ProfilTab constants.
            tab = static_cast<int>(i);
            scrollTarget = 0;
            return true;
        }
    }
    if (hitsContent(photoUploadRect, p)) return unggahFoto(app), true;
    if (hitsContent(photoRemoveRect, p)) return hapusFoto(app), true;
    if (hitsContent(logoutRect, p)) return true;  // signs out on the release

    // This tab and the permissions tab end with their own return false, so their presses never
    // reach the field tests below.
    if (tab == ProfilTabPassword) {
        if (hitsContent(passwordRects[0], p)) return focusPassword(0), true;
        if (hitsContent(passwordRects[1], p)) return focusPassword(1), true;
        if (hitsContent(passwordSaveRect, p)) return gantiPassword(app), true;
        return false;
    }
    if (tab == ProfilTabPermissions) {
        for (const PermissionRowHit& row : permissionRows) {
            if (hitsContent(row.rect, p)) {
                // Only the editor's copy flips here. Saving is a separate press on
                // permissionSaveRect.
                permissionEditor[row.key] = !permissionEditor[row.key];
                return true;
            }
        }
        if (hitsContent(permissionSaveRect, p)) return simpanHakAkses(app), true;
        return false;
    }
    for (int i = 0; i < kProfilFieldCount; ++i) {
        if (hitsContent(fieldRects[i], p)) return focusField(i), true;
    }
    if (hitsContent(whatsappSaveRect, p)) return simpanWhatsApp(app), true;
    if (hitsContent(feeSaveRect, p)) return simpanOngkir(app), true;
    if (hitsContent(footerPinSaveRect, p)) return simpanStrukPin(app), true;
    if (hitsContent(autoConfirmRect, p)) return setAutoConfirm(app), true;
    if (hitsContent(publicListedRect, p)) return setPublikasi(app), true;
    return false;
}

void ProfilScreen::onMouseUp(App& app, Vec2 p) {
    // The release point is tested again, so sliding off the button before letting go cancels the
    // sign-out.
    if (hitsContent(logoutRect, p)) app.logout();
}

void ProfilScreen::onKeyDown(App& app, int virtualKey, bool ctrl, bool) {
    if (tab == ProfilTabProfile) {
        if (virtualKey == platform::vk::Tab) {
            // The remainder wraps the last field round to field 0.
            focusField((focusIndex + 1) % kProfilFieldCount);
            return;
        }
        field(focusIndex).onKey(virtualKey, ctrl);
    } else if (tab == ProfilTabPassword) {
        if (virtualKey == platform::vk::Tab) {
            focusPassword(passwordFocus == 0 ? 1 : 0);
            return;
        }
        // Return submits from either password field, without moving the focus first.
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
        // The PIN field takes the digits 0 to 9 only; other characters are dropped before they
        // reach the input.
        if (focusIndex == ProfilFieldPin && (c < L'0' || c > L'9')) return;
        target = &field(focusIndex);
    }
    // Codes below 32 are control characters, such as 8 for Backspace or 13 for Return. Those keys
    // are handled in onKeyDown and must not be inserted as text.
    if (!target || c < 32) return;
    target->insertChar(c);
}

// Deltas add up on the target, so several wheel events between two frames all count.
void ProfilScreen::onWheel(App&, float delta) { scrollTarget += delta; }
