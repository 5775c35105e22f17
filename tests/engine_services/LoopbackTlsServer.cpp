// The loopback HTTPS server of the HTTP client's certificate tests, on OpenSSL.
#include "LoopbackTlsServer.h"

#include <arpa/inet.h>
#include <cerrno>
#include <netinet/in.h>
#include <openssl/bio.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/rand.h>
#include <openssl/ssl.h>
#include <openssl/x509v3.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <memory>

namespace testutil {

namespace {

// Makes a short-lived key and self-signed certificate in memory and serves one fixed body over TLS
// with such a pair. The identity travels as PEM text, which the server's constructor parses back
// and loads into an SSL_CTX before it opens a loopback socket. A single thread then accepts,
// handshakes and answers one connection after another, counting outcomes in atomics. The
// destructor wakes that thread through a stop pipe and joins it before releasing the socket and
// the context it uses.
template <class T, void (*Free)(T*)>
struct Deleter {
    // `Free` is part of the type, so the deleter carries no state; unique_ptr calls it only for a
    // non-null pointer.
    void operator()(T* p) const { Free(p); }
};
using KeyPtr = std::unique_ptr<EVP_PKEY, Deleter<EVP_PKEY, EVP_PKEY_free>>;
using CertPtr = std::unique_ptr<X509, Deleter<X509, X509_free>>;
using BioPtr = std::unique_ptr<BIO, Deleter<BIO, BIO_free_all>>;

bool addExtension(X509* cert, int nid, const std::string& value) {
    X509V3_CTX ctx;
    X509V3_set_ctx_nodb(&ctx);
    // The certificate is both issuer and subject because it signs itself. The context is also
    // where the value "hash" finds the public key to digest.
    X509V3_set_ctx(&ctx, cert, cert, nullptr, nullptr, 0);
    X509_EXTENSION* ext = X509V3_EXT_conf_nid(nullptr, &ctx, nid, value.c_str());
    if (!ext) return false;
    // X509_add_ext() stores a copy, so `ext` is still ours to free whether or not it succeeds; -1
    // appends it at the end.
    const bool ok = X509_add_ext(cert, ext, -1) == 1;
    X509_EXTENSION_free(ext);
    return ok;
}

// The BIO keeps ownership of its buffer, so the text is copied out before the BIO is freed. An
// empty BIO gives an empty string.
std::string bioText(BIO* bio) {
    char* data = nullptr;
    const long n = BIO_get_mem_data(bio, &data);
    return n > 0 ? std::string(data, static_cast<size_t>(n)) : std::string();
}

} // namespace

TlsIdentity makeSelfSignedIdentity(const std::string& subjectAltName) {
    KeyPtr key(EVP_EC_gen("P-256"));
    CertPtr cert(X509_new());
    if (!key || !cert) return {};
    X509* x = cert.get();
    unsigned char serial[8];
    // These certificates all carry the same issuer name, so a random serial is what tells two of
    // them apart.
    if (RAND_bytes(serial, sizeof serial) != 1) return {};
    serial[0] &= 0x7f;  // positive
    BIGNUM* bn = BN_bin2bn(serial, sizeof serial, nullptr);
    // Writes the number into the certificate's own serial field, so `bn` can be freed right after,
    // also when it is null.
    const bool serialOk = bn && BN_to_ASN1_INTEGER(bn, X509_get_serialNumber(x));
    BN_free(bn);
    X509_NAME* name = X509_get_subject_name(x);
    // The chain stops at the first failing step, and its order matters. Version value 2 means
    // X.509 v3, which extensions require. The start time lies 60 s back to tolerate a small clock
    // difference. The public key must be set before the subject key identifier is hashed from it,
    // and the signature comes last because it covers everything else.
    const bool ok = serialOk && X509_set_version(x, 2) &&
                    X509_gmtime_adj(X509_getm_notBefore(x), -60) && X509_gmtime_adj(X509_getm_notAfter(x), 3600) &&
                    X509_set_pubkey(x, key.get()) &&
                    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC,
                                               reinterpret_cast<const unsigned char*>("linkgame test server"), -1, -1, 0) &&
                    X509_set_issuer_name(x, name) && addExtension(x, NID_basic_constraints, "critical,CA:TRUE") &&
                    addExtension(x, NID_key_usage, "critical,digitalSignature,keyCertSign") &&
                    addExtension(x, NID_subject_key_identifier, "hash") &&
                    addExtension(x, NID_subject_alt_name, subjectAltName) && X509_sign(x, key.get(), EVP_sha256()) > 0;
    if (!ok) return {};
    BioPtr certBio(BIO_new(BIO_s_mem())), keyBio(BIO_new(BIO_s_mem()));
    // The key is written without a cipher, so the server's constructor can read it back without a
    // passphrase.
    if (!certBio || !keyBio || !PEM_write_bio_X509(certBio.get(), x) ||
        !PEM_write_bio_PrivateKey(keyBio.get(), key.get(), nullptr, nullptr, 0, nullptr, nullptr)) {
        return {};
    }
    return {bioText(certBio.get()), bioText(keyBio.get())};
}

