// JsonValue: the program's one JSON representation, with a tolerant parser and a compact
// writer. The text conversions it uses (and its users with it) are in foundation/utf.h.
//
// Index
//   JsonText ..... a string field of 8 bytes (short texts inline, longer ones on the heap)
//   JsonKey ...... the read-only key of an object member
//   JsonItems .... the elements of an array (vector-like)
//   JsonMembers .. the members of an object in insertion order, with a hashed key index
//   JsonValue .... the value record itself
//
// Why the fields are not std::string and std::vector: a reply of many small values is held
// whole in memory, so every byte of a value counts. A value is 40 bytes; each container is
// one exactly-sized heap block; a text of up to six bytes needs no heap block at all. The
// field types keep the familiar string and vector operations, so readers still walk
// `items` and `members` and compare `text` directly.
#pragma once
#include <bit>
#include <compare>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <iosfwd>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>

#include "foundation/utf.h"

static_assert(std::endian::native == std::endian::little, "JsonText keeps its tag in the pointer's low byte");

struct JsonValue;
class JsonMembers;

//-----------------------------------------------------------------------------
// JsonText
//-----------------------------------------------------------------------------

class JsonText {
public:
    static constexpr size_t npos = std::string_view::npos;

    JsonText() noexcept { setEmpty(); }
    JsonText(const char* s) { assign(s ? std::string_view(s) : std::string_view()); }
    // Explicit, so `flag ? value.text : std::string()` has one meaning (a std::string).
    explicit JsonText(std::string_view s) { assign(s); }
    explicit JsonText(const std::string& s) { assign(std::string_view(s)); }
    JsonText(const char* s, size_t n) { assign(std::string_view(s, n)); }
    JsonText(const JsonText& o) { assign(o.view()); }
    JsonText(JsonText&& o) noexcept {
        std::memcpy(raw_, o.raw_, sizeof raw_);
        o.setEmpty();
    }
    ~JsonText() { release(); }

    JsonText& operator=(const JsonText& o) {
        if (this != &o) replace(o.view());
        return *this;
    }
    JsonText& operator=(JsonText&& o) noexcept {
        if (this != &o) {
            release();
            std::memcpy(raw_, o.raw_, sizeof raw_);
            o.setEmpty();
        }
        return *this;
    }
    JsonText& operator=(std::string_view s) { return replace(s); }
    JsonText& operator=(const std::string& s) { return replace(std::string_view(s)); }
    JsonText& operator=(const char* s) { return replace(s ? std::string_view(s) : std::string_view()); }

    std::string_view view() const noexcept {
        if (isInline()) return std::string_view(reinterpret_cast<const char*>(raw_) + 1, raw_[0] >> 1);
        const char* block = heap();
        uint32_t n;
        std::memcpy(&n, block, sizeof n);
        return std::string_view(block + sizeof n, n);
    }
    std::string str() const { return std::string(view()); }
    operator std::string_view() const noexcept { return view(); }
    operator std::string() const { return str(); }

    const char* data() const noexcept { return view().data(); }
    // Always terminated, like std::string.
    const char* c_str() const noexcept { return data(); }
    size_t size() const noexcept { return view().size(); }
    size_t length() const noexcept { return size(); }
    bool empty() const noexcept { return size() == 0; }
    const char* begin() const noexcept { return data(); }
    const char* end() const noexcept { return data() + size(); }
    char operator[](size_t i) const noexcept { return data()[i]; }
    char front() const noexcept { return data()[0]; }
    char back() const noexcept { return data()[size() - 1]; }
    std::string substr(size_t pos = 0, size_t n = npos) const { return std::string(view().substr(pos, n)); }
    size_t find(std::string_view s, size_t pos = 0) const noexcept { return view().find(s, pos); }
    size_t find(char c, size_t pos = 0) const noexcept { return view().find(c, pos); }
    size_t rfind(std::string_view s, size_t pos = npos) const noexcept { return view().rfind(s, pos); }
    size_t rfind(char c, size_t pos = npos) const noexcept { return view().rfind(c, pos); }
    int compare(std::string_view s) const noexcept { return view().compare(s); }
    bool starts_with(std::string_view s) const noexcept { return view().starts_with(s); }
    bool ends_with(std::string_view s) const noexcept { return view().ends_with(s); }
    void clear() noexcept {
        release();
        setEmpty();
    }

private:
    friend class JsonKey;
    static constexpr size_t kInlineMax = sizeof(void*) - 2;  // tag byte + terminator

