// The self-update dialog in the application's frame. The Updater (updater.h) holds its
// states and texts and update_dialog.cpp draws it; the application keeps the three button
// rectangles it records, which the input routing hands to the Updater as presses.
#include "app/app.h"
#include "app/update_dialog.h"

void App::drawUpdateDialog(Renderer& r) {
    ::drawUpdateDialog(r, updater,
                       UpdateDialogButtons{updatePrimaryButton, updateLaterButton, updateCloseButton, updatePrimaryAnim,
                                           updateLaterAnim, updateCloseAnim},
                       dt);
}
