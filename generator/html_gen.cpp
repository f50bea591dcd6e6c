#include "generator/html_gen.h"

#include <chrono>
#include <cstdio>
#include <exception>
#include <future>
#include <memory>
#include <optional>
#include <unordered_map>
#include <utility>
#include <vector>

#include "base/errors.h"
#include "base/job_stopped.h"
#include "generator/archive_pages.h"
#include "generator/entry_pages.h"
#include "generator/entry_render.h"
#include "generator/entry_text.h"
#include "generator/feed_text.h"
#include "generator/head_tags.h"
#include "generator/held_entries.h"
#include "store/output_folder.h"
#include "generator/entry_kinds.h"
#include "generator/page_pipeline.h"
#include "generator/page_tracking.h"
#include "generator/picture_copies.h"
#include "generator/rss_feed.h"
#include "generator/run_threads.h"
#include "generator/site_lists.h"
#include "generator/site_search.h"
#include "generator/sitemap.h"
#include "generator/texts_ahead.h"
#include "store/category_rows.h"
#include "store/due_check.h"
#include "store/entries.h"
#include "base/text.h"
#include "templates/expand.h"
#include "templates/package.h"

namespace lark {

namespace fs = std::filesystem;

namespace {

class GenerationRun final : public PageSink {
 public:
  GenerationRun(BlogDb& blog, JobContext& job, const GenerationSettings& settings)
      : threads_(settings.threads), blog_(blog), db_(blog), o_(EffectiveOptions(blog.options())),
        programFolder_(blog.programFolder()), job_(job), inTurnLog_(job.log), log_(inTurnLog_) {}

  ~GenerationRun() {
    // Whatever still reads the entries is gone first (a run that ended has stopped them).
    ahead_.reset();
    stopPipeline();
    // The entries and their texts were made on the reading threads, and letting them go
    // is tens of thousands of frees of other threads' memory: a thread of its own does it
    // while this one lets go of the page table.
    try {
      std::future<void> letGo = threads_.side<void>(
          [entries = std::move(entries_), texts = std::move(packedTexts_)]() mutable {
            std::vector<BlogRec>().swap(entries);
            std::vector<std::string>().swap(texts);
          });
      tracker_.reset();
      letGo.get();
    } catch (...) {
      // No thread to be had: the members go as they would have.
    }
  }

  GenerationResult run();

  void writePage(const std::string& name, std::string_view text) override {
    checkCancel();
    auto job = std::make_unique<PageJob>();
    job->name = name;
    job->raw = std::string(text);
    handOver(std::move(job));
  }

  void writeTemplatePage(const std::string& name, PageText text, templatePageVars page,
                         const templateGlobalVars& site) override {
    checkCancel();
    auto job = std::make_unique<PageJob>();
    job->name = name;
    job->templated = true;
    job->text = std::move(text);
    job->page = std::move(page);
    job->site = &site;
    job->leftovers = std::move(leftovers_);
    handOver(std::move(job));
  }

  void pageTooLarge(const std::string& name) override {
    // Also called while a page is taken back: straight to the log.
    job_.log.red("*** Error: " + name +
                 " would grow past 64 MB, or past a million variables put in by other "
                 "variables (do custom tags hold copies of each other?); it was not written ***");
    tracker_->KeepPageAsItWas(name);
  }

 private:
  void handOver(std::unique_ptr<PageJob> job) {
    const PageTracker::Found* found = std::exchange(nextFound_, nullptr);
    // The pages of single entries got theirs with their entry's description and picture.
    if (job->templated && o_.HeadTags == 1 && job->page.headTags.empty())
      SetHeadTags(o_, job->page, job->name, {}, false);
    if (!pipeline_) {
      FinishPageJob(*job);
      takeBack(*job);
      return;
    }
    if (pipeline_->underWay(job->name)) pipeline_->drain();
    job->ahead = tracker_->writeAheadFor(job->name, found);
    pipeline_->handOver(std::move(job));
  }
  // On the run's thread, in the order the pages were made.
  void takeBack(PageJob& job) {
    // A page is reached only here: one taken back after the job was cancelled is not.
    if (!job.tooLarge) checkCancel();
    if (job.failure) std::rethrow_exception(job.failure);
    if (job.tooLarge) {
      pageTooLarge(job.name);
      return;
    }
    job.reached = true;
    tracker_->WriteTrackedPage(job.name, job.finished, job.crc, job.written, &job.ahead);
  }
  void takeBackAll() {
    if (pipeline_) pipeline_->drain();
  }
  // The tracker for a direct use: every page handed over has been taken back first.
  PageTracker& tracker() {
    takeBackAll();
    return *tracker_;
  }
  void startPipeline() {
    // On one CPU every page is finished and taken back as it is handed over.
    if (threads_.pageWorkers() == 0) return;
    pipeline_ = std::make_unique<PagePipeline>(threads_.pool(), threads_.pageWorkers(),
                                               [this](PageJob& job) { takeBack(job); });
    inTurnLog_.follow(pipeline_.get());
  }
  void stopPipeline() {
    inTurnLog_.follow(nullptr);
    if (pipeline_) pipeline_->stop();
    pipeline_.reset();
  }

