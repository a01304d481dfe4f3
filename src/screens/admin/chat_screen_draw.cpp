// ChatScreen: drawing (thread list, conversation bubbles, quick replies, message line) and
// pointer, key and wheel input.
#include <algorithm>

#include "app/app.h"
#include "foundation/safe_text.h"
#include "platform/input.h"
#include "screens/admin/chat_screen.h"
#include "ui/widgets.h"
#include "foundation/utf.h"

namespace {

constexpr float kLeftW = 300;
// The 300 wide list plus a gap of 14: the conversation panel starts at x + 314.
constexpr float kRightGap = 314;
constexpr float kRowTop = 46;
// Rows are 58 high, so this pitch leaves 4 between neighbours.
constexpr float kRowPitch = 62;
constexpr float kRowH = 58;
constexpr float kMaxMessageScroll = 800;

} // namespace

float ChatScreen::maxThreadScroll(float panelHeight) const {
    // Rows start 46 below the panel's top; the last one keeps a small margin at the bottom.
    const float content = kRowTop + kRowPitch * static_cast<float>(threads.size()) + 8;
    // Zero while the rows fit. Ten threads need 46 + 620 + 8 = 674, so a panel 600 high scrolls by
    // 74 at most; three threads need 240 and do not scroll there.
    return std::max(0.0f, content - panelHeight);
}

