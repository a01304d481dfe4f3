// The one road to the shop's cloud service: endpoint URLs, headers with the bearer token,
// JSON bodies with an idempotency key, and the decoding of the reply envelope
// {success, message, code, data} into a message fit for a toast.
#pragma once
#include <cstdint>
#include <memory>
#include <string>

#include "foundation/http_client.h"
#include "foundation/json_value.h"

struct ApiResponse {
    bool ok = false;            // 2xx with an envelope whose `success` reads true
    std::wstring message;       // the server's, or our own text when it gave none
    std::wstring code;          // the server's `code`, or "GATEWAY_TIMEOUT"
    JsonValue data;             // the envelope's `data`; null otherwise
    int32_t httpStatus = 0;     // 0 when the transfer failed
    bool networkError = false;  // the transfer itself failed
};

// The API root: RILO_API_BASE when set, else the built-in address; trailing "/" removed.
// Fixed on first use for the rest of the run.
std::string apiBaseUrl();
// False while the base address is still the built-in one under the reserved .invalid
// domain: no cloud service is configured, so nothing is worth sending.
bool apiServiceConfigured();
// What sign-in and registration say at once in that case.
inline constexpr const wchar_t* kNoCloudServiceText =
    L"Layanan cloud belum diatur di program ini (RILO_API_BASE kosong). Hubungi admin toko, "
    L"atau pakai mode demo.";
// In-process tests point the client at their loopback service with this; it replaces the
// address for every later call. The program itself only reads RILO_API_BASE.
void setApiBaseUrlForTests(const std::string& base);

// The bearer token and passwords never travel in clear: plain http is spoken only to this
// machine (127.0.0.0/8, ::1, localhost). apiGet and apiPost refuse any other URL, each
// refusal with one log line and a request that is done at once with status 0.
bool apiUrlAllowed(const std::string& url);

std::string urlEncode(const std::string& text);
std::string apiUrl(const char* endpoint, const ParamList& params);
ParamList apiHeaders(const std::wstring& token, bool jsonBody);

std::shared_ptr<HttpRequest> apiGet(const char* endpoint, const ParamList& params, const std::wstring& token);
std::shared_ptr<HttpRequest> apiPost(const char* endpoint, const ParamList& params, const JsonValue& body,
                                     const std::wstring& token);

// What apiPost sends: the URL, the body text (with "client_uid" added last when the body is
// an object without one), the tag (the fingerprint of the key, or empty) and the key itself.
// The fingerprint is the URL, a LF and the body text before the key, followed by a LF and a
// digest of the token when there is one: two accounts posting the same body never share a key.
struct ApiPostParts {
    std::string url;
    std::string body;
    std::string tag;
    std::string key;  // empty when the body went unchanged
};
// The parts alone, sending nothing: the key is looked up (or made) but not counted as sent.
ApiPostParts prepareApiPost(const char* endpoint, const ParamList& params, const JsonValue& body,
                            const std::wstring& token = {});

// The idempotency key of a POST fingerprint. A key lives while the outcome of its action is
// open: apiPost keeps it when delivery failed or the answer asks for a retry (the service may
// have applied the action), so the same request repeated within 10 minutes of its last use
// carries it again. It is forgotten as soon as a request with it gets a definitive answer,
// whether or not the caller reads the reply, and when its caller dropped the request before
// it ended (unless another request with the key is still out or was answered with a retry).
std::string clientUidFor(const std::string& fingerprint);
// True for an answer that settles the action: every status but 0 (no answer), 408, 429 and
// 500 and above, after which the service may or may not have applied it.
bool isDefinitiveAnswer(int32_t httpStatus);
// "<tick ms hex>-<random 64-bit hex>"
std::string makeUniqueId();

ApiResponse parseApiResponse(const HttpResult& result);
