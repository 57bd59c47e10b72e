// Every request the desktop browser's pages make, as the browser asks it
// (set as the shared profile's request interceptor).
#pragma once

#include <QWebEngineUrlRequestInterceptor>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

namespace programtest {

class Requests : public QWebEngineUrlRequestInterceptor {
public:
    void interceptRequest(QWebEngineUrlRequestInfo& info) override {
        std::lock_guard<std::mutex> lock(mutex_);
        seen_.push_back(info.requestUrl().toString(QUrl::FullyEncoded).toStdString());
    }
    std::vector<std::string> Take() {
        std::lock_guard<std::mutex> lock(mutex_);
        return std::exchange(seen_, {});
    }

private:
    std::mutex mutex_;
    std::vector<std::string> seen_;
};

}  // namespace programtest