// Besides painting, this records the rectangles that onMouseMove and onMouseDown test, so pointer
// input follows the layout of the last frame drawn.
void ChatScreen::draw(App& app, Renderer& r, float dt) {
    const Rect c = app.contentRect();
    const float x = c.x, y = c.y, w = c.w, h = c.h;
    const float X = x + kRightGap, PW = w - kRightGap;
    // Remembered for takeThreads and onWheel, which limit the scroll between frames. The clamp
    // after it covers a panel that grew or a list that shrank since then.
    lastPanelHeight = h;
    threadScroll = std::clamp(threadScroll, 0.0f, maxThreadScroll(h));

    r.fillRect(c, Palette::background());
    const Rect left(x, y, kLeftW, h), right(X, y, PW, h);
    for (const Rect& p : {left, right}) {
        r.fillRoundRect(p, 12, Palette::panel());
        r.strokeRoundRect(p, 12, white(0.06f), 1);
    }

    // ---- thread list ----
    r.drawText(mode == ChatTvScreen ? L"Percakapan Layar TV" : L"Percakapan Pelanggan", Rect(x + 16, y + 14, 210, 18),
               TextStyle(11.5f, 700), Palette::text());
    refreshRect = Rect(x + 258, y + 10, 30, 26);
    drawRefreshButton(r, refreshRect, refreshAnim, Palette::text());

    threadListRect = Rect(x, y + 42, kLeftW, h - 42);
    r.pushClip(threadListRect);
    if (threadsLoading)
        for (int i = 0; i < 4; ++i)
            drawSkeleton(r, Rect(x + 10, y + 46 + 66.0f * static_cast<float>(i), 280, 56), 10, animClock);
    threadRowRects.clear();
    for (size_t i = 0; i < threads.size(); ++i) {
        const ChatThread& t = threads[i];
        // With a scroll of 74, the third row (i = 2) starts at y + 46 + 124 - 74 = y + 96.
        const float ry = y + kRowTop + kRowPitch * static_cast<float>(i) - threadScroll;
        const Rect row(x + 8, ry, 284, kRowH);
        threadRowRects.push_back(r.hitRect(row));  // only the part the list shows is pressed
        // Rows out of view skip the painting alone. Their rectangle is already stored, which keeps
        // index i in threadRowRects equal to index i in threads for hover and clicks.
        if (row.bottom() < threadListRect.y || row.y > threadListRect.bottom()) continue;
        const bool open = t.id == selectedId;
        if (open) {
            r.fillRoundRect(row, 8, withAlpha(Palette::accent(), 0.16f));
            r.strokeRoundRect(row, 8, withAlpha(Palette::accent(), 0.32f), 1);
        } else if (hoverRow == static_cast<int>(i)) {
            r.fillRoundRect(row, 8, white(0.04f));
        }
        const Rect avatar(x + 18, ry + 16, 26, 26);
        r.fillRoundRect(avatar, 7, white(0.07f));
        r.drawText(t.name.empty() ? L"?" : firstChar(t.name), avatar, TextStyle(11, 700, true), Palette::text());
        // Both come from the service: one line each, as much as the row holds.
        const TextStyle nameStyle(11.5f, open ? 700 : 600), messageStyle(9, 500);
        r.drawText(r.fitText(t.name.empty() ? L"Pelanggan" : safeShownText(t.name), nameStyle, 188),
                   Rect(x + 54, ry + 10, 188, 16), nameStyle, Palette::text());
        r.drawText(r.fitText(safeShownText(t.lastMessage), messageStyle, 224), Rect(x + 54, ry + 28, 224, 14),
                   messageStyle, withAlpha(Palette::textMuted(), 0.9f));
        if (t.unread > 0) {
            const Rect badge(x + 258, ry + 12, 22, 18);
            r.fillRoundRect(badge, 5, Palette::accent());
            r.drawText(std::to_wstring(t.unread), badge, TextStyle(9, 700, true), white(1));
        }
    }
    r.popClip();

    // ---- conversation header ----
    const std::wstring name = openThreadName();
    r.drawText(name.empty() ? L"Pilih percakapan" : name, Rect(X + 18, y + 14, PW - 130, 20), TextStyle(12.5f, 700),
               Palette::text());
    if (selectedId > 0) {
        deleteRect = Rect(X + PW - 102, y + 10, 88, 28);
        const float hv = deleteAnim.hover.value;
        // The opacity adds up: 0.10 at rest, 0.22 under the pointer, and 0.34 when the button is
        // armed as well.
        r.fillRoundRect(deleteRect, 6, withAlpha(Palette::red(), 0.10f + 0.12f * hv + (deleteArmed() ? 0.12f : 0)));
        r.strokeRoundRect(deleteRect, 6, withAlpha(Palette::red(), 0.32f), 1);
        r.drawText(deleteArmed() ? L"Yakin hapus?" : L"Hapus Chat", deleteRect, TextStyle(9.5f, 700, true),
                   withAlpha(Palette::red(), 0.95f));
    } else {
        // The empty rectangle switches the button off for the pointer code, which tests isEmpty
        // before contains.
        deleteRect = Rect();
    }

    // ---- messages ----
    const Rect A(X + 14, y + 46, PW - 28, h - 152);
    r.pushClip(A);
    if (messagesLoading) {
        r.drawText(L"Memuat pesan\u2026", A, TextStyle(10.5f, 400, true), withAlpha(Palette::textMuted(), 0.9f));
    } else if (!messages.empty()) {
        // Bubbles stack from the bottom: the newest ends 8 above the area's edge and earlier ones
        // go upward. messageScroll pushes the whole stack down, which brings older messages into
        // view.
        float B = A.bottom() - 8 + messageScroll;
        const TextStyle body(11, 500, false, false, true);
        // The test comes before the decrement, so the unsigned index runs from size - 1 down to 0
        // and the body is skipped for an empty list.
        for (size_t k = messages.size(); k-- > 0;) {
            const ChatMessage& m = messages[k];
            const Vec2 size = r.measureText(m.text, body, 0.62f * A.w);
            // The extra 20 makes room for padding and the time line. Text 15 high gives the
            // minimum of 38, text 45 high gives 65.
            const float bh = std::max(size.y + 20, 38.0f);
            const float bw = std::min(size.x + 26, 0.66f * A.w);
            const float top = B - bh;
            // top + bh is this bubble's lower edge. Once it lies more than 120 above the area,
            // older bubbles lie higher still, so the loop ends without measuring the rest of the
            // history.
            if (top + bh < A.y - 120) break;
            const float bx = m.own ? A.right() - bw : A.x;
            const Rect bubble(bx, top, bw, bh);
            if (m.own) {
                r.fillRoundRect(bubble, 6, withAlpha(Palette::accent(), 0.26f));
                r.strokeRoundRect(bubble, 6, withAlpha(Palette::accent(), 0.42f), 1);
            } else {
                r.fillRoundRect(bubble, 6, white(0.055f));
                r.strokeRoundRect(bubble, 6, white(0.09f), 1);
            }
            r.drawText(m.text, Rect(bx + 12, top + 2, bw - 24, bh - 16), body, Palette::text());
            r.drawText(m.time, Rect(bx + 6, top + bh - 14, bw - 12, 12), TextStyle(8, 500, false, m.own),
                       withAlpha(Palette::textDim(), 0.95f));
            B = top - 8;
        }
    } else if (mode == ChatTvScreen) {
        drawEmptyState(r, A, IconTv, L"Belum ada pesan", L"Pesan dari scan QR di layar TV akan tampil di sini.");
    } else {
        drawEmptyState(r, A, IconBell, L"Belum ada pesan", L"Pesan dari pelanggan akan muncul di sini.");
    }
    r.popClip();

    // ---- quick replies ----
    const ChatQuickReply* replies = chatQuickReplies(mode);
    float cx = X + 14;
    const TextStyle chipStyle(9, 700, true);
    for (int i = 0; i < 4; ++i) {
        const float cw = r.textWidth(replies[i].label, chipStyle) + 20;
        // A chip that would cross the right margin is left out, and its empty rectangle keeps it
        // from being pressed. cx does not advance, so a later, shorter chip may still take the
        // space.
        if (cx + cw > X + PW - 14) {
            quickReplyRects[i] = Rect();
            continue;
        }
        const Rect chip(cx, y + h - 96, cw, 26);
        quickReplyRects[i] = chip;
        const float hv = quickAnims[i].hover.value;
        r.fillRoundRect(chip, 4, withAlpha(Palette::emerald(), 0.10f + 0.12f * hv));
        r.strokeRoundRect(chip, 4, withAlpha(Palette::emerald(), 0.30f + 0.25f * hv), 1);
        r.drawText(replies[i].label, chip, chipStyle, Palette::emerald());
        cx += cw + 6;
    }

    // ---- message line ----
    drawTextField(r, Rect(X + 14, y + h - 56, PW - 120, 44), input, IconBell,
                  L"Tulis pesan atau klik balasan cepat di atas\u2026", dt);
    sendRect = Rect(X + PW - 96, y + h - 56, 82, 44);
    r.fillRoundRect(sendRect, 6, lerpColor(Palette::accent(), Palette::accentLight(), sendAnim.hover.value));
    r.drawText(L"Kirim", sendRect, TextStyle(11, 700, true), white(1));
}

