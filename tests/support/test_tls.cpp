/*
 * Builds a short-lived certificate authority and a server certificate signed by it, then writes
 * them as PEM files. The constructor makes the folder, both keys and both certificates in that
 * order, since the server certificate needs the finished authority and its key. Any failure ends
 * the work early and leaves ok() false, so callers have to ask it before using the files.
 */
#include "support/test_tls.h"

#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>
#include <stdlib.h>

#include <cstdlib>
#include <filesystem>
#include <memory>

namespace {

struct KeyFree {
    void operator()(EVP_PKEY* k) const { EVP_PKEY_free(k); }
};
struct CertFree {
    void operator()(X509* c) const { X509_free(c); }
};
using KeyPtr = std::unique_ptr<EVP_PKEY, KeyFree>;
using CertPtr = std::unique_ptr<X509, CertFree>;

// `issuer` supplies what the authority key identifier refers to; for the self-signed authority it
// is the certificate itself. X509_add_ext stores a copy, so the extension is freed whether or not
// adding it worked.
bool addExtension(X509* cert, X509* issuer, int nid, const char* value) {
    X509V3_CTX ctx;
    X509V3_set_ctx_nodb(&ctx);
    X509V3_set_ctx(&ctx, issuer, cert, nullptr, nullptr, 0);
    X509_EXTENSION* ext = X509V3_EXT_conf_nid(nullptr, &ctx, nid, value);
    if (!ext) return false;
    bool ok = X509_add_ext(cert, ext, -1) == 1;
    X509_EXTENSION_free(ext);
    return ok;
}

// Signed by `issuer`/`issuerKey`, or self-signed when they are null.
CertPtr makeCertificate(EVP_PKEY* key, const char* commonName, long serial, X509* issuer, EVP_PKEY* issuerKey) {
    CertPtr cert(X509_new());
    if (!cert) return nullptr;
    X509* x = cert.get();
    const bool isCa = issuer == nullptr;
    // Version 2 means X.509 v3, as counting starts at zero. Validity begins an hour ago, which
    // tolerates a slightly different clock, and ends in three days. The public key must be set
    // before the "hash" extensions are computed from it.
    bool ok = X509_set_version(x, 2) == 1 && ASN1_INTEGER_set(X509_get_serialNumber(x), serial) == 1 &&
              X509_gmtime_adj(X509_getm_notBefore(x), -3600) && X509_gmtime_adj(X509_getm_notAfter(x), 3 * 86400) &&
              X509_set_pubkey(x, key) == 1;
    // Points into the certificate, so the entries added below change it directly. They must be
    // complete before a self-signed certificate copies them as its issuer name.
    X509_NAME* name = X509_get_subject_name(x);
    ok = ok && X509_NAME_add_entry_by_txt(name, "O", MBSTRING_ASC,
                                          reinterpret_cast<const unsigned char*>("Rilo Billing tests"), -1, -1, 0) == 1;
    ok = ok && X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC,
                                          reinterpret_cast<const unsigned char*>(commonName), -1, -1, 0) == 1;
    ok = ok && X509_set_issuer_name(x, isCa ? name : X509_get_subject_name(issuer)) == 1;
    X509* signer = isCa ? x : issuer;
    if (isCa) {
        ok = ok && addExtension(x, signer, NID_basic_constraints, "critical,CA:TRUE") &&
             addExtension(x, signer, NID_key_usage, "critical,keyCertSign,cRLSign") &&
             addExtension(x, signer, NID_subject_key_identifier, "hash");
    } else {
        ok = ok && addExtension(x, signer, NID_basic_constraints, "critical,CA:FALSE") &&
             addExtension(x, signer, NID_key_usage, "critical,digitalSignature,keyEncipherment") &&
             addExtension(x, signer, NID_ext_key_usage, "serverAuth") &&
             addExtension(x, signer, NID_subject_alt_name, "IP:127.0.0.1,IP:::1,DNS:localhost") &&
             addExtension(x, signer, NID_subject_key_identifier, "hash") &&
             addExtension(x, signer, NID_authority_key_identifier, "keyid:always");
    }
    // Signing comes last because the signature covers all fields set above. X509_sign returns the
    // signature's length, hence > 0.
    ok = ok && X509_sign(x, isCa ? key : issuerKey, EVP_sha256()) > 0;
    // The conditional expression gets no implicit move, so the unique_ptr has to be moved
    // explicitly.
    return ok ? std::move(cert) : nullptr;
}

bool writeCert(const std::string& path, X509* cert) {
    BIO* bio = BIO_new_file(path.c_str(), "w");
    if (!bio) return false;
    bool ok = PEM_write_bio_X509(bio, cert) == 1;
    BIO_free(bio);
    return ok;
}

bool writeKey(const std::string& path, EVP_PKEY* key) {
    BIO* bio = BIO_new_file(path.c_str(), "w");
    if (!bio) return false;
    // No cipher and no passphrase: the key is stored as plain PEM and loads without a prompt.
    bool ok = PEM_write_bio_PrivateKey(bio, key, nullptr, nullptr, 0, nullptr, nullptr) == 1;
    BIO_free(bio);
    return ok;
}

} // namespace

TestCertificates::TestCertificates() {
    const char* tmp = std::getenv("TMPDIR");
    // An unset or empty TMPDIR means /tmp. mkdtemp replaces the X's in this buffer with the name
    // it chose.
    std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/rilo-tls-XXXXXX";
    if (!::mkdtemp(pattern.data())) return;
    // Set as soon as the folder exists, so the destructor removes it even after an early return.
    dir_ = pattern;
    caFile_ = dir_ + "/ca.pem";
    certFile_ = dir_ + "/server.pem";
    keyFile_ = dir_ + "/server.key";

    KeyPtr caKey(EVP_EC_gen("P-256"));
    KeyPtr serverKey(EVP_EC_gen("P-256"));
    if (!caKey || !serverKey) return;
    // Distinct serials per run keep two authorities of one process apart.
    static long serial = 1000;
    // The first object gets serials 1001 and 1002, the second 1003 and 1004.
    CertPtr ca = makeCertificate(caKey.get(), "Rilo test CA", ++serial, nullptr, nullptr);
    if (!ca) return;
    CertPtr server = makeCertificate(serverKey.get(), "127.0.0.1", ++serial, ca.get(), caKey.get());
    if (!server) return;
    // The authority's private key is not written; it is gone when the constructor returns.
    ok_ = writeCert(caFile_, ca.get()) && writeCert(certFile_, server.get()) && writeKey(keyFile_, serverKey.get());
}

TestCertificates::~TestCertificates() {
    if (!dir_.empty()) {
        std::error_code ec;
        std::filesystem::remove_all(dir_, ec);
    }
}
