// The WhatsApp click-to-chat share link: the operator picks the chat in WhatsApp, so the
// link carries no phone number, only the text.
#pragma once
#include <string>

// "https://wa.me/?text=" and the text as UTF-8, percent-encoded (line breaks included).
std::string whatsAppShareUrl(const std::wstring& text);