    bool isInline() const noexcept { return (raw_[0] & 1u) != 0; }
    const char* heap() const noexcept {
        const char* p;
        std::memcpy(&p, raw_, sizeof p);
        return p;
    }
    void setEmpty() noexcept {
        raw_[0] = 1;
        raw_[1] = 0;
    }
    void release() noexcept;
    void assign(std::string_view s);
    JsonText& replace(std::string_view s);

    alignas(void*) unsigned char raw_[sizeof(void*)];
};

//-----------------------------------------------------------------------------
// JsonKey
//-----------------------------------------------------------------------------

// Read-only once its member exists: the object's index is built from the keys, so a key
// changed in place would make its member unfindable. Change an object through
// JsonValue::set.
class JsonKey {
public:
    JsonKey(const JsonKey&) = default;
    JsonKey& operator=(const JsonKey&) = delete;

    std::string_view view() const noexcept { return text_.view(); }
    std::string str() const { return text_.str(); }
    operator std::string_view() const noexcept { return view(); }
    operator std::string() const { return str(); }
    const char* data() const noexcept { return text_.data(); }
    const char* c_str() const noexcept { return text_.c_str(); }
    size_t size() const noexcept { return text_.size(); }
    size_t length() const noexcept { return size(); }
    bool empty() const noexcept { return text_.empty(); }
    const char* begin() const noexcept { return text_.begin(); }
    const char* end() const noexcept { return text_.end(); }
    char operator[](size_t i) const noexcept { return text_[i]; }
    std::string substr(size_t pos = 0, size_t n = JsonText::npos) const { return text_.substr(pos, n); }
    size_t find(std::string_view s, size_t pos = 0) const noexcept { return text_.find(s, pos); }
    size_t find(char c, size_t pos = 0) const noexcept { return text_.find(c, pos); }
    int compare(std::string_view s) const noexcept { return text_.compare(s); }
    bool starts_with(std::string_view s) const noexcept { return text_.starts_with(s); }
    bool ends_with(std::string_view s) const noexcept { return text_.ends_with(s); }

private:
    friend class JsonMembers;
    explicit JsonKey(JsonText&& t) noexcept : text_(std::move(t)) {}
    JsonText text_;
};

// Comparisons and concatenation shared by the two text types.
template <typename T>
concept JsonTextLike = std::is_same_v<T, JsonText> || std::is_same_v<T, JsonKey>;

template <JsonTextLike A, JsonTextLike B>
bool operator==(const A& a, const B& b) noexcept { return a.view() == b.view(); }
template <JsonTextLike A>
bool operator==(const A& a, std::string_view b) noexcept { return a.view() == b; }
template <JsonTextLike A>
bool operator==(const A& a, const std::string& b) noexcept { return a.view() == std::string_view(b); }
template <JsonTextLike A>
bool operator==(const A& a, const char* b) noexcept { return b && a.view() == std::string_view(b); }
template <JsonTextLike A, JsonTextLike B>
std::strong_ordering operator<=>(const A& a, const B& b) noexcept { return a.view() <=> b.view(); }
template <JsonTextLike A>
std::strong_ordering operator<=>(const A& a, std::string_view b) noexcept { return a.view() <=> b; }
template <JsonTextLike A>
std::strong_ordering operator<=>(const A& a, const std::string& b) noexcept { return a.view() <=> std::string_view(b); }
template <JsonTextLike A>
std::strong_ordering operator<=>(const A& a, const char* b) noexcept { return a.view() <=> std::string_view(b ? b : ""); }
template <JsonTextLike A>
std::string operator+(const A& a, std::string_view b) { return std::string(a.view()).append(b); }
template <JsonTextLike A>
std::string operator+(const A& a, const std::string& b) { return std::string(a.view()).append(b); }
template <JsonTextLike A>
std::string operator+(const A& a, const char* b) { return std::string(a.view()).append(b); }
template <JsonTextLike A>
std::string operator+(std::string_view a, const A& b) { return std::string(a).append(b.view()); }
template <JsonTextLike A>
std::string operator+(const std::string& a, const A& b) { return std::string(a).append(b.view()); }
template <JsonTextLike A>
std::string operator+(const char* a, const A& b) { return std::string(a).append(b.view()); }

