// The request building and answer reading behind QZHttpClient.
#pragma once

#include "qzos/android/QZHttpClient.h"

#include <chrono>

namespace eng {
struct HttpResponse;
}

class QZHttpClientImpl : public eng::Ref {
public:
    static QZHttpClientImpl* getInstance();

    void doPost(const std::string& requestName, const std::string& encodedUrl, const QZHttpParams& params,
                QZHttpCallback callback);

    // "k1=v1&k2=v2" in key order, each side GBK -> UTF-8 -> percent-encoded (qz_gbkToUrl).
    static std::string formBody(const QZHttpParams& params);
    // The answer's values: a leading UTF-8 byte-order mark is skipped (bodies over 2 bytes), lines
    // are split at "\n" (a "\r" before it is dropped too), "key=value" splits at the first "=", a
    // line without "=" is a key with an empty value, the first occurrence of a key wins; keys and
    // values are converted from UTF-8 to GBK. Blank lines give nothing.
    static QZHttpParams parseAnswer(const std::string& body);
    // Answers are read on the main thread; one of more lines than this (a real one has a few dozen)
    // fails the request instead of stalling a frame.
    static constexpr size_t maxAnswerLines = 1024;

    // Completion of one request (main thread). A missing response calls nothing. An answer of more
    // than maxAnswerLines lines is refused: the callback gets a failure with its "error".
    void onHttpRequestCompleted(const eng::HttpResponse* response, const std::string& requestName,
                                const std::string& url, const QZHttpParams& params,
                                std::chrono::steady_clock::time_point sent, const QZHttpCallback& callback);

private:
    QZHttpClientImpl() = default;
};
