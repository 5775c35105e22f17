// A tiny HTTPS server on 127.0.0.1 for the HTTP client's certificate tests, with a key and a
// self-signed certificate made at test time: it answers every request with one fixed body and counts
// handshakes that completed and those the client broke off.
#pragma once

#include <atomic>
#include <string>
#include <thread>

namespace testutil {

// A private key and its self-signed certificate, both PEM text.
struct TlsIdentity {
    std::string certificatePem;
    std::string keyPem;
};

// A fresh P-256 key and a certificate valid for the next hour. `subjectAltName` is in the usual
// extension form ("IP:127.0.0.1", "DNS:other.example"). The certificate is its own CA, so a client
// that trusts it as a root accepts the server whenever the name matches. Empty fields on failure.
TlsIdentity makeSelfSignedIdentity(const std::string& subjectAltName);

class LoopbackTlsServer {
public:
    LoopbackTlsServer(const TlsIdentity& identity, std::string body);
    ~LoopbackTlsServer();  // stops and joins; a connection in progress ends within its 5 s socket time-out
    LoopbackTlsServer(const LoopbackTlsServer&) = delete;
    LoopbackTlsServer& operator=(const LoopbackTlsServer&) = delete;

    bool ok() const { return m_port != 0; }
    std::string url(const std::string& path) const { return "https://127.0.0.1:" + std::to_string(m_port) + path; }

    int handshakes() const { return m_handshakes.load(); }
    int failedHandshakes() const { return m_failedHandshakes.load(); }
    int requests() const { return m_requests.load(); }   // requests read in full over a completed handshake

private:
    void acceptLoop();
    void serve(int fd);

    std::string m_body;
    void* m_ctx = nullptr;   // SSL_CTX*, kept out of this header
    int m_listen = -1;
    int m_port = 0;
    int m_stopPipe[2] = {-1, -1};
    std::thread m_thread;
    std::atomic<int> m_handshakes{0};
    std::atomic<int> m_failedHandshakes{0};
    std::atomic<int> m_requests{0};
};

} // namespace testutil
