#include "capture/import/drawn_pictures.h"

#include <cctype>
#include <cstdint>
#include <set>
#include <string_view>

#include "app/capture_state.h"
#include "app/nocase.h"
#include "app/url_forms.h"
#include "app/files.h"
#include "capture/common/leaf_name.h"
#include "capture/common/markup_spans.h"
#include "capture/common/page_guard.h"
#include "capture/fetch/download.h"
#include "capture/fetch/fetch_resource.h"
#include "platform/vb/error.h"
#include "platform/vb/files.h"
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

// `html` with `script` right after the guard, so that it runs before
// anything of the page.
std::string RunFirst(std::string html, const std::string& script) {
    std::size_t at = html.find(kPageGuard);
    at = at == std::string::npos ? 0 : at + kPageGuard.size();
    html.insert(at, script);
    return html;
}

std::string Base64(std::string_view bytes) {
    static const char* digits = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    out.reserve((bytes.size() + 2) / 3 * 4);
    for (std::size_t i = 0; i < bytes.size(); i += 3) {
        const std::uint32_t n = (static_cast<unsigned char>(bytes[i]) << 16) |
                                (i + 1 < bytes.size() ? static_cast<unsigned char>(bytes[i + 1]) << 8 : 0) |
                                (i + 2 < bytes.size() ? static_cast<unsigned char>(bytes[i + 2]) : 0);
        out += digits[(n >> 18) & 63];
        out += digits[(n >> 12) & 63];
        out += i + 1 < bytes.size() ? digits[(n >> 6) & 63] : '=';
        out += i + 2 < bytes.size() ? digits[n & 63] : '=';
    }
    return out;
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

// Runs before any of the page's own scripts: a GET the page's script asks
// of fetch or XMLHttpRequest for an address whose data were kept (as the
// live page gave it, the same path below the copy's folder, or the same
// path from the site's root, which in the copy resolves to a file address)
// is answered with them; anything else goes its way (and finds no network).
constexpr const char* kAnswerer =
    "var resolver=document.createElement('a'),has=function(o,k){return Object.prototype.hasOwnProperty.call(o,k)};"
    "function kept(u){if(u==null)return null;try{resolver.href=String(u)}catch(e){return null}"
    "var a=resolver.href.replace(/#.*$/,'');if(has(web,a))return data[web[a]];"
    "var d=document.baseURI.replace(/[?#].*$/,'').replace(/[^\\/]*$/,'');"
    "if(a.indexOf(d)===0&&has(below,a.substr(d.length)))return data[below[a.substr(d.length)]];"
    "if(a.indexOf('file://')===0&&has(root,a.substr(7)))return data[root[a.substr(7)]];"
    "return null}"
    "function bytes(s){var b=atob(s),u=new Uint8Array(b.length);for(var i=0;i<b.length;i++)u[i]=b.charCodeAt(i);return u}"
    "function get(m){return m==null||String(m).toUpperCase()==='GET'}"
    "var f=window.fetch;"
    "if(f)window.fetch=function(input,init){var u=typeof input==='string'||input instanceof URL?input:input&&input.url;"
    "var m=init&&init.method?init.method:input&&input.method;var d=get(m)&&kept(u);"
    "if(d)return Promise.resolve(new Response(bytes(d.b),{status:200,headers:{'Content-Type':d.t}}));"
    "return f.apply(this,arguments)};"
    "var X=XMLHttpRequest.prototype,open=X.open,send=X.send;"
    "X.open=function(m,u){this.__kept=get(m)?kept(u):null;return open.apply(this,arguments)};"
    "X.send=function(){var d=this.__kept,x=this;if(!d)return send.apply(this,arguments);"
    "var t=new TextDecoder().decode(bytes(d.b));"
    "function is(n,v){Object.defineProperty(x,n,{configurable:true,get:function(){return v}})}"
    "setTimeout(function(){var r=t;if(x.responseType==='json'){try{r=JSON.parse(t)}catch(e){r=null}}"
    "is('readyState',4);is('status',200);is('statusText','OK');is('responseText',t);is('response',r);"
    "x.getResponseHeader=function(n){return String(n).toLowerCase()==='content-type'?d.t:null};"
    "['readystatechange','load','loadend'].forEach(function(e){x.dispatchEvent(new Event(e))})},0)};";

// The data kept for one copy at most, and of one address.
constexpr std::size_t kDataBytes = 4 * 1024 * 1024;
constexpr std::size_t kOneDataBytes = 1024 * 1024;
constexpr std::size_t kDataAddresses = 40;

bool IsTextData(const std::string& type) {
    std::string t = type;
    for (char& c : t) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return t.rfind("text/", 0) == 0 || t.find("json") != std::string::npos || t.find("xml") != std::string::npos;
}

// The data file the record folder of `docNum` holds at `path` (a path
// below the page's folder, its query left off), with the type its ending
// names; "" when there is none or it is of no text kind.
std::string KeptFile(const std::string& docNum, const std::string& path, std::string& type) {
    const std::string name = path.substr(0, path.find('?'));
    const std::size_t dot = name.rfind('.');
    if (dot == std::string::npos || name.empty() || name.find("..") != std::string::npos) return {};
    std::string ext = name.substr(dot + 1);
    for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (ext == "json" || ext == "geojson") type = "application/json";
    else if (ext == "xml") type = "application/xml";
    else if (ext == "txt" || ext == "csv") type = "text/plain";
    else return {};
    const std::string file = RecordFolder(docNum) + name;
    if (docNum.empty() || !InRecordFolder(file, docNum) || !FileExist(file)) return {};
    try {
        return vb::ReadFileBytes(file);
    } catch (const vb::Error&) {
        return {};
    }
}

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
    return RunFirst(std::move(html),
                    "<script>(function(web,below){" + std::string(kPointer) + "})(" + web + "}," + below + "});</script>");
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

std::string KeepDataScriptsFetched(std::string html, const std::string& pageUrl, const std::string& docNum,
                                   web::WebBrowser* shown) {
    if (!shown || !HoldsScript(html)) return html;
    web::DocumentPtr doc = shown->Document();
    if (!doc || doc->dataFetched().empty()) return html;
    const std::string folder = Folder(pageUrl);
    std::string web = "{", below = "{", root = "{", data = "[";
    std::size_t kept = 0, total = 0;
    for (const std::string& fetched : doc->dataFetched()) {
        if (kept >= kDataAddresses || total >= kDataBytes || gbCancelImport) break;
        const std::string address = fetched.substr(0, fetched.find('#'));
        if (!IsWeb(address) || address == pageUrl) continue;
        const bool belowPage =
            !folder.empty() && address.compare(0, folder.size(), folder) == 0 && address.size() > folder.size();
        bool over = false;
        std::string type, body;
        if (belowPage) body = KeptFile(docNum, address.substr(folder.size()), type);
        if (body.empty()) body = OpenUrl(address, false, true, kOneDataBytes, &over, &type);
        if (over || body.empty() || !IsTextData(type) || total + body.size() > kDataBytes) continue;
        total += body.size();
        const std::string index = std::to_string(kept++);
        if (web.size() > 1) web += ",";
        web += JsString(address) + ":" + index;
        if (belowPage) {
            if (below.size() > 1) below += ",";
            below += JsString(address.substr(folder.size())) + ":" + index;
        }
        // The path from the site's root, as a page's script often names its
        // data ("/api/article?id=7").
        if (const std::size_t path = address.find('/', address.find("//") + 2); path != std::string::npos) {
            if (root.size() > 1) root += ",";
            root += JsString(address.substr(path)) + ":" + index;
        }
        if (data.size() > 1) data += ",";
        data += "{t:" + JsString(type) + ",b:\"" + Base64(body) + "\"}";
    }
    if (kept == 0) return html;
    return RunFirst(std::move(html), "<script>(function(web,below,root,data){" + std::string(kAnswerer) + "})(" + web +
                                         "}," + below + "}," + root + "}," + data + "]);</script>");
}

}  // namespace capture::importsteps