  bool generate();
  template <class Step>
  void phase(const char* name, Step&& step) {
    const auto start = std::chrono::steady_clock::now();
    auto timed = [&] {
      const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
      result_.phases.push_back({name, took.count()});
    };
    try {
      step();
    } catch (...) {
      timed();
      result_.stoppedIn = name;
      throw;
    }
    timed();
  }
  void reportUnfinished();
  const RenderContext& rc() const { return *rc_; }
  void checkCancel() const {
    if (job_.cancelled()) throw JobStopped("generation");
  }

  templateEntryVars record(const BlogRec& e) const { return FillEntryRecord(e, rc()); }

  // The texts of the entries stay packed (as stored) for the run; an entry's text is
  // unpacked while the entry is being rendered and let go afterwards, so a run over a
  // large blog holds one text at a time instead of all of them.
  class TextInUse {
   public:
    // entry is one of run.entries_.
    TextInUse(GenerationRun& run, const BlogRec& entry)
        : i_(static_cast<std::size_t>(&entry - run.entries_.data())), e_(run.entries_[i_]) {
      const std::string& packed = run.packedTexts_[i_];
      if (!packed.empty() && e_.BlogText.empty()) {
        e_.BlogText = run.ahead_ ? run.ahead_->take(i_) : UnpackText(packed);
        unpacked_ = true;
      }
    }
    ~TextInUse() {
      // Swapped, not assigned: assigning an empty string keeps the old buffer.
      if (unpacked_) std::string().swap(e_.BlogText);
    }
    TextInUse(const TextInUse&) = delete;
    TextInUse& operator=(const TextInUse&) = delete;
    // Whether the text came from the texts ahead (so what they prepared may be read).
    bool unpacked() const { return unpacked_; }
    // The text, for someone else to let go.
    std::string release() {
      std::string text = std::move(e_.BlogText);
      e_.BlogText.clear();
      unpacked_ = false;
      return text;
    }

   private:
    // The place in both entries_ and packedTexts_, found by pointer difference; a copy of an entry
    // would give a meaningless index.
    std::size_t i_;
    BlogRec& e_;
    bool unpacked_ = false;
  };

  PageText templatePage(int templateNo, const templateEntryVars& entry) const {
    return TemplatePageText(package_, templateNo, entry);
  }
  void writeIndexPage(const std::string& name, const std::string& title, const std::string& body,
                      const templateGlobalVars& site);
  void writeIndexPages(const SiteLists& lists);
  void writeCategoryPage(const CategoryRow& c, const SiteLists& lists);

  void writeArchiveAndEntryPages();
  // From when everything an article's page is made of is known (the lists done): the
  // texts unpacked and the articles prepared ahead of the walk.
  void startTextsAhead();
  // What the threads that unpack the texts ahead of the walk make of an article with
  // its text (or the walk, when they did not), let go on a page worker with the page.
  struct PreparedArticle final : PageLeftovers {
    ArticlePage made;
    PageTracker::Found found;  // the page's row, looked up ahead (see PageTracker::Frozen)
    std::string text;  // the entry's, kept with the rest to be let go together
  };
  void prepareArticle(std::size_t i, const std::string& text);
  EntryPageInputs entryInputs() const {
    return EntryPageInputs{rc(), package_, site_, categories_, categoryIndex_};
  }
  void setFeedLinks();
  void writeSitemap();
  void writeSearch();

  void writeHomeFeedsAndRecentPage();

