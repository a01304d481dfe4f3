// The rule every system's opener applies to a web address before handing it on.
#include "platform/open_url.h"

namespace platform {

bool isOpenableWebUrl(const std::string& url) {
    size_t schemeLength = 0;
    for (const char* scheme : {"https://", "http://"}) {
        size_t i = 0;
        while (scheme[i] != '\0' && i < url.size()) {
            char c = url[i];
            if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
            if (c != scheme[i]) break;
            ++i;
        }
        if (scheme[i] == '\0') {
            schemeLength = i;
            break;
        }
    }
    if (schemeLength == 0 || url.size() == schemeLength) return false;
    for (unsigned char c : url)
        if (c <= 0x20 || c == 0x7F) return false;
    return true;
}

} // namespace platform
