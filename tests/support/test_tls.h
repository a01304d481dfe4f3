// A throwaway certificate authority and a server certificate for 127.0.0.1, ::1 and
// localhost, made at test time in a private temporary folder that goes away with the object.
// Clients trust it through SSL_CERT_FILE=caFile().
#pragma once
#include <string>

class TestCertificates {
public:
    TestCertificates();
    ~TestCertificates();
    TestCertificates(const TestCertificates&) = delete;
    TestCertificates& operator=(const TestCertificates&) = delete;

    bool ok() const { return ok_; }
    const std::string& caFile() const { return caFile_; }      // PEM root certificate
    const std::string& certFile() const { return certFile_; }  // PEM server certificate
    const std::string& keyFile() const { return keyFile_; }    // PEM server private key

private:
    bool ok_ = false;
    std::string dir_;
    std::string caFile_;
    std::string certFile_;
    std::string keyFile_;
};
