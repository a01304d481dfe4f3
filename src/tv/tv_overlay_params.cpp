/*
 * Decides by exact action name which TV messages carry the overlay block, and builds that block
 * from the settings record.
 */
#include "tv/tv_overlay_params.h"

#include "foundation/settings.h"
#include "tv/tv_media.h"

bool carriesOverlaySettings(const std::string& action) {
    return action == "TIMER" || action == "RESUME" || action == "SETTINGS" || action == "RESTORE_PAUSED";
}

// Only appends: entries already in `params` stay, and a second call would add the block twice.
void appendOverlaySettings(TvBridgeParams& params, bool unitHidden) {
    // The values come from the settings record, never from the dialog's draft, so
    // saveOverlaySettings stores the layout before it sends SETTINGS.
    Settings::load();
    const TvOverlayLayout& o = Settings::tvOverlay;
    // The show switches travel as "1" or "0", unlike the hide flag, which is spelled "true" or
    // "false".
    const auto flag = [](bool on) { return std::string(on ? "1" : "0"); };
    params.emplace_back("s_expiry_mode", expiryMediaMode());
    params.emplace_back("s_expiry_url", expiryMediaUrl());
    params.emplace_back("s_ov_pos_timer", o.posTimer);
    params.emplace_back("s_ov_pos_tvno", o.posTvNo);
    params.emplace_back("s_ov_pos_customer", o.posCustomer);
    params.emplace_back("s_ov_pos_rental", o.posRental);
    params.emplace_back("i_ov_timer_size", std::to_string(o.timerSize));
    params.emplace_back("i_ov_label_size", std::to_string(o.labelSize));
    params.emplace_back("i_ov_info_size", std::to_string(o.infoSize));
    params.emplace_back("i_ov_rental_size", std::to_string(o.rentalSize));
    params.emplace_back("i_ov_margin", std::to_string(o.margin));
    params.emplace_back("s_ov_color_normal", o.colorNormal);
    params.emplace_back("s_ov_color_warning", o.colorWarning);
    params.emplace_back("s_ov_color_danger", o.colorDanger);
    params.emplace_back("s_ov_color_openbill", o.colorOpenBill);
    params.emplace_back("s_ov_color_info", o.colorInfo);
    params.emplace_back("s_ov_color_label", o.colorLabel);
    params.emplace_back("i_ov_show_tvno", flag(o.showTvNo));
    params.emplace_back("i_ov_show_customer", flag(o.showCustomer));
    params.emplace_back("i_ov_show_rental", flag(o.showRental));
    params.emplace_back("i_ov_show_label", flag(o.showLabel));
    // Either side is enough: while the shop hides all overlays, a unit with `unitHidden` false
    // still gets "true".
    params.emplace_back("b_ov_hidden", o.hidden || unitHidden ? "true" : "false");
}
