// The references a saved page must not fetch (advertising, tracking and
// social widgets) and the texts that make what is left of them inert. One
// table of names serves every scanner; each scanner's list keeps its own
// order and conditions, because they differ on purpose.
#pragma once

#include <string>
#include <string_view>

#include "capture/parse/parse_rewrite.h"

namespace capture {

// The names by their role. Each is matched as a case-blind substring, except
// the social network's short form, which must stand as a host label or a
// path segment of its own.
namespace roles {
inline constexpr std::string_view kAdInText = "intellitxt";          // in-text advertising
inline constexpr std::string_view kAdLoginHost = "pubads.g.doubleclick.net";  // deleted from texts
inline constexpr std::string_view kSearchCompany = "google";
inline constexpr std::string_view kShareWidget = "addthis";
inline constexpr std::string_view kShareWidgetScript = "addthis_widget.js";
inline constexpr std::string_view kNewsVoting = "digg";
inline constexpr std::string_view kNewsVotingButton = "diggthis";
inline constexpr std::string_view kSocialNetwork = "facebook";
inline constexpr std::string_view kSocialShort = "fb";
inline constexpr std::string_view kMicroBlog = "twitter";
inline constexpr std::string_view kMicroBlogShort = "twimg";
inline constexpr std::string_view kAdNetwork = "doubleclick";
inline constexpr std::string_view kRecommendation = "outbrain";
inline constexpr std::string_view kRecommendButton = "stumbleupon";
inline constexpr std::string_view kCommentWidget = "disqus";
inline constexpr std::string_view kAdServer = "adserver.";          // with "src=": a redirect
inline constexpr std::string_view kSocialConnectHost = "connect.facebook.net";
inline constexpr std::string_view kSearchMainHost = "google-analytics.com";
inline constexpr std::string_view kAudience = "quantserve";
inline constexpr std::string_view kBehaviouralTracker = "revsci";
inline constexpr std::string_view kAdTargeting = "googlesyndication";
inline constexpr std::string_view kAnalytics = "google-analytics";
inline constexpr std::string_view kVideoSite = "youtube";
inline constexpr std::string_view kVideoSite2 = "vimeo";
}  // namespace roles

// True when the social network's short form stands in the reference as a
// host label ("fb.me") or a path segment ("/fb/"), not inside a word.
bool HasSocialShort(std::string_view reference);

// The first pass's skip list (tests 1 to 19): True means pass the reference
// over.
bool SkipInFirstPass(std::string_view found);
// Test 20: an advertising server's address that itself holds "src=".
bool IsAdRedirect(std::string_view reference);

// The script scanner's host list and the two tests after it: True means
// pass over.
bool SkipByHostList(std::string_view reference);
// The script reference finder's two groups of its skip chain.
bool SkipInScriptFinder(std::string_view reference);
// The frame-page scanner's tests 2 to 18 (the login test and the page's own
// name are its own).
bool SkipInFramePage(std::string_view reference);

// The inerting list: tracker and widget names get an "X" in front (in a
// page, in its markup alone: an article that names them keeps its words).
void ApplyXList(std::string& text, TextKind kind = TextKind::Code);

// True when a saved script is to be turned into a comment: its content
// reads cookies or names a tracker or the share widget, or it is the share
// button's script.
bool IsTrackerScript(std::string_view fileName, std::string_view content);

}  // namespace capture
