/*
 * Lends out the display choices through one borrowed pointer, falling back to a single immutable
 * set of defaults whenever that pointer is null.
 */
#include "ui/ui_preferences.h"

namespace {

class Defaults : public UiPreferences {
public:
    int accentIndex() const override { return 0; }
    bool currencyIsIdr() const override { return false; }
};

const UiPreferences* gPreferences = nullptr;

} // namespace

void setUiPreferences(const UiPreferences* preferences) { gPreferences = preferences; }

const UiPreferences& uiPreferences() {
    static const Defaults defaults;
    return gPreferences ? *gPreferences : defaults;
}
