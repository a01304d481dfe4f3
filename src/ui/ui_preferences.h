// What the interface kit reads of the user's display choices: the accent row and whether
// money is labelled "IDR" rather than "Rp". The kit owns no settings of its own; the program
// points it at its settings record once (App does, when it is made). Until then, or after
// setUiPreferences(nullptr), the first accent row and "Rp" are used.
#pragma once

class UiPreferences {
public:
    virtual ~UiPreferences() = default;
    // Row of accentThemes(); any value outside 0..4 reads as row 0.
    virtual int accentIndex() const = 0;
    virtual bool currencyIsIdr() const = 0;
};

// Not owned; must outlive its use. Read anew on every call, so a changed choice shows from
// the next frame on.
void setUiPreferences(const UiPreferences* preferences);
const UiPreferences& uiPreferences();