  const RunThreads threads_;
  BlogDb& blog_;
  StoreHandle db_;
  // The run's own copy with every fallback in place (EffectiveOptions), never changed.
  const BlogOptionsRec o_;
  fs::path programFolder_;
  JobContext& job_;
  InTurnLog inTurnLog_;
  Log& log_;

  fs::path outputFolder_;
  LocaleNames names_;
  // plan_ and rc_ stay empty until generate() fills them, plan_ first because rc_ is built from
  // it.
  std::optional<PagePlan> plan_;
  std::optional<RenderContext> rc_;
  TemplatePackage package_;
  std::unique_ptr<PageTracker> tracker_;

  templateGlobalVars site_;
  std::vector<BlogRec> entries_;  // newest first, the display order
  std::vector<std::string> packedTexts_;  // by entry, see TextInUse
  DateTime inputsTime_;  // "now" for the held entries
  std::vector<std::size_t> archiveWalk_;
  // By entry, written by the threads of ahead_ (see TextsAhead::Also).
  std::vector<std::unique_ptr<PreparedArticle>> prepared_;
  // What the next page handed over was made from: its worker lets it go, so that the
  // memory the threads ahead took goes back on another thread than the walk's.
  std::unique_ptr<PageLeftovers> leftovers_;
  // The page table as it was before the walk, for the threads of ahead_ to look in, and
  // what they found for the next page handed over.
  std::unique_ptr<PageTracker::Frozen> frozen_;
  const PageTracker::Found* nextFound_ = nullptr;
  std::vector<CategoryRow> categories_;
  // From CategoryKey to the position in categories_. If a key occurs twice the first row wins, as
  // emplace does not overwrite.
  std::unordered_map<int32_t, std::size_t> categoryIndex_;

  bool homeOverwritten_ = false;
  const BlogRec* homeHead_ = nullptr;
  const BlogRec* recentHead_ = nullptr;
  // The entries the site's search finds, gathered on the archive walk (which has every
  // text unpacked in turn); only when the blog asks for a search.
  std::optional<SiteSearch> search_;

