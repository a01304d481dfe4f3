/*
 * Escapes the text so that an & or # in it cannot end the query value.
 */
#include "foundation/share_link.h"

#include "foundation/api_client.h"
#include "foundation/utf.h"

std::string whatsAppShareUrl(const std::wstring& text) { return "https://wa.me/?text=" + urlEncode(toUtf8(text)); }
