// Display choices a test sets directly, installed for one scope.
#pragma once
#include "ui/ui_preferences.h"

class FixedPreferences : public UiPreferences {
public:
    FixedPreferences() { setUiPreferences(this); }
    ~FixedPreferences() override { setUiPreferences(nullptr); }
    FixedPreferences(const FixedPreferences&) = delete;
    FixedPreferences& operator=(const FixedPreferences&) = delete;

    int accentIndex() const override { return accent; }
    bool currencyIsIdr() const override { return idr; }

    int accent = 0;
    bool idr = false;
};