std::ostream& operator<<(std::ostream& os, const JsonText& t);
std::ostream& operator<<(std::ostream& os, const JsonKey& k);

template <>
struct std::hash<JsonText> {
    size_t operator()(const JsonText& t) const noexcept { return std::hash<std::string_view>()(t.view()); }
};

//-----------------------------------------------------------------------------
// JsonItems
//-----------------------------------------------------------------------------

class JsonItems {
public:
    using value_type = JsonValue;
    using size_type = size_t;
    using difference_type = std::ptrdiff_t;
    using reference = JsonValue&;
    using const_reference = const JsonValue&;
    using iterator = JsonValue*;
    using const_iterator = const JsonValue*;

    JsonItems() noexcept = default;
    JsonItems(const JsonItems& o);
    JsonItems(JsonItems&& o) noexcept : block_(o.block_) { o.block_ = nullptr; }
    JsonItems& operator=(const JsonItems& o);
    JsonItems& operator=(JsonItems&& o) noexcept;
    ~JsonItems();

    size_t size() const noexcept { return block_ ? header()->size : 0; }
    size_t capacity() const noexcept { return block_ ? header()->cap : 0; }
    bool empty() const noexcept { return size() == 0; }
    JsonValue* data() noexcept;
    const JsonValue* data() const noexcept;
    iterator begin() noexcept { return data(); }
    iterator end() noexcept;
    const_iterator begin() const noexcept { return data(); }
    const_iterator end() const noexcept;
    const_iterator cbegin() const noexcept { return begin(); }
    const_iterator cend() const noexcept { return end(); }
    JsonValue& operator[](size_t i) noexcept;
    const JsonValue& operator[](size_t i) const noexcept;
    JsonValue& front() noexcept { return (*this)[0]; }
    const JsonValue& front() const noexcept { return (*this)[0]; }
    JsonValue& back() noexcept { return (*this)[size() - 1]; }
    const JsonValue& back() const noexcept { return (*this)[size() - 1]; }

    void reserve(size_t n);
    void push_back(const JsonValue& v);
    void push_back(JsonValue&& v);
    template <typename... Args>
    JsonValue& emplace_back(Args&&... args);
    void pop_back() noexcept;
    void clear() noexcept;
    void resize(size_t n);
    iterator insert(const_iterator pos, JsonValue v);
    iterator erase(const_iterator pos);
    iterator erase(const_iterator first, const_iterator last);

private:
    friend struct JsonParser;
    struct Header {
        uint32_t size;
        uint32_t cap;
    };
    Header* header() const noexcept { return static_cast<Header*>(block_); }
    void growFor(size_t extra);
    void reallocate(size_t cap);

    void* block_ = nullptr;
};

//-----------------------------------------------------------------------------
// JsonMembers
//-----------------------------------------------------------------------------

struct JsonMember;

// Members in insertion order. Up to eight members are found by a scan; a larger object also
// keeps an open-addressing index of its keys under a keyed hash, so finding a key costs the
// same in an object of ten members as in one of a million, and a hostile reply cannot choose
// keys that pile up in one slot.
class JsonMembers {
public:
    using value_type = JsonMember;
    using size_type = size_t;
    using difference_type = std::ptrdiff_t;
    using reference = JsonMember&;
    using const_reference = const JsonMember&;
    using iterator = JsonMember*;
    using const_iterator = const JsonMember*;
    static constexpr size_t npos = static_cast<size_t>(-1);

