// The framework's HTTP front: form-encoded POSTs to the maker's server whose answers are lines of
// key=value, delivered to a callback on the main thread. QZHttpClient is the public singleton;
// QZHttpClientImpl (QZHttpClientImpl.h) builds the request and reads the answer.
#pragma once

#include "engine/core/Ref.h"
#include "qzos/core/QZIntrusivePtr.h"

#include <functional>
#include <map>
#include <string>

using QZHttpParams = std::map<std::string, std::string>;  // GBK keys and values, byte order

// (request name, url as passed to doPost, success, HTTP status, seconds since sending, the request
// parameters, the answer's values; on failure one entry "error").
using QZHttpCallback = std::function<void(const std::string& requestName, const std::string& url, bool success,
                                          long responseCode, float elapsedSeconds, const QZHttpParams& params,
                                          const QZHttpParams& values)>;

class QZHttpClient : public eng::Ref {
public:
    // Created on first use; creating it sets the engine client's time-outs to 30 s (connect) and
    // 60 s (read). Main thread only.
    static QZHttpClient* getInstance();

    // Posts `params` to the url that `encodedUrl` holds in the offset base64 form (variant 1).
    void doPost(const std::string& requestName, const std::string& encodedUrl, const QZHttpParams& params,
                QZHttpCallback callback);

private:
    QZHttpClient();
    friend struct QZHttpClientAccess;
};
