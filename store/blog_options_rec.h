// All options of the open blog as one plain record. A dialog edits a copy and hands it
// back whole.
#pragma once
#include <array>
#include <cstdint>
#include <string>

namespace lark {

struct BlogOptionsRec {
  std::string BlogTitle;
  std::string BlogUrl;
  int32_t IndexEntries = 0;
  int32_t ArchiveByDate = 0;
  int32_t ArchiveByCategory = 0;
  int32_t EntryDateFormat = 0;
  std::string About;
  int32_t HtmlFormatting = 0;
  std::string IndexPageName;
  std::string ArchiveIndexPageName;
  int32_t ArticleIndexLink = 0;
  std::string ArticleIndexPageName;
  int32_t ArticleIndexGrouping = 0;
  int32_t HtmlExtension = 0;
  std::string CoolLinkCaption;
  std::string IndexPageCaption;
  std::string ArchiveIndexCaption;
  std::string ArticleIndexCaption;
  std::string ReadArticleCaption;
  std::string ParentSiteCaption;
  std::string ParentSiteUrl;
  std::string TemplateFile;
  std::string FtpSite;
  std::string FtpPort;
  std::string FtpTargetDirectory;
  std::string FtpUserid;
  std::string FtpPassword;  // plain in memory; protected in the blog file
  // The stored form of a password that cannot be opened on this account (FtpPassword
  // is then empty). Saves write it back unchanged until a new password is typed.
  std::string FtpPasswordUnreadable;
  int32_t FtpPassiveMode = 0;
  int32_t ShowFtpConversation = 0;
  // 0 plain FTP, 1 FTP with explicit TLS, 2 SFTP (publish/remote_site.h).
  int32_t ConnectionSecurity = 0;
  // PEM certificates trusted for an FTPS server besides the system's store; empty: none.
  std::string TrustedCertificateFile;
  int32_t SimultaneousUploads = 1;  // 1 to 8 FTP connections sending files at once
  std::string Rss091PageName;
  std::string Rss20PageName;
  std::string RssChannelTitle;
  std::string RssChannelLink;
  std::string RssDescription;
  int32_t RssItemText = 0;
  int32_t RssItemEntries = 0;
  int32_t Rss091Feed = 0;
  // For search engines and feed readers, each 1 when chosen (off in every older blog):
  int32_t AtomFeed = 0;     // atom.xml beside the RSS feeds
  int32_t JsonFeed = 0;     // feed.json beside the RSS feeds
  int32_t SitemapFile = 0;  // sitemap.xml and robots.txt
  int32_t HeadTags = 0;     // canonical address, description and sharing tags in pages
  int32_t SiteSearch = 0;   // a search page, its index and lunr.js
  std::string BackupLocation;
  int32_t BackupsToKeep = 0;
  std::string DefaultKeywords;
  std::string DefaultDescription;
  // The history of the entries: versions kept per entry (0 keeps none) and for how many
  // days (0: no limit of days).
  int32_t VersionsPerEntry = 50;
  int32_t VersionDays = 0;
  // 1: an entry dated after now is left out of every page, list and feed until its time
  // has come; 0 (every older blog): every entry is published at once.
  int32_t HoldFutureEntries = 0;
  std::array<std::string, 10> CustomTags;  // tags 1 to 10 at index 0 to 9
  std::string TitleArchiveByMonth;
  std::string TitleArticleIndex;
  std::string TitleDailyEntries;
  std::string TitleWeeklyEntries;
  int32_t ArticleIndexTeasers = 0;
  std::string CategoryIndexPageName;
  std::string CategoryIndexCaption;
  std::string TitleCategoryIndex;
  int32_t CategoryIndexInNavBar = 0;
  int32_t CategoryIndexTeasers = 0;
  int32_t ArchiveMetaDescription = 0;
  std::string PageNamePrefix;
  int32_t PublishingLocation = 0;
  std::string FileCopyDestination;
  int32_t RecentEntriesOnHomePage = 0;
  std::string RecentEntriesPageName;
  std::string RecentEntriesLinkCaption;
  std::string RecentEntriesPageTitle;
  int32_t RecentEntriesInNavBar = 0;
  int32_t ArticleListStyle = 0;
  int32_t CategoryListStyle = 0;

  bool operator==(const BlogOptionsRec&) const = default;
};

}  // namespace lark