  GenerationResult result_;
  // While the archive and entry pages are written; after everything its threads read,
  // so that they are gone first.
  std::optional<TextsAhead> ahead_;
  // Last, so that its workers are gone before anything they read.
  std::unique_ptr<PagePipeline> pipeline_;
};

GenerationResult GenerationRun::run() {
  log_.clear();
  log_.plain("Generating HTML");
  outputFolder_ = OutputFolder(blog_);
  // One tracker for the whole run. It saves the rows of the files written as it goes, and
  // only a run that reaches its end saves the rows it did not produce (as orphans): a run
  // that stops leaves them as they were.
  tracker_ = std::make_unique<PageTracker>(db_, outputFolder_, log_);
  tracker_->setProgress(job_.progress);
  try {
    result_.reachedEnd = generate();
    if (!result_.reachedEnd) reportUnfinished();
    return result_;
  } catch (const std::exception& e) {
    // Whatever stopped the run: a medium that takes no more files, a damaged blog, no
    // memory, the user. The rows reached are saved before the message says so; pages
    // finished but not yet taken back are let go (as those of a run that stopped). The
    // threads that read ahead stop first: they read the tracker's table.
    ahead_.reset();
    stopPipeline();
    result_.counts = tracker_->counts();
    tracker_.reset();
    if (IsJobStopped(e)) {
      // Asked for: no error, the job's last line says what was kept.
      const int files = result_.counts.filesChanged + result_.counts.picturesChanged;
      std::throw_with_nested(GenerationStopped(
          JobStopped(std::to_string(result_.counts.pagesChanged) +
                     (result_.counts.pagesChanged == 1 ? " page" : " pages") + " and " + std::to_string(files) +
                     (files == 1 ? " file" : " files") +
                     " written and kept; the pages not reached keep their previous state.")
              .what(),
          result_));
    }
    log_.red(std::string("*** Error: ") + e.what() + " ***");
    reportUnfinished();
    std::throw_with_nested(GenerationStopped(e.what(), result_));
  }
}

void GenerationRun::reportUnfinished() {
  log_.red(
      "*** Generation did not finish. The pages it did not reach keep their previous state; "
      "publishing will send only what was finished. ***");
}

// The run's steps, in order. Each is a phase: timed into the result, and named there
// when it is the one that stopped the run (its error's own words are what the log shows).
bool GenerationRun::generate() {
  const std::string shownFolder = (outputFolder_ / "").string();
  // Declared before what reads them, so that whatever still runs beside the run's thread
  // after a failure is gone before they are.
  std::optional<EntriesReading> reading;
  std::optional<SiteLists> lists;
  std::future<void> listing;
  std::future<std::unique_ptr<PageTracker::Frozen>> freezing;

  phase("read the page table", [&] {
    // The entries are read by connections of their own while this one reads the page
    // table and the package is loaded; they are done before anything is written.
    reading.emplace(db_, true, threads_.pool(), threads_.entryReaders());
    // Nothing writes to the output folder before the package's files go through the
    // tracker.
    if (!threads_.oneThread()) tracker_->listFolderAhead(threads_.pool());
    tracker_->ClearGeneratedMarks();
  });

  bool folderMade = false;
  phase("create the output folder", [&] {
    std::error_code ec;
    fs::create_directories(outputFolder_, ec);
    folderMade = !ec && fs::is_directory(outputFolder_);
  });
  if (!folderMade) {
    job_.prompt.error("Cannot create " + shownFolder);
    return false;
  }
  log_.plain("Output Location is " + shownFolder);

  phase("load the template package", [&] {
    LoadTemplatePackageForRun(package_, programFolder_, o_.TemplateFile, log_, job_.prompt);
    reading->wait();
  });

  // From here on the options, the plan, the site record, the entries and the categories
  // are the run's inputs: read, never changed, by every step after this one.
  phase("gather the run's inputs", [&] {
    plan_.emplace(PagePlan::FromOptions(o_));
    rc_.emplace(RenderContext{o_, *plan_, names_});
    result_.site = SiteLocation{
        outputFolder_, plan_->prefix(), plan_->extension(),
        plan_->homePage(outputFolder_, o_.IndexPageName)};
    site_ = BuildSiteRecord(o_, *plan_);
    setFeedLinks();
    if (o_.SiteSearch == 1) {
      search_.emplace();
      site_.searchHref = plan_->searchPage();
    }
    entries_ = reading->finish(&packedTexts_);
    // Held entries are left out here, once, so no page, list or feed can show them.
    inputsTime_ = job_.clock.now();
    DropHeldEntries(o_, inputsTime_, entries_, packedTexts_);
    categories_ = ReadCategoryRows(db_);
    for (std::size_t i = 0; i < categories_.size(); ++i)
      categoryIndex_.emplace(categories_[i].CategoryKey, i);
  });

  phase("make the lists and extract the package's files", [&] {
    // The lists are made beside this thread while it extracts the package's files and
    // the page table is frozen for the walk: the lists read only the entries, the
    // categories and the options, write only the site record, and log nothing, and
    // nothing else touches those meanwhile.
    lists.emplace(rc(), site_);
    listing = threads_.side<void>([this, &lists] {
      // The categories' lists beside the others (see SiteLists::addToCategories).
      std::future<void> categoryListing = threads_.side<void>([this, &lists] {
        for (const BlogRec& e : entries_) lists->addToCategories(e);
      });
      for (const BlogRec& e : entries_) {
        // Of the texts, the lists only look at those of static pages (a page without
        // text can be a menu entry that leads to another site).
        std::optional<TextInUse> text;
        if (e.BlogPageType == kStaticPage) text.emplace(*this, e);
        lists->addToSiteLists(e);
      }
      categoryListing.get();
      lists->finish(categories_);
    });
    ExtractTemplateFiles(package_, db_, *tracker_, log_, job_.prompt);
    tracker_->loadAndList();
    // The page table is frozen only for the threads that prepare articles ahead.
    if (threads_.textThreads() > 0)
      freezing = threads_.side<std::unique_ptr<PageTracker::Frozen>>(
          [this] { return tracker_->freeze(); });
    startPipeline();
    listing.get();
    if (freezing.valid()) frozen_ = freezing.get();
    checkCancel();
    // The index pages are made while the first texts are unpacked.
    if (!entries_.empty()) startTextsAhead();
  });

  // A phase ends with its pages taken back, so that what stops the run on a page stops
  // it in that page's phase on any number of threads.
  phase("index pages", [&] {
    writeIndexPages(*lists);
    takeBackAll();
  });
  phase("archive pages and pages of single entries", [&] {
    writeArchiveAndEntryPages();
    takeBackAll();
  });
  phase("home page, feeds and recent entries page", [&] {
    writeHomeFeedsAndRecentPage();
    writeSitemap();
    writeSearch();
    takeBackAll();
    stopPipeline();
  });
  phase("pictures and extra files", [&] {
    const std::vector<StoredItem> pictures = tracker_->CopyTrackedPictures();
    if (o_.ResponsivePictures == 1)
      MakePictureCopies(db_, *tracker_, pictures, o_, threads_, log_, [this] { checkCancel(); });
    tracker_->CopyTrackedFiles(plan_->pageName(o_.IndexPageName));
  });
  phase("orphans", [&] {
    tracker_->RemoveOrphanPages();
    tracker_->FinishRun();
    // Every entry dated up to the inputs' time is now on the site.
    RecordDueCheck(db_, inputsTime_);
  });

  result_.counts = tracker_->counts();
  const PageCounts& n = result_.counts;
  log_.plain("Output Location: " + shownFolder);
  log_.plain("Added or Changed: " + std::to_string(n.pagesChanged) + " pages, " +
             std::to_string(n.filesChanged + n.picturesChanged) +
             " files and pictures ");
  log_.plain("Removed: " + std::to_string(n.pagesRemoved) + " pages ");
  log_.plain("Done!");
  return true;
}

// ---- index pages --------------------------------------------------------------------

void GenerationRun::writeIndexPage(const std::string& name, const std::string& title,
                                   const std::string& body, const templateGlobalVars& site) {
  // A made-up entry carries the title and the list, so an index page goes through the same slices
  // as a real entry.
  templateEntryVars pseudo;
  pseudo.title = title;
  pseudo.text = body;
  templatePageVars page;
  page.title = title;
  page.pageKind = kPageKindIndex;
  // The menu and parent links come from site_, not from the record passed in, whose lists may have
  // been emptied by the caller.
  page.menuTree = MenuTreeTop(site_);
  page.parentLink = site_.indexLink;
  page.parentHref = site_.indexHref;
  SetListPageMetaTags(page, o_);
  writeTemplatePage(plan_->pageName(name), templatePage(kArchiveIndexTemplate, pseudo), page,
                    site);
}

void GenerationRun::writeIndexPages(const SiteLists& lists) {
  // These two pages show the site record without their own list. The list is set aside
  // from the record for the time of its page (which reads the record until it is taken
  // back) rather than the whole record copied: the other lists in it are large. The
  // threads ahead read none of the lists.
  {
    std::string column = std::exchange(site_.monthLinksColumn, {});
    std::string row = std::exchange(site_.monthLinksRow, {});
    writeIndexPage(o_.ArchiveIndexPageName, o_.TitleArchiveByMonth, column, site_);
    takeBackAll();
    site_.monthLinksColumn = std::move(column);
    site_.monthLinksRow = std::move(row);
  }
  {
    std::string column = std::exchange(site_.articleLinksColumn, {});
    std::string row = std::exchange(site_.articleLinksRow, {});
    writeIndexPage(o_.ArticleIndexPageName, o_.TitleArticleIndex, site_.articleIndexBody, site_);
    takeBackAll();
    site_.articleLinksColumn = std::move(column);
    site_.articleLinksRow = std::move(row);
  }
  if (o_.ArchiveByCategory == 3) return;
  for (const CategoryRow& c : categories_) writeCategoryPage(c, lists);
  writeIndexPage(o_.CategoryIndexPageName, Trim(o_.TitleCategoryIndex),
                 ApplyCategoryListStyle(site_.categoryLinksColumn, o_.CategoryListStyle, false),
                 site_);
}

// Presents the category as an entry so that the archive index template can show it: its columns
// fill the matching record fields, and its own text comes before the list of its entries.
void GenerationRun::writeCategoryPage(const CategoryRow& c, const SiteLists& lists) {
  templateEntryVars pseudo;
  pseudo.title = Trim(c.CategoryTitle);
  pseudo.text = Trim(c.CategoryText);
  if (!pseudo.text.empty()) pseudo.text += "<p>";
  pseudo.text +=
      ApplyCategoryListStyle(lists.categoryEntries(c.CategoryKey), o_.CategoryListStyle, true);
  pseudo.teaser = Trim(c.CategoryTeaser);
  pseudo.keywords = Trim(c.CategoryKeywords);
  pseudo.sidebar = Trim(c.CategorySidebar);
  pseudo.customField1 = Trim(c.CategoryExtra1);
  pseudo.customField2 = Trim(c.CategoryExtra2);
  pseudo.customTitle1 = Trim(c.CategoryTitle1);
  pseudo.customTitle2 = Trim(c.CategoryTitle2);
  pseudo.metaDescription = Trim(c.CategoryMetaDesc);

  templatePageVars page;
  page.title = pseudo.title;
  page.pageKind = kPageKindIndex;
  page.menuTree = MenuTreeTop(site_) + " : " + site_.categoryIndexLink;
  page.parentLink = site_.indexLink;
  page.parentHref = site_.indexHref;
  page.metaKeywords = !c.CategoryKeywords.empty()  ? c.CategoryKeywords
                      : !o_.DefaultKeywords.empty() ? o_.DefaultKeywords
                                                    : page.title;
  page.metaDescription = c.CategoryMetaDesc.empty() ? page.title : c.CategoryMetaDesc;
  // The default description goes in front. With the default "My blog", a category titled "Travel"
  // that has no description of its own gets "My blog Travel".
  if (o_.ArchiveMetaDescription == 1 && !o_.DefaultDescription.empty())
    page.metaDescription = o_.DefaultDescription + " " + page.metaDescription;
  writeTemplatePage(plan_->pageName(Trim(c.CategoryName)),
                    templatePage(kArchiveIndexTemplate, pseudo), page, site_);
}

// ---- second pass: archive pages and pages of single entries -----------------------

void GenerationRun::startTextsAhead() {
  // On one CPU the walk unpacks each text itself when it reaches the entry.
  if (threads_.textThreads() == 0) return;
  // Oldest first, the order of the walk.
  archiveWalk_.resize(entries_.size());
  for (std::size_t p = 0; p < entries_.size(); ++p) archiveWalk_[p] = entries_.size() - 1 - p;
  prepared_.clear();
  prepared_.resize(entries_.size());
  ahead_.emplace(packedTexts_, archiveWalk_, threads_.pool(), threads_.textThreads(),
                 [this](std::size_t i, const std::string& text) { prepareArticle(i, text); });
}

void GenerationRun::writeArchiveAndEntryPages() {
  // A blog without entries has no period to archive; it gets no archive page.
  if (entries_.empty()) return;
  ArchivePages archive(rc(), package_, site_, *this);
  if (!ahead_) startTextsAhead();
  {
    const TextInUse text(*this, entries_.back());
    archive.begin(entries_.back(), record(entries_.back()));
  }
  for (auto it = entries_.rbegin(); it != entries_.rend(); ++it) {
    const BlogRec& e = *it;
    checkCancel();
    TextInUse text(*this, e);
    const EntryKind& kind = EntryKindOf(e.BlogPageType);
    if (search_ && kind.searched)
      search_->add(e.BlogTitle, e.BlogPageType == kBlogEntry ? plan_->entryAddress(e) : plan_->entryPage(e),
                   e.BlogDateTime, FormatEntryText(e.BlogText, EntryFormatOf(o_.HtmlFormatting)));
    // An article is made once, ahead of the walk or here, and its record, its part of
    // the archive page and its own page all come from that one making.
    std::unique_ptr<PreparedArticle> prepared;
    if (text.unpacked() && !prepared_.empty())
      prepared = std::move(prepared_[static_cast<std::size_t>(&e - entries_.data())]);
    if (!prepared && e.BlogPageType == kArticlePage) {
      prepared = std::make_unique<PreparedArticle>();
      prepared->made = MakeArticlePage(entryInputs(), e, e.BlogText);
    }
    if (prepared)
      archive.add(e, prepared->made.record, &prepared->made.archivePart);
    else if (kind.listed)
      archive.add(e, record(e));
    if (kind.head) {
      const BlogRec*& head = e.BlogPageType == kHomePage ? homeHead_ : recentHead_;
      if (!head)
        head = &e;
      else
        log_.red(e.BlogPageType == kHomePage
                     ? "*** Error: Duplicate Home Page entry will be skipped ***"
                     : "*** Error: Duplicate Recent Entries page will be skipped ***");
    }
    if (!kind.build) continue;
    ArticlePage* made = nullptr;
    if (prepared) {
      // The worker that finishes the page lets go of what it was made of.
      made = &prepared->made;
      nextFound_ = &prepared->found;
      if (text.unpacked()) prepared->text = text.release();
      leftovers_ = std::move(prepared);
    }
    const EntryPageOutcome outcome = kind.build(entryInputs(), e, made, *this, log_);
    if (outcome.homeOverwritten) homeOverwritten_ = true;
    leftovers_.reset();
    nextFound_ = nullptr;
  }
  const TextInUse text(*this, entries_.front());
  archive.end(record(entries_.front()));
  ahead_.reset();
  prepared_.clear();
  frozen_.reset();
}

void GenerationRun::setFeedLinks() {
  if (o_.AtomFeed == 1) site_.atomHref = plan_->atomFeed();
  if (o_.JsonFeed == 1) site_.jsonFeedHref = plan_->jsonFeed();
  site_.feedHeadLinks = FeedHeadLinks(
      o_.RssChannelTitle.empty() ? o_.BlogTitle : o_.RssChannelTitle, site_.atomHref,
      site_.jsonFeedHref);
}

void GenerationRun::writeSearch() {
  if (!search_) return;
  const std::string index = plan_->searchIndex();
  writePage(index, search_->indexScript());
  writePage(PagePlan::searchScript(), LunrScript());
  templateEntryVars pseudo;
  pseudo.title = "Search";
  pseudo.text = SiteSearch::PageBody(index);
  templatePageVars page;
  page.title = pseudo.title;
  page.pageKind = kPageKindStatic;
  page.menuTree = MenuTreeTop(site_);
  page.parentLink = site_.indexLink;
  page.parentHref = site_.indexHref;
  SetListPageMetaTags(page, o_);
  writeTemplatePage(site_.searchHref, templatePage(kStaticPagesTemplate, pseudo), page, site_);
}

void GenerationRun::writeSitemap() {
  if (o_.SitemapFile != 1) return;
  const std::string base = SiteBase(o_.BlogUrl);
  if (!LooksLikeHttpAddress(base))
    log_.red("*** Warning: sitemap.xml and robots.txt need whole addresses: please enter a valid "
             "BLOG URL in BASIC OPTIONS, for example http://www.example.com/blog/ ***");
  for (const FeedFile& f :
       SitemapFiles(ReachablePages(entries_, categories_, o_, *plan_), base, job_.clock))
    writePage(f.name, f.text);
  writePage(PagePlan::robots(), RobotsText(base));
}

// On a thread of ahead_: reads the entry's fields but its text (the walk fills that in
// for the entries it has reached) and what stays as it is during the walk.
void GenerationRun::prepareArticle(std::size_t i, const std::string& text) {
  const BlogRec& e = entries_[i];
  if (e.BlogPageType != kArticlePage || packedTexts_[i].empty()) return;
  auto prepared = std::make_unique<PreparedArticle>();
  prepared->made = MakeArticlePage(entryInputs(), e, text);
  prepared->found = frozen_->find(prepared->made.name);
  prepared_[i] = std::move(prepared);
}

// ---- third pass: home page, feeds, recent entries page ------------------------------

void GenerationRun::writeHomeFeedsAndRecentPage() {
  const int v = o_.IndexEntries;
  const bool listOnHome = o_.RecentEntriesOnHomePage == 1;
  const PeriodKind kind = plan_->entryPeriodKind();

  RssFeeds feeds(o_, *plan_, log_, job_.clock);
  feeds.StartFeeds(entries_.empty() ? DateTime{} : entries_.front().BlogDateTime);
  const int feedLimit = feeds.itemLimit();

  auto headRecord = [this](const BlogRec* head) {
    if (!head) return templateEntryVars{};
    const TextInUse text(*this, *head);
    return record(*head);
  };
  const templateEntryVars home = headRecord(homeHead_);
  const templateEntryVars recent = headRecord(recentHead_);
  PageText homeText, recentText;
  homeText.append(package_, kHomePageTemplate, kStartOfPage, home);
  if (!home.text.empty()) homeText.append(package_, kHomePageTemplate, kArticleSlice, home);
  if (listOnHome) homeText.append(package_, kHomePageTemplate, kBeforeEntries, home);
  recentText.append(package_, kStaticPagesTemplate, kStartOfPage, recent);
  if (!recent.text.empty())
    recentText.append(package_, kStaticPagesTemplate, kArticleSlice, recent);
  recentText.append(package_, kStaticPagesTemplate, kBeforeEntries, recent);

  int homeCount = 0;
  int fed = 0;
  Period homePrior;
  for (const BlogRec& e : entries_) {
    // Past the home page's entries and the feeds' items nothing else is listed.
    if (homeCount > v && fed >= feedLimit) break;
    const TextInUse text(*this, e);
    if (v >= homeCount) homePrior = PeriodOf(kind, e.BlogDateTime, names_);
    const bool listed = EntryKindOf(e.BlogPageType).listed;
    std::optional<templateEntryVars> r;
    if (listed && v >= homeCount) {
      ++homeCount;
      if (listOnHome) {
        r = record(e);
        homeText.append(package_, kHomePageTemplate, kEachEntry, *r);
      }
    }
    if (feeds.wantsItem(e.BlogPageType) && fed < feedLimit) {
      FeedItem item;
      item.type = e.BlogPageType;
      item.key = e.BlogKey;
      item.title = e.BlogTitle;
      item.address = plan_->entryAddress(e);
      item.date = e.BlogDateTime;
      item.summary = SummarizeText(e.BlogText);
      item.formattedText = FormatEntryText(e.BlogText, EntryFormatOf(o_.HtmlFormatting));
      item.formattedSummary = SummarizeText(item.formattedText);
      item.relatedUrl = e.BlogCoolURL;
      feeds.AddFeedItem(item);
      ++fed;
    }
    if (listed && v >= homeCount) {
      if (!r) r = record(e);
      recentText.append(package_, kStaticPagesTemplate, kEachEntry, *r);
    }
  }

  std::string priorLink, priorHref;
  if (homePrior.number != 0) {
    priorHref = plan_->periodPage(kind, homePrior.number);
    priorLink = MenuLink(priorHref, homePrior.label) + " ";
  }

  if (!homeOverwritten_) {
    templatePageVars page;
    const std::string headTitle = Trim(home.title);
    page.title = headTitle.empty() ? o_.BlogTitle : headTitle;
    page.pageKind = kPageKindHome;
    page.menuTree = MenuTreeTop(site_);
    if (listOnHome) {
      homeText.append(package_, kHomePageTemplate, kAfterEntries, home);
      page.priorLink = priorLink;
      page.priorHref = priorHref;
    }
    homeText.append(package_, kHomePageTemplate, kEndOfPage, home);
    SetListPageMetaTags(page, o_);
    writeTemplatePage(plan_->pageName(o_.IndexPageName), homeText, page, site_);
  }

  feeds.FinishFeeds(tracker());

  templatePageVars page;
  const std::string headTitle = Trim(recent.title);
  page.title = headTitle.empty() ? o_.RecentEntriesPageTitle : headTitle;
  page.pageKind = kPageKindStatic;
  page.menuTree = MenuTreeTop(site_);
  page.priorLink = priorLink;
  page.priorHref = priorHref;
  SetListPageMetaTags(page, o_);
  recentText.append(package_, kStaticPagesTemplate, kAfterEntries, recent);
  recentText.append(package_, kStaticPagesTemplate, kEndOfPage, recent);
  writeTemplatePage(plan_->pageName(o_.RecentEntriesPageName), recentText, page, site_);
}

}  // namespace

// One page, no files and 0.44 seconds give "Generated 1 page and 0 files in 0.4 s".
std::string GenerationSummaryLine(const PageCounts& counts, double seconds) {
  const int files = counts.filesChanged + counts.picturesChanged;
  char time[32];
  std::snprintf(time, sizeof time, "%.1f", seconds);
  return "Generated " + std::to_string(counts.pagesChanged) +
         (counts.pagesChanged == 1 ? " page" : " pages") + " and " + std::to_string(files) +
         (files == 1 ? " file" : " files") + " in " + time + " s";
}

GenerationResult GeneratePages(BlogDb& blog, JobContext& job, const GenerationSettings& settings) {
  const auto start = std::chrono::steady_clock::now();
  GenerationRun run(blog, job, settings);
  GenerationResult result = run.run();
  if (job.progress && result.reachedEnd) {
    const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
    job.progress->finish(GenerationSummaryLine(result.counts, took.count()));
  }
  return result;
}

}  // namespace lark

