// The framework's HTTP singletons: time-outs, form POSTs and the reading of key=value answers.
#include "qzos/android/QZHttpClient.h"

#include "engine/services/HttpClient.h"
#include "qzos/android/QZHttpClientImpl.h"
#include "qzos/core/QZBase64.h"
#include "qzos/core/QZLog.h"
#include "qzos/core/QZString.h"
#include "qzos/core/QZText.h"

#include <cstring>
#include <vector>

namespace {
// Sends form POSTs through the engine's HTTP client and turns each answer into a map for the
// caller's callback. QZHttpClient::doPost hands over to QZHttpClientImpl, which decodes the
// address, builds the body and sends; the engine's response then comes back through
// onHttpRequestCompleted, which checks the line count, parses and calls the callback. Both
// singletons are created on first use without a lock and are held here by counted pointers.
qzboost::intrusive_ptr<QZHttpClient> s_client;
qzboost::intrusive_ptr<QZHttpClientImpl> s_impl;
constexpr char kBom[] = "\xEF\xBB\xBF";

// Whether `body` has more than `cap` lines; stops counting there, so a huge answer costs no more
// than a big one.
bool answerLinesOver(const std::vector<char>& body, size_t cap)
{
    const char* p = body.data();
    const char* end = p + body.size();
    size_t lines = 0;
    while (p < end) {
        if (++lines > cap)
            return true;
        const void* nl = std::memchr(p, '\n', size_t(end - p));
        p = nl ? static_cast<const char*>(nl) + 1 : end;
    }
    return false;
}
}

// The friend named in the class; it lets getInstance() reach the private constructor through one
// narrow door.
struct QZHttpClientAccess {
    static QZHttpClient* make() { return new QZHttpClient(); }
};

QZHttpClient* QZHttpClient::getInstance()
{
    // The false makes the pointer take over the reference that the new object starts with; adding
    // another would leave the count one too high.
    if (!s_client)
        s_client = qzboost::intrusive_ptr<QZHttpClient>(QZHttpClientAccess::make(), false);
    return s_client.get();
}

QZHttpClient::QZHttpClient()
{
    // These are set on the engine's shared client, so they hold for its other users as well, and
    // only from the first getInstance() call on.
    eng::HttpClient::getInstance()->setTimeoutForConnect(30);
    eng::HttpClient::getInstance()->setTimeoutForRead(60);
    eng::HttpClient::getInstance()->setTimeoutForRequest(90);
}

void QZHttpClient::doPost(const std::string& requestName, const std::string& encodedUrl, const QZHttpParams& params,
                          QZHttpCallback callback)
{
    QZHttpClientImpl::getInstance()->doPost(requestName, encodedUrl, params, std::move(callback));
}

QZHttpClientImpl* QZHttpClientImpl::getInstance()
{
    if (!s_impl)
        s_impl = qzboost::intrusive_ptr<QZHttpClientImpl>(new QZHttpClientImpl(), false);
    return s_impl.get();
}

std::string QZHttpClientImpl::formBody(const QZHttpParams& params)
{
    std::string body;
    for (const auto& [key, value] : params) {
        // The separator goes before every pair but the first, so no "&" trails and an empty map
        // gives an empty body. The encoding of each side keeps an "&" or "=" inside a value from
        // being read as a separator.
        if (!body.empty())
            body += '&';
        body += qz_gbkToUrl(key) + "=" + qz_gbkToUrl(value);
    }
    return body;
}

QZHttpParams QZHttpClientImpl::parseAnswer(const std::string& body)
{
    QZHttpParams values;
    // The size test lets a three-byte body that is only the mark through to the skip, which then
    // leaves nothing to parse. Without the skip the mark would become part of the first key, and a
    // lookup of that key would miss.
    size_t pos = body.size() > 2 && body.compare(0, 3, kBom) == 0 ? 3 : 0;
    while (pos < body.size()) {
        size_t end = body.find('\n', pos);
        // A last line without a newline still counts; pos then becomes size + 1, which ends the
        // loop.
        if (end == std::string::npos)
            end = body.size();
        std::string line = body.substr(pos, end - pos);
        pos = end + 1;
        // Answers written with "\r\n" must read like those with "\n": a value "false\r" would
        // otherwise not be "false" (and an encoded "false" halt value would close the app).
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (line.empty())
            continue;
        const size_t eq = line.find('=');
        // Only the first "=" splits, so "a=b=c" gives key "a" and value "b=c", and "a" alone gives
        // an empty value.
        std::string key = eq == std::string::npos ? line : line.substr(0, eq);
        std::string value = eq == std::string::npos ? std::string() : line.substr(eq + 1);
        // emplace leaves an existing key alone, so a repeated key keeps its first value. Keys are
        // compared after conversion to GBK.
        values.emplace(qz_utf8ToGbk(key), qz_utf8ToGbk(value));
    }
    return values;
}

void QZHttpClientImpl::doPost(const std::string& requestName, const std::string& encodedUrl,
                              const QZHttpParams& params, QZHttpCallback callback)
{
    eng::HttpRequest request;
    request.type = eng::HttpRequest::Type::POST;
    request.url = qz_base64DecodeString(encodedUrl);
    request.body = formBody(params);
    request.tag = requestName;
    const auto sent = std::chrono::steady_clock::now();
    // This extra reference travels in the callback below and keeps the object alive until the
    // engine lets go of the request.
    qzboost::intrusive_ptr<QZHttpClientImpl> self(this);
    // Everything is captured by value because the answer arrives after doPost has returned and the
    // caller's strings and map may be gone. The callback gets the address in its encoded form, as
    // the caller passed it.
    request.callback = [self, requestName, encodedUrl, params, sent, callback = std::move(callback)](
                           const eng::HttpResponse& response) {
        self->onHttpRequestCompleted(&response, requestName, encodedUrl, params, sent, callback);
    };
    eng::HttpClient::getInstance()->send(std::move(request));
}

void QZHttpClientImpl::onHttpRequestCompleted(const eng::HttpResponse* response, const std::string& requestName,
                                              const std::string& url, const QZHttpParams& params,
                                              std::chrono::steady_clock::time_point sent,
                                              const QZHttpCallback& callback)
{
    if (!response || !callback)
        return;
    const float elapsed = std::chrono::duration<float>(std::chrono::steady_clock::now() - sent).count();
    QZHttpParams values;
    bool success = response->succeed;
    // Tested on the raw bytes, before the body is copied into a string and parsed, so an oversized
    // answer costs little. The callback still gets the real HTTP status, so a refused answer can
    // arrive as a failure with status 200; callers must look at success, not at the code.
    if (success && answerLinesOver(response->data, maxAnswerLines)) {
        success = false;
        values.emplace("error", qz_format("answer of %zu bytes refused: more than %zu lines (at most %zu keys are read)",
                                          response->data.size(), maxAnswerLines, maxAnswerLines));
    } else if (success) {
        values = parseAnswer(std::string(response->data.begin(), response->data.end()));
    } else {
        values.emplace("error", response->errorBuffer);
    }
    callback(requestName, url, success, response->responseCode, elapsed, params, values);
}