    JsonMembers() noexcept = default;
    JsonMembers(const JsonMembers& o);
    JsonMembers(JsonMembers&& o) noexcept : block_(o.block_) { o.block_ = nullptr; }
    JsonMembers& operator=(const JsonMembers& o);
    JsonMembers& operator=(JsonMembers&& o) noexcept;
    ~JsonMembers();

    size_t size() const noexcept { return block_ ? header()->size : 0; }
    size_t capacity() const noexcept { return block_ ? header()->cap : 0; }
    bool empty() const noexcept { return size() == 0; }
    JsonMember* data() noexcept;
    const JsonMember* data() const noexcept;
    iterator begin() noexcept { return data(); }
    iterator end() noexcept;
    const_iterator begin() const noexcept { return data(); }
    const_iterator end() const noexcept;
    const_iterator cbegin() const noexcept { return begin(); }
    const_iterator cend() const noexcept { return end(); }
    JsonMember& operator[](size_t i) noexcept;
    const JsonMember& operator[](size_t i) const noexcept;
    JsonMember& front() noexcept { return (*this)[0]; }
    const JsonMember& front() const noexcept { return (*this)[0]; }
    JsonMember& back() noexcept { return (*this)[size() - 1]; }
    const JsonMember& back() const noexcept { return (*this)[size() - 1]; }

    // Position of the first member with this key, or npos.
    size_t indexOf(std::string_view key) const noexcept;
    // Appends a member as it is given, even under a key already present (lookups then keep
    // finding the first); JsonValue::set is the way to keep keys unique.
    JsonMember& emplace_back(std::string_view key, JsonValue value);
    void push_back(std::pair<std::string, JsonValue> member);
    void reserve(size_t n);
    void clear() noexcept;

private:
    friend struct JsonParser;
    struct Header {
        uint32_t size;
        uint32_t cap;
        uint32_t indexCap;  // 0: no index, found by a scan
        uint32_t unused;
    };
    Header* header() const noexcept { return static_cast<Header*>(block_); }
    uint64_t* index() const noexcept;
    bool hasIndex() const noexcept { return block_ && header()->indexCap != 0; }
    size_t find(std::string_view key, uint64_t hash) const noexcept;
    JsonMember& appendKey(JsonText&& key, const uint64_t* knownHash);
    // The parser's way for a wide object: members appended as they come, then the repeated
    // keys settled and the index built in one pass over the finished object.
    JsonMember& appendUnindexed(JsonText&& key);
    void finishUnindexed();
    void reallocate(size_t cap, bool index = true);
    void indexAdd(uint32_t pos, uint64_t hash) noexcept;
    void rebuildIndex() noexcept;

    void* block_ = nullptr;
};

//-----------------------------------------------------------------------------
// JsonValue
//-----------------------------------------------------------------------------

enum JsonKind : int32_t {
    JsonNull = 0,
    JsonBool = 1,
    JsonNumber = 2,
    JsonString = 3,
    JsonArray = 4,
    JsonObject = 5,
};

struct JsonValue {
    JsonKind kind = JsonNull;
    bool boolean = false;
    double number = 0.0;
    JsonText text;
    JsonItems items;
    JsonMembers members;

    JsonValue() = default;
    JsonValue(bool b);
    JsonValue(double d);
    JsonValue(int i);
    // Money, ids and sizes are 64-bit or unsigned; without these such a call is ambiguous.
    JsonValue(long i);
    JsonValue(long long i);
    JsonValue(unsigned i);
    JsonValue(unsigned long i);
    JsonValue(unsigned long long i);
    JsonValue(const char* s);
    JsonValue(const std::string& s);
    JsonValue(std::string_view s);
    JsonValue(const JsonText& s);
    JsonValue(const JsonKey& s);
    JsonValue(const std::wstring& s);
    // Without this a wide literal would silently pick the bool constructor.
    JsonValue(const wchar_t* s);
    JsonValue(const JsonValue&) = default;
    JsonValue(JsonValue&&) noexcept = default;
    JsonValue& operator=(const JsonValue&) = default;
    JsonValue& operator=(JsonValue&&) noexcept = default;