void ChatScreen::onMouseMove(App&, Vec2 p) {
    pointer = p;
    bool hand = false;
    // Sets the hover target, which update then animates towards, and gathers in hand whether
    // something clickable is under the pointer, so the cursor is set once at the end.
    auto follow = [&](ButtonAnim& a, const Rect& rect, bool active) {
        const bool over = active && !rect.isEmpty() && rect.contains(p);
        a.hover.target = over ? 1.0f : 0.0f;
        hand = hand || over;
    };
    follow(sendAnim, sendRect, true);
    follow(refreshAnim, refreshRect, true);
    follow(deleteAnim, deleteRect, selectedId > 0);
    for (int i = 0; i < 4; ++i) follow(quickAnims[i], quickReplyRects[i], true);
    hoverRow = -1;
    {
        for (size_t i = 0; i < threadRowRects.size(); ++i) {
            if (threadRowRects[i].contains(p)) {
                hoverRow = static_cast<int>(i);
                hand = true;
                break;
            }
        }
    }
    setHandCursor(hand);
}

// The first hit wins, in the order refresh, delete, send, chips, rows. False tells the caller that
// the press landed on none of them.
bool ChatScreen::onMouseDown(App& app, Vec2 p) {
    if (refreshRect.contains(p)) {
        muatPercakapan(app);
        return true;
    }
    if (selectedId > 0 && !deleteRect.isEmpty() && deleteRect.contains(p)) {
        tekanHapus(app);
        return true;
    }
    if (sendRect.contains(p)) {
        kirimPesan(app);
        return true;
    }
    for (int i = 0; i < 4; ++i) {
        if (selectedId <= 0 || quickReplyRects[i].isEmpty() || !quickReplyRects[i].contains(p)) continue;
        // The reply replaces whatever was typed in the message line, so kirimPesan sends it by the
        // same path as typed text.
        input.text = chatQuickReplies(mode)[i].message;
        input.caret = input.text.size();
        // kirimPesan returns nothing, so success is read from the state before and after it: in
        // demo mode one more message, online a request where none was running. If an earlier send
        // is still under way, the text stays in the line and no toast appears.
        const bool wasSending = static_cast<bool>(sendRequest);
        const size_t before = messages.size();
        kirimPesan(app);
        const bool sent = isDemo(app) ? messages.size() > before : (!wasSending && sendRequest);
        if (sent) app.toast(L"Balasan cepat terkirim.", false);
        return true;
    }
    // Rows were recorded with the part the list showed: one scrolled under the title is not
    // clickable there.
    {
        // The rectangles date from the last draw, while threads may have been reloaded since; the
        // second bound keeps i inside the current list.
        for (size_t i = 0; i < threadRowRects.size() && i < threads.size(); ++i) {
            if (threadRowRects[i].contains(p)) {
                muatPesan(app, threads[i].id, true);
                return true;
            }
        }
    }
    return false;
}

void ChatScreen::onKeyDown(App& app, int virtualKey, bool ctrl, bool) {
    if (virtualKey == platform::vk::Return) {
        kirimPesan(app);
        return;
    }
    input.onKey(virtualKey, ctrl);
}

void ChatScreen::onChar(App&, wchar_t c) {
    // Codes below 32 are control characters, such as 13 for Return and 8 for Backspace. Keys like
    // these are handled in onKeyDown and must not end up as text.
    if (c >= 32) input.insertChar(c);
}

void ChatScreen::onWheel(App&, float delta) {
    // Over the thread list the wheel scrolls the threads (toward the user brings later rows
    // up); elsewhere it moves the bubbles.
    if (threadListRect.contains(pointer)) {
        threadScroll = std::clamp(threadScroll + delta, 0.0f, maxThreadScroll(lastPanelHeight));
        return;
    }
    // A delta of 100 moves the bubbles by 60. The range is fixed and does not depend on how long
    // the conversation is.
    messageScroll = std::clamp(messageScroll + 0.6f * delta, 0.0f, kMaxMessageScroll);
}