LoopbackTlsServer::LoopbackTlsServer(const TlsIdentity& identity, std::string body) : m_body(std::move(body)) {
    SSL_CTX* ctx = SSL_CTX_new(TLS_server_method());
    m_ctx = ctx;
    if (!ctx) return;
    // A memory BIO over existing bytes reads them in place; `identity` only has to outlive this
    // constructor.
    BioPtr certBio(BIO_new_mem_buf(identity.certificatePem.data(), static_cast<int>(identity.certificatePem.size())));
    BioPtr keyBio(BIO_new_mem_buf(identity.keyPem.data(), static_cast<int>(identity.keyPem.size())));
    CertPtr cert(certBio ? PEM_read_bio_X509(certBio.get(), nullptr, nullptr, nullptr) : nullptr);
    KeyPtr key(keyBio ? PEM_read_bio_PrivateKey(keyBio.get(), nullptr, nullptr, nullptr) : nullptr);
    // The context takes its own references, so the local pointers may drop theirs on return. With
    // the certificate loaded first, a key that does not match it is refused here. A failure leaves
    // the port at 0, which ok() reports as false.
    if (!cert || !key || SSL_CTX_use_certificate(ctx, cert.get()) != 1 || SSL_CTX_use_PrivateKey(ctx, key.get()) != 1)
        return;
    if (::pipe(m_stopPipe) != 0) return;
    m_listen = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof addr;
    if (m_listen < 0 || ::bind(m_listen, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
        ::listen(m_listen, 16) != 0 || ::getsockname(m_listen, reinterpret_cast<sockaddr*>(&addr), &len) != 0) {
        return;
    }
    m_port = ntohs(addr.sin_port);
    m_thread = std::thread([this] { acceptLoop(); });
}

LoopbackTlsServer::~LoopbackTlsServer() {
    if (m_stopPipe[1] >= 0) {
        char c = 1;
        (void)!::write(m_stopPipe[1], &c, 1);
    }
    // Must precede the clean-up below: until it is joined, the thread may still be polling these
    // descriptors or serving with m_ctx.
    if (m_thread.joinable()) m_thread.join();
    if (m_listen >= 0) ::close(m_listen);
    for (int fd : m_stopPipe)
        if (fd >= 0) ::close(fd);
    SSL_CTX_free(static_cast<SSL_CTX*>(m_ctx));
}

void LoopbackTlsServer::acceptLoop() {
    // OpenSSL writes with plain write(): a client that hangs up on our certificate would raise SIGPIPE
    // in this thread. Blocked here, the write fails with EPIPE instead.
    sigset_t pipe;
    sigemptyset(&pipe);
    sigaddset(&pipe, SIGPIPE);
    // The mask belongs to the calling thread, so the rest of the test process keeps its SIGPIPE
    // handling.
    pthread_sigmask(SIG_BLOCK, &pipe, nullptr);
    for (;;) {
        pollfd fds[2] = {{m_listen, POLLIN, 0}, {m_stopPipe[0], POLLIN, 0}};
        if (::poll(fds, 2, -1) < 0) {
            if (errno == EINTR) continue;
            return;
        }
        if (fds[1].revents) return;
        const int fd = ::accept4(m_listen, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0) continue;
        serve(fd);  // one connection at a time is all these tests need
        ::close(fd);
    }
}

void LoopbackTlsServer::serve(int fd) {
    timeval limit{5, 0};  // a client that goes quiet cannot hold the server (or its destructor) for long
    ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
    ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &limit, sizeof limit);
    SSL* ssl = SSL_new(static_cast<SSL_CTX*>(m_ctx));
    if (!ssl) return;
    SSL_set_fd(ssl, fd);
    if (SSL_accept(ssl) != 1) {
        // A client that rejects the certificate ends up here. OpenSSL's error queue is per thread
        // and this thread serves every connection, so it is emptied before the next one.
        ++m_failedHandshakes;
        SSL_free(ssl);
        ERR_clear_error();
        return;
    }
    ++m_handshakes;
    std::string data;
    char buffer[4096];
    size_t headerEnd = std::string::npos;
    // Stays npos until the header is complete, which keeps the loop reading while the total size
    // is still unknown.
    size_t need = std::string::npos;
    while (need == std::string::npos || data.size() < need) {
        const int n = SSL_read(ssl, buffer, sizeof buffer);
        if (n <= 0) break;
        data.append(buffer, static_cast<size_t>(n));
        if (headerEnd == std::string::npos && (headerEnd = data.find("\r\n\r\n")) != std::string::npos) {
            size_t length = 0;
            const size_t at = data.find("Content-Length:");
            // 15 is the length of "Content-Length:"; stoul() skips the space after it and stops at
            // the line break. The check against headerEnd ignores the same text inside a body.
            // With headerEnd 50 and a length of 5, `need` becomes 59.
            if (at != std::string::npos && at < headerEnd) length = std::stoul(data.substr(at + 15));
            need = headerEnd + 4 + length;
        }
    }
    // A request cut off by a hang-up or the time-out is neither counted nor answered.
    if (need != std::string::npos && data.size() >= need) {
        ++m_requests;
        const std::string reply = "HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(m_body.size()) +
                                  "\r\nConnection: close\r\n\r\n" + m_body;
        SSL_write(ssl, reply.data(), static_cast<int>(reply.size()));
        // Sends the TLS close notice, which lets the client tell a finished answer from a
        // truncated one.
        SSL_shutdown(ssl);
    }
    // Leaves the socket open, as SSL_set_fd() does not hand over ownership; acceptLoop() closes
    // it.
    SSL_free(ssl);
    ERR_clear_error();
}

} // namespace testutil
