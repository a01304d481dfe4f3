// TextEngine on DirectWrite: the shared factory, the system font collection, formats and
// layouts. A layout is made with its box at the origin (no box at all for text that does
// not wrap), so the metrics and the ink box come out relative to its top-left corner.
#include "platform/win32/dwrite_text_engine.h"

#include <dwrite_2.h>

#include <algorithm>
#include <string>

#include "platform/win32/wide_path.h"

using Microsoft::WRL::ComPtr;

namespace platform {
namespace win32 {
namespace {

// UTF-8 to UTF-16 for text: an invalid sequence becomes U+FFFD, nothing is dropped.
std::wstring wideText(const std::string& utf8) {
    if (utf8.empty() || utf8.size() > 0x7FFFFFFF) return {};
    const int n = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), int(utf8.size()), nullptr, 0);
    if (n <= 0) return {};
    std::wstring out(size_t(n), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, utf8.data(), int(utf8.size()), out.data(), n);
    return out;
}

class DWriteTextFormat : public TextFormat {
public:
    DWriteTextFormat(ComPtr<IDWriteTextFormat> format, TextAlign align, bool wrap)
        : format_(std::move(format)), align_(align), wrap_(wrap) {}
    TextAlign align() const override { return align_; }
    bool wrap() const override { return wrap_; }
    IDWriteTextFormat* format() const { return format_.Get(); }

private:
    ComPtr<IDWriteTextFormat> format_;
    TextAlign align_;
    bool wrap_;
};

// The characters the program's fonts lack (emoji, symbols such as the chat chips' lightning)
// come from Segoe UI Emoji, then Segoe UI Symbol, then whatever the system's own fallback
// picks. Without it some systems (Wine among them) draw them as empty boxes. Null where the
// factory is older than DirectWrite 2 (formats keep the system's default then).
ComPtr<IDWriteFontFallback> makeFontFallback(IDWriteFactory* factory) {
    ComPtr<IDWriteFactory2> f2;
    if (!factory || FAILED(factory->QueryInterface(__uuidof(IDWriteFactory2), reinterpret_cast<void**>(f2.GetAddressOf()))))
        return nullptr;
    ComPtr<IDWriteFontFallbackBuilder> builder;
    if (FAILED(f2->CreateFontFallbackBuilder(&builder)) || !builder) return nullptr;
    const DWRITE_UNICODE_RANGE everything{0x0, 0x10FFFF};
    const WCHAR* emoji[] = {L"Segoe UI Emoji"};
    const WCHAR* symbol[] = {L"Segoe UI Symbol"};
    builder->AddMapping(&everything, 1, emoji, 1, nullptr, nullptr, nullptr, 1.0f);
    builder->AddMapping(&everything, 1, symbol, 1, nullptr, nullptr, nullptr, 1.0f);
    ComPtr<IDWriteFontFallback> system;
    if (SUCCEEDED(f2->GetSystemFontFallback(&system)) && system) builder->AddMappings(system.Get());
    ComPtr<IDWriteFontFallback> fallback;
    if (FAILED(builder->CreateFontFallback(&fallback))) return nullptr;
    return fallback;
}

class DWriteTextEngine : public TextEngine {
public:
    explicit DWriteTextEngine(ComPtr<IDWriteFactory> factory)
        : factory_(std::move(factory)), fallback_(makeFontFallback(factory_.Get())) {}

    bool hasFamily(const std::string& family) override {
        const std::wstring name = widePath(family);
        if (name.empty() || !factory_) return false;
        ComPtr<IDWriteFontCollection> fonts;
        if (FAILED(factory_->GetSystemFontCollection(&fonts, FALSE)) || !fonts) return false;
        UINT32 index = 0;
        BOOL exists = FALSE;
        return SUCCEEDED(fonts->FindFamilyName(name.c_str(), &index, &exists)) && exists;
    }