    static JsonValue makeObject();
    static JsonValue makeArray();

    // Lenient readers; none fails.
    bool asBool(bool def = false) const;
    int64_t asInt64(int64_t def = 0) const;
    std::wstring asWString() const;
    // Member of an object, else a shared null value that lives for the whole run.
    const JsonValue& get(std::string_view key) const;
    bool contains(std::string_view key) const;

    bool isNull() const { return kind == JsonNull; }
    bool isObject() const { return kind == JsonObject; }
    bool isArray() const { return kind == JsonArray; }
    bool isString() const { return kind == JsonString; }
    bool isNumber() const { return kind == JsonNumber; }
    bool isBool() const { return kind == JsonBool; }

    void set(std::string_view key, JsonValue value);
    void push(JsonValue value);

    // Whole text must be one value (white space around it allowed); on failure *ok = false
    // and the result is null.
    static JsonValue parse(std::string_view text, bool* ok = nullptr);
    static JsonValue parse(const std::string& text, bool* ok = nullptr) { return parse(std::string_view(text), ok); }
    static JsonValue parse(const char* text, bool* ok = nullptr) {
        return parse(text ? std::string_view(text) : std::string_view(), ok);
    }
    std::string dump() const;
    void writeTo(std::string& out) const;
};

static_assert(sizeof(JsonValue) <= 40, "a parsed reply holds millions of these");

struct JsonMember {
    JsonKey first;
    JsonValue second;
};

//-----------------------------------------------------------------------------
// Inline parts that need the complete JsonValue
//-----------------------------------------------------------------------------

inline JsonValue* JsonItems::data() noexcept {
    return block_ ? reinterpret_cast<JsonValue*>(static_cast<char*>(block_) + sizeof(Header)) : nullptr;
}
inline const JsonValue* JsonItems::data() const noexcept {
    return block_ ? reinterpret_cast<const JsonValue*>(static_cast<const char*>(block_) + sizeof(Header)) : nullptr;
}
inline JsonItems::iterator JsonItems::end() noexcept { return data() + size(); }
inline JsonItems::const_iterator JsonItems::end() const noexcept { return data() + size(); }
inline JsonValue& JsonItems::operator[](size_t i) noexcept { return data()[i]; }
inline JsonItems::iterator JsonItems::erase(const_iterator pos) { return erase(pos, pos + 1); }
inline const JsonValue& JsonItems::operator[](size_t i) const noexcept { return data()[i]; }
template <typename... Args>
JsonValue& JsonItems::emplace_back(Args&&... args) {
    // Built first, so an argument that refers into this array survives a reallocation.
    JsonValue v(std::forward<Args>(args)...);
    growFor(1);
    JsonValue* slot = data() + size();
    ::new (static_cast<void*>(slot)) JsonValue(std::move(v));
    ++header()->size;
    return *slot;
}

inline JsonMember* JsonMembers::data() noexcept {
    return block_ ? reinterpret_cast<JsonMember*>(static_cast<char*>(block_) + sizeof(Header)) : nullptr;
}
inline const JsonMember* JsonMembers::data() const noexcept {
    return block_ ? reinterpret_cast<const JsonMember*>(static_cast<const char*>(block_) + sizeof(Header)) : nullptr;
}
inline JsonMembers::iterator JsonMembers::end() noexcept { return data() + size(); }
inline JsonMembers::const_iterator JsonMembers::end() const noexcept { return data() + size(); }
inline JsonMember& JsonMembers::operator[](size_t i) noexcept { return data()[i]; }
inline const JsonMember& JsonMembers::operator[](size_t i) const noexcept { return data()[i]; }

void writeJsonString(std::string_view s, std::string& out);

// The conversions of foundation/utf.h for the JSON field types.
inline std::wstring toWide(const JsonText& s) { return toWide(s.view()); }
inline std::wstring toWide(const JsonKey& s) { return toWide(s.view()); }
