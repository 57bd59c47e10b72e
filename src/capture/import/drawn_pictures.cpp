#include "capture/import/drawn_pictures.h"

#include <set>
#include <string_view>

#include "app/nocase.h"
#include "app/url_forms.h"
#include "capture/common/markup_spans.h"
#include "capture/common/page_guard.h"
#include "capture/fetch/fetch_resource.h"
#include "platform/web/dom.h"
#include "platform/web/web_browser.h"

namespace capture::importsteps {

namespace {

bool IsWeb(const std::string& a) {
    return nocase::Same(a.substr(0, 7), "http://") || nocase::Same(a.substr(0, 8), "https://");
}

bool HoldsScript(const std::string& html) {
    if (!nocase::Has(html, "<script")) return false;
    return !MarkupSpans(html).StartTags("script").empty();
}

// `s` as a JavaScript string literal.
std::string JsString(const std::string& s) {
    std::string out = "\"";
    for (unsigned char c : s) {
        switch (c) {
            case '"': out += "\\\""; break;
            case '\\': out += "\\\\"; break;
            case '<': out += "\\u003c"; break;  // never ends the script tag
            case '\n': out += "\\n"; break;
            case '\r': out += "\\r"; break;
            default:
                if (c < 0x20) {
                    static const char* hex = "0123456789abcdef";
                    out += "\\u00";
                    out += hex[c >> 4];
                    out += hex[c & 15];
                } else {
                    out += static_cast<char>(c);
                }
        }
    }
    return out + "\"";
}

std::string Folder(const std::string& address) {
    std::string a = address.substr(0, address.find_first_of("?#"));
    return a.substr(0, a.rfind('/') + 1);
}

// Runs before any of the page's own scripts: an address given to a
// picture (its src, set as a property, an attribute or in markup the
// script writes) that names a saved picture becomes the saved file. An
// anchor resolves the address, so the script names no address pattern a
// reader of the copy could take for a reference.
constexpr const char* kPointer =
    "(function(){"
    "var resolver=document.createElement('a');"
    "function to(u){if(typeof u!=='string')return u;resolver.href=u;var a=resolver.href;if(!a)return u;"
    "a=a.replace(/#.*$/,'');if(Object.prototype.hasOwnProperty.call(web,a))return web[a];"
    "var d=document.baseURI.replace(/[?#].*$/,'').replace(/[^\\/]*$/,'');"
    "if(a.indexOf(d)===0&&Object.prototype.hasOwnProperty.call(below,a.substr(d.length)))return below[a.substr(d.length)];"
    "return u}"
    "var p=HTMLImageElement.prototype,s=Object.getOwnPropertyDescriptor(p,'src');"
    "Object.defineProperty(p,'src',{configurable:true,enumerable:s.enumerable,get:s.get,"
    "set:function(v){s.set.call(this,to(String(v)))}});"
    "var sa=Element.prototype.setAttribute;"
    "Element.prototype.setAttribute=function(n,v){if(this instanceof HTMLImageElement&&String(n).toLowerCase()==='src')"
    "v=to(String(v));return sa.call(this,n,v)};"
    "function fix(e){if(e.tagName==='IMG'&&e.hasAttribute('src')){var v=e.getAttribute('src'),t=to(v);"
    "if(t!==v)sa.call(e,'src',t)}if(e.querySelectorAll)e.querySelectorAll('img[src]').forEach(fix)}"
    "new MutationObserver(function(l){l.forEach(function(x){x.addedNodes.forEach(function(n){"
    "if(n.nodeType===1)fix(n)})})}).observe(document.documentElement,{childList:true,subtree:true});"
    "})();";

}  // namespace

std::vector<std::string> PicturesScriptsPlaced(web::WebBrowser& shown, const std::string& source,
                                                 const std::string& pageUrl) {
    std::vector<std::string> out;
    web::DocumentPtr doc = shown.Document();
    if (!doc) return out;
    std::set<std::string> seen;
    // The pictures come in the order the markup names them: each search
    // starts where the last one found its picture, so a page of thousands
    // of pictures is read once rather than once a picture.
    std::size_t from = 0;
    auto named = [&](const std::string& text) {
        std::size_t at = source.find(text, from);
        if (at == std::string::npos && from > 0)
            at = std::string_view(source).substr(0, from + text.size() - 1).find(text);
        if (at == std::string::npos) return false;
        from = at;
        return true;
    };
    for (const web::ElementPtr& img : doc->images()) {
        const std::string* raw = img ? img->FindAttribute("src") : nullptr;
        if (!raw || raw->empty()) continue;
        // Named by the markup: the saver has it already.
        if (named(*raw)) continue;
        std::string escaped;
        for (char c : *raw) escaped += c == '&' ? std::string("&amp;") : std::string(1, c);
        if (named(escaped)) continue;
        std::string address = ResolveUrl(pageUrl, *raw);
        address = address.substr(0, address.find('#'));
        if (!IsWeb(address) || !seen.insert(address).second) continue;
        out.push_back(address);
    }
    return out;
}

std::string PointScriptsAtSavedPictures(std::string html, const std::string& pageUrl,
                                        const std::map<std::string, std::string>& local) {
    if (local.empty()) return html;
    const std::string folder = Folder(pageUrl);
    std::string web = "{", below = "{";
    for (const auto& [address, file] : local) {
        if (web.size() > 1) web += ",";
        web += JsString(address) + ":" + JsString(file);
        if (!folder.empty() && address.compare(0, folder.size(), folder) == 0 && address.size() > folder.size()) {
            if (below.size() > 1) below += ",";
            below += JsString(address.substr(folder.size())) + ":" + JsString(file);
        }
    }
    // Inside the function only: the page's own names stay its own.
    const std::string wrapped = "<script>(function(web,below){" + std::string(kPointer) + "})(" + web + "}," + below +
                          "});</script>";
    // Right after the guard, so it runs before anything of the page.
    std::size_t at = html.find(kPageGuard);
    at = at == std::string::npos ? 0 : at + kPageGuard.size();
    html.insert(at, wrapped);
    return html;
}

std::string KeepPicturesScriptsPlaced(std::string html, const std::string& source, const std::string& pageUrl,
                                      const std::string& docNum, web::WebBrowser* shown) {
    if (!shown || docNum.empty() || !HoldsScript(source)) return html;
    const std::vector<std::string> placed = PicturesScriptsPlaced(*shown, source, pageUrl);
    if (placed.empty()) return html;
    const std::string pageHost = GetDomain(pageUrl);
    std::map<std::string, std::string> local;
    for (const std::string& address : placed) {
        const std::string host = GetDomain(address);
        std::string file;
        bool refused = false;
        if (GetWebCache(address, docNum, !host.empty() && !nocase::Same(host, pageHost) ? host : "", file, refused) &&
            !file.empty())
            local[address] = file;
    }
    return PointScriptsAtSavedPictures(std::move(html), pageUrl, local);
}

}  // namespace capture::importsteps
