// Text as the machine-read files of a site need it (feeds, the sitemap, the head tags of
// pages): UTF-8 that XML 1.0 and JSON readers accept, escaped for where it goes, and dates
// in the forms those formats name.
//
// Blog texts are bytes as typed: UTF-8, or Windows-1252 in older blog files, now and then
// with a control character pasted in. Bytes that are not UTF-8 are taken as Windows-1252;
// characters that XML 1.0 forbids (C0 controls but tab, line feed and carriage return;
// U+FFFE, U+FFFF) become U+FFFD, counted in *replaced so that the run can say which entry
// held them. A single such character would make a whole feed unreadable.
#pragma once
#include <string>
#include <string_view>

#include "base/date_time.h"

namespace lark {

// UTF-8 a reader accepts, unescaped.
std::string FeedUtf8(std::string_view text, int* replaced = nullptr);
// FeedUtf8, then & < > " ' as XML entities.
std::string EscapeXml(std::string_view text, int* replaced = nullptr);
// FeedUtf8 as the inside of a JSON string: quote, backslash and controls escaped.
std::string EscapeJson(std::string_view text, int* replaced = nullptr);

// "2008-05-05T14:07:00+02:00" (RFC 3339, also the W3C date form of sitemaps).
std::string Rfc3339Date(const DateTime& local, int utcOffsetMinutes);

// A site-relative address made safe for a URL: bytes outside the characters a URL may
// hold as they are (spaces, non-ASCII, quotes, ...) are percent-encoded; '#', '/', '%'
// and the other reserved characters are kept, so an address that is already encoded
// stays as it is.
std::string EncodeAddress(std::string_view address);

// The blog's address as every absolute address of the site begins: option "Blog Url"
// trimmed, with a "/" added when it is longer than one character and has none.
std::string SiteBase(const std::string& blogUrl);

// A feed reader follows https links as readily as http ones.
bool LooksLikeHttpAddress(const std::string& address);

}  // namespace lark
