/*
 * Decides by case-blind name tests which references the scanners pass over, and defuses tracker
 * names in texts that are kept. The first pass has its own chain of tests, while the script
 * scanner, the script finder and the frame-page scanner share NamedHostSkips and add a few tests
 * around it. Some answers depend on the page's own address in gUrl and on the user's skip flags,
 * so the same reference can be passed over on one page and fetched on another. ApplyXList works on
 * whole texts instead of single references and changes them in place.
 */
#include "capture/parse/parse_filters.h"

#include "app/capture_state.h"
#include "app/ref_kinds.h"
#include "capture/parse/parse_scan.h"
#include "capture/parse/parse_text.h"

namespace capture {

using namespace scan;
using namespace roles;

namespace {

// Tests the page being captured, not the reference: a page whose address holds the name keeps that
// company's files.
bool PageHas(std::string_view word) { return Has(gUrl, word); }

// A label or segment equal to `word`: the host's labels, then the path's
// segments (without query or fragment).
bool HasToken(std::string_view ref, std::string_view word) {
    // For "//static.xfb.net/fb/a.js" and "fb", the labels static, xfb and net do not match, but
    // the path segment fb does. Query and fragment are cut first, so a match there does not count.
    std::string_view rest = ref;
    const std::size_t cut = rest.find_first_of("?#");
    if (cut != std::string_view::npos) rest = rest.substr(0, cut);
    // Without "//" there is no host to split, and the whole reference is compared segment by
    // segment as a path.
    const std::size_t scheme = rest.find("//");
    if (scheme != std::string_view::npos) {
        rest = rest.substr(scheme + 2);
        std::string_view host = rest.substr(0, rest.find('/'));
        // Drops a port, which would otherwise stick to the last label.
        host = host.substr(0, host.find(':'));
        for (std::size_t from = 0;;) {
            const std::size_t dot = host.find('.', from);
            if (Same(host.substr(from, dot == std::string_view::npos ? std::string_view::npos : dot - from), word))
                return true;
            if (dot == std::string_view::npos) break;
            from = dot + 1;
        }
        const std::size_t slash = rest.find('/');
        rest = slash == std::string_view::npos ? std::string_view{} : rest.substr(slash);
    }
    // The bound includes rest.size() so that the empty segment after a trailing slash is a valid
    // substr position.
    for (std::size_t from = 0; from <= rest.size();) {
        const std::size_t slash = rest.find('/', from);
        if (Same(rest.substr(from, slash == std::string_view::npos ? std::string_view::npos : slash - from), word))
            return true;
        if (slash == std::string_view::npos) break;
        from = slash + 1;
    }
    return false;
}

}  // namespace

bool HasSocialShort(std::string_view reference) { return HasToken(reference, kSocialShort); }

bool SkipInFirstPass(std::string_view f) {
    if (NamesButtonScript(f)) return true;
    if (Has(f, ">")) return true;
    if (Has(f, kAdInText)) return true;
    if (UrlHasPort(f)) return true;
    // The named hosts count in this group only if they are not allowed by the flag and the
    // reference does not speak of an iframe.
    if (!(gbAllowFacebook || Has(f, "iframe"))) {
        if (Has(f, "(/^")) return true;
        if (gbSkipPagead && Has(f, "pagead")) return true;
        if (gbSkipGoog && Has(f, kSearchCompany) && !PageHas(kSearchCompany)) return true;
        if (Has(f, kShareWidget)) return true;
        if (Has(f, kNewsVoting) && !PageHas(kNewsVoting)) return true;
        if (Has(f, kSocialNetwork) || Has(f, kMicroBlog) || Has(f, kAdNetwork) || Has(f, kRecommendation))
            return true;
        if (HasSocialShort(f) || Has(f, kMicroBlogShort)) return true;
        if (Has(f, kRecommendButton)) return true;
    }
    // Stands outside the group above, so it also applies when the flag or an iframe skipped that
    // group.
    if (Has(f, kSocialNetwork) || HasSocialShort(f)) return true;
    return Has(f, "s_code_remote.js");
}

bool IsAdRedirect(std::string_view reference) { return Has(reference, kAdServer) && Has(reference, "src="); }

namespace {

// The block of named hosts the script scanner, the script reference finder
// and the frame-page scanner share: the first entry the reference holds
// decides, skipping it or letting it through. The comment widget lets a
// reference through in the first two; the frame pages do not know it.
bool NamedHostSkips(std::string_view s, bool knowsCommentWidget) {
    // Order matters, since the first name found gives the final answer and later tests are not
    // reached.
    if (gbAllowFacebook || Has(s, "iframe")) return false;
    if (Has(s, "(/^")) return true;
    // With gbSkipPagead off, a reference such as "doubleclick.net/pagead/x.js" is let through
    // here, although the ad network's name comes further down. SkipInFirstPass would go on and
    // pass it over.
    if (Has(s, "pagead")) return gbSkipPagead;
    if (Has(s, kSearchCompany)) return !PageHas(kSearchCompany) && gbSkipGoog;
    if (Has(s, kShareWidget) || Has(s, kRecommendation)) return true;
    if (Has(s, kNewsVotingButton)) return !PageHas(kNewsVoting);
    if (Has(s, kSocialNetwork) || Has(s, kMicroBlog)) return true;
    // Must stay ahead of the tests below, or a comment widget reference that also holds one of
    // their names would be skipped.
    if (knowsCommentWidget && Has(s, kCommentWidget)) return false;
    if (Has(s, kAdNetwork)) return true;
    if (HasSocialShort(s) || Has(s, kMicroBlogShort)) return true;
    return Has(s, kRecommendButton);
}

}  // namespace

bool SkipByHostList(std::string_view s) {
    return NamedHostSkips(s, true) || Has(s, kSocialNetwork) || HasSocialShort(s);
}

bool SkipInScriptFinder(std::string_view s) {
    return NamedHostSkips(s, true) || Has(s, kSocialNetwork) || Has(s, kMicroBlogShort) || HasSocialShort(s) ||
           NamesButtonScript(s);
}

bool SkipInFramePage(std::string_view s) {
    if (NamesButtonScript(s)) return true;
    if (Has(s, kAdInText) || UrlHasPort(s)) return true;
    return NamedHostSkips(s, false) || Has(s, kSocialNetwork) || HasSocialShort(s);
}

void ApplyXList(std::string& text, TextKind kind) {
    // The closing quote and semicolon belong to the search text, so the host counts only where it
    // ends a quoted string that ends a statement.
    const std::string main = std::string(kSearchMainHost) + "\";";
    const bool any = Has(text, kSocialConnectHost) || Has(text, main) || Has(text, kAudience) ||
                     Has(text, kShareWidget) || NamesButtonScript(text);
    if (!any) return;
    auto inert = [&](std::string t) {
        auto x = [&](std::string_view find, std::string_view with) {
            if (Has(t, find)) t = ReplaceAll(t, find, with);
        };
        // The name with its "X" still contains the name, so a second run over the same text adds
        // another "X".
        x(kSocialConnectHost, "X" + std::string(kSocialConnectHost));
        x(main, "X" + main);
        x(kAudience, "X" + std::string(kAudience));
        x(kShareWidget, "X" + std::string(kShareWidget));
        InertButtonScripts(t);
        return t;
    };
    // A page goes through ChangeMarkup, which applies the change to its markup; code is changed
    // throughout.
    text = kind == TextKind::Page ? ChangeMarkup(text, inert) : inert(std::move(text));
}

bool IsTrackerScript(std::string_view fileName, std::string_view content) {
    // One sign is enough. The file name must match whole, so "sharebutton.js" is not caught by its
    // name.
    return Has(content, kAdTargeting) || Has(content, ".cookie") || Has(content, kShareWidget) ||
           Has(content, kAnalytics) || Same(fileName, "button.js");
}

}  // namespace capture
