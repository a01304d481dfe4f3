/*
 * Builds the receipt text of a paid stop from the service's reply and the posted body, and turns
 * typed cash text into a whole amount. The two functions are independent and keep no state.
 */
#include "tv/rental_receipt.h"

#include <cwctype>
#include <limits>

#include "foundation/format.h"
#include "foundation/json_value.h"
#include "foundation/utf.h"

std::wstring rentalReceiptText(const JsonValue& replyData, const JsonValue& body, const std::wstring& footer) {
    const int64_t total = replyData.get("total_bayar").asInt64(0);
    // A prepaid figure in the reply wins even when it is 0; the body's copy counts only when the
    // reply lacks the key.
    const int64_t prepaid = replyData.isObject() && replyData.contains("dibayar_depan")
                                ? replyData.get("dibayar_depan").asInt64(0)
                                : body.get("receipt_dibayar_depan").asInt64(0);
    const int64_t rest = total - prepaid > 0 ? total - prepaid : 0;

    std::wstring text = L"RILO BILLING";
    text += L"\r\nTransaksi #" + toWide(std::to_string(replyData.get("trx_id").asInt64(0)));
    text += L"\r\nUnit: " + body.get("receipt_unit").asWString();
    text += L"\r\nTOTAL: " + formatRupiah(total);
    if (prepaid > 0) {
        text += L"\r\nDIBAYAR DI DEPAN: " + formatRupiah(prepaid);
        text += L"\r\nSISA TAGIHAN: " + formatRupiah(rest);
    }
    if (body.contains("cash_received")) {
        const int64_t cash = body.get("cash_received").asInt64(0);
        text += L"\r\nTUNAI: " + formatRupiah(cash);
        // Change is counted against what was still owed, not the total: total 50000, prepaid 20000
        // and cash 50000 give a rest of 30000 and KEMBALI 20000. Too little cash shows 0.
        text += L"\r\nKEMBALI: " + formatRupiah(cash - rest > 0 ? cash - rest : 0);
    }
    text += L"\r\n" + footer;
    return text;
}

int64_t readCashAmount(const std::wstring& text) {
    size_t i = 0;
    const size_t n = text.size();
    const auto skipBlanks = [&] {
        while (i < n && (text[i] == L' ' || text[i] == L'\t')) ++i;
    };
    // Moves `i` only after a whole match, so a failed "rp" leaves "idr" to be tried from the same
    // place. `word` must be lower case, as only the typed text is folded.
    const auto label = [&](const wchar_t* word) {
        size_t k = 0;
        while (word[k] && i + k < n && static_cast<wchar_t>(towlower(static_cast<wint_t>(text[i + k]))) == word[k]) ++k;
        if (word[k]) return false;
        i += k;
        return true;
    };
    skipBlanks();
    if (label(L"rp") || label(L"idr")) {
        if (i < n && text[i] == L'.') ++i;  // "Rp." as some receipts write it
        skipBlanks();
    }
    size_t end = n;
    while (end > i && (text[end - 1] == L' ' || text[end - 1] == L'\t')) --end;
    // Empty text, blanks alone and a bare "Rp" end here.
    if (i >= end) return -1;

    int64_t value = 0;
    int group = 0;         // digits since the start or the last "."
    bool grouped = false;  // a "." was seen
    for (size_t k = i; k < end; ++k) {
        const wchar_t c = text[k];
        if (c == L'.') {
            // "1.500.000": the first group 1-3 digits, every later one exactly 3.
            if (group == 0 || (grouped ? group != 3 : group > 3)) return -1;
            grouped = true;
            group = 0;
            continue;
        }
        if (c < L'0' || c > L'9') return -1;
        const int d = c - L'0';
        // Tested before the multiplication, so the value cannot overflow.
        if (value > (std::numeric_limits<int64_t>::max() - d) / 10) return -1;
        value = value * 10 + d;
        ++group;
    }
    // The last group has no "." after it to trigger the check in the loop: "12.5" ends with a
    // group of 1 and is refused here.
    if (grouped && group != 3) return -1;
    return value;
}