    std::unique_ptr<TextFormat> createFormat(const std::string& family, float size, int weight, TextAlign align,
                                             bool wrap, const std::string& locale) override {
        const std::wstring name = widePath(family);
        if (name.empty() || !(size > 0) || size > 100000 || !factory_) return nullptr;
        const std::wstring localeName = widePath(locale);
        // Up to the heaviest named weight: some DirectWrite versions refuse anything above.
        const auto w = DWRITE_FONT_WEIGHT(std::clamp(weight, 1, int(DWRITE_FONT_WEIGHT_ULTRA_BLACK)));
        ComPtr<IDWriteTextFormat> format;
        if (FAILED(factory_->CreateTextFormat(name.c_str(), nullptr, w, DWRITE_FONT_STYLE_NORMAL,
                                              DWRITE_FONT_STRETCH_NORMAL, size, localeName.c_str(), &format)) ||
            !format)
            return nullptr;
        // Text without wrapping is left aligned at the layout's origin: the caller places it.
        DWRITE_TEXT_ALIGNMENT a = DWRITE_TEXT_ALIGNMENT_LEADING;
        if (wrap && align == TextAlign::Center) a = DWRITE_TEXT_ALIGNMENT_CENTER;
        if (wrap && align == TextAlign::Trailing) a = DWRITE_TEXT_ALIGNMENT_TRAILING;
        if (FAILED(format->SetTextAlignment(a)) ||
            FAILED(format->SetParagraphAlignment(DWRITE_PARAGRAPH_ALIGNMENT_NEAR)) ||
            FAILED(format->SetWordWrapping(wrap ? DWRITE_WORD_WRAPPING_WRAP : DWRITE_WORD_WRAPPING_NO_WRAP)))
            return nullptr;
        if (fallback_) {
            ComPtr<IDWriteTextFormat1> format1;
            if (SUCCEEDED(format->QueryInterface(__uuidof(IDWriteTextFormat1),
                                                 reinterpret_cast<void**>(format1.GetAddressOf()))))
                format1->SetFontFallback(fallback_.Get());
        }
        return std::make_unique<DWriteTextFormat>(std::move(format), align, wrap);
    }

    std::unique_ptr<TextLayout> createLayout(const std::string& utf8, const TextFormat& format,
                                             float maxWidth) override {
        const auto& f = static_cast<const DWriteTextFormat&>(format);
        if (!factory_) return nullptr;
        const std::wstring text = wideText(utf8);
        if (!utf8.empty() && text.empty()) return nullptr;
        const float width = f.wrap() && maxWidth > 0 ? maxWidth : 0.0f;
        ComPtr<IDWriteTextLayout> layout;
        if (FAILED(factory_->CreateTextLayout(text.c_str(), UINT32(text.size()), f.format(), width, 0.0f, &layout)) ||
            !layout)
            return nullptr;
        auto result = std::make_unique<DWriteTextLayout>(std::move(layout));
        if (!result->valid()) return nullptr;
        return result;
    }

private:
    ComPtr<IDWriteFactory> factory_;
    ComPtr<IDWriteFontFallback> fallback_;
};

} // namespace

DWriteTextLayout::DWriteTextLayout(ComPtr<IDWriteTextLayout> layout) : layout_(std::move(layout)) {
    DWRITE_TEXT_METRICS m{};
    DWRITE_OVERHANG_METRICS o{};
    if (FAILED(layout_->GetMetrics(&m)) || FAILED(layout_->GetOverhangMetrics(&o))) return;
    // The metrics' width already leaves each line's trailing white space out.
    width_ = m.width;
    height_ = m.height;
    // Overhangs are measured outward from the layout box (origin, maximum width and
    // height); the ink box is that box grown by them.
    const float boxW = layout_->GetMaxWidth(), boxH = layout_->GetMaxHeight();
    inkLeft_ = -o.left;
    inkTop_ = -o.top;
    inkRight_ = boxW + o.right;
    inkBottom_ = boxH + o.bottom;
    valid_ = true;
}

} // namespace win32

std::shared_ptr<TextEngine> createTextEngine() {
    ComPtr<IDWriteFactory> factory;
    if (FAILED(DWriteCreateFactory(DWRITE_FACTORY_TYPE_SHARED, __uuidof(IDWriteFactory),
                                   reinterpret_cast<IUnknown**>(factory.GetAddressOf()))))
        factory.Reset();
    // Without a factory every request fails, and the callers fall back to their defaults.
    return std::make_shared<win32::DWriteTextEngine>(std::move(factory));
}

} // namespace platform
