#include "gui/webengine/cookie_handover.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QNetworkCookie>
#include <QWebEngineCookieStore>
#include <QWebEngineProfile>
#include <map>
#include <memory>
#include <tuple>

#include "platform/inet/download.h"
#include "platform/inet/url.h"

namespace gui {

namespace {

using Key = std::tuple<std::string, std::string, std::string>;  // domain, path, name

struct Jar {
    std::map<Key, inet::Cookie> cookies;
};

inet::Cookie FromQt(const QNetworkCookie& c) {
    inet::Cookie k;
    k.domain = c.domain().toStdString();
    k.path = c.path().isEmpty() ? "/" : c.path().toStdString();
    k.secure = c.isSecure();
    k.expires = c.isSessionCookie() ? 0 : c.expirationDate().toSecsSinceEpoch();
    k.name = QString::fromLatin1(c.name()).toStdString();
    k.value = QString::fromLatin1(c.value()).toStdString();
    return k;
}

// The host is the cookie's own host, or lies inside its domain.
bool OfSite(const inet::Cookie& k, const std::string& host) {
    std::string d = k.domain;
    for (char& ch : d) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    if (d.empty()) return false;
    if (d.front() != '.') return d == host;
    const std::string bare = d.substr(1);
    return host == bare || (host.size() > d.size() && host.compare(host.size() - d.size(), d.size(), d) == 0);
}

}  // namespace

QWebEngineProfile* SharedBrowserProfile() {
    static QWebEngineProfile* profile = [] {
        auto* p = new QWebEngineProfile(QCoreApplication::instance());
        HandCookiesToDownloads(p);
        return p;
    }();
    return profile;
}

void HandCookiesToDownloads(QWebEngineProfile* profile) {
    // The downloads present themselves as the browser that showed the page
    // did: a site that answers by agent gives the copy the page the user saw.
    inet::DefaultOptions().userAgent = profile->httpUserAgent().toStdString();
    auto jar = std::make_shared<Jar>();
    QWebEngineCookieStore* store = profile->cookieStore();
    QObject::connect(store, &QWebEngineCookieStore::cookieAdded, store, [jar](const QNetworkCookie& c) {
        inet::Cookie k = FromQt(c);
        jar->cookies[Key{k.domain, k.path, k.name}] = k;
    });
    QObject::connect(store, &QWebEngineCookieStore::cookieRemoved, store, [jar](const QNetworkCookie& c) {
        inet::Cookie k = FromQt(c);
        jar->cookies.erase(Key{k.domain, k.path, k.name});
    });
    store->loadAllCookies();
    std::weak_ptr<Jar> weak = jar;
    // The store outlives no download: when it is gone the downloads carry none.
    QObject::connect(store, &QObject::destroyed, [] { inet::SetCookieSource({}); });
    inet::SetCookieSource([weak](const std::string& url) {
        std::vector<inet::Cookie> out;
        auto parts = inet::CrackUrl(url);
        std::shared_ptr<Jar> held = weak.lock();
        if (!held || !parts || parts->host.empty()) return out;
        for (const auto& [key, k] : held->cookies)
            if (OfSite(k, parts->host)) out.push_back(k);
        return out;
    });
}

}  // namespace gui
