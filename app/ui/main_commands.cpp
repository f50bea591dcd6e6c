// The main window's commands, one row each: the window builds its side bar, its top
// bar and the pages' button columns from this table and enables the buttons by it.
#include "app/ui/mainform.h"
#include "editors/ui/record_commands.h"
#include "publish/ftp_blog.h"
#include "update/ui/updater1.h"

namespace lark::desk {

namespace {

using Command = TtheMainForm::Command;
using Place = TtheMainForm::Place;
using When = TtheMainForm::EnabledWhen;

// Both switches of a row are plain bools side by side, this one first and the gap second, so
// swapping them still compiles: kGap in this place would lock the button instead of moving it.
constexpr bool kLocked = true;   // a running job disables the button
// Suits commands that start no job and leave the open blog's file alone. Changing pages is one:
// jobStarted reads the lists' rows before freezing them, so the pages still have something to
// show.
constexpr bool kFree = false;    // usable while a job runs
// buildPage turns this into 12 pixels and buildSideBar into 10; the top bar places its buttons by
// fixed offsets and ignores it.
constexpr bool kGap = true;      // a space above the button
constexpr bool kNoGap = false;

// Makes a plain function with the signature of a row's action out of a window method. The method
// is a template argument, so nothing has to be captured and the table can stay constexpr. It fits
// methods that take no arguments and return void; one that needs a value, such as publishToWeb
// with its limit, gets a lambda in its row instead.
template <void (TtheMainForm::*Method)()>
void Call(TtheMainForm& w, const Command&) {
  (w.*Method)();
}

}  // namespace

// The order of the rows is the order of the buttons within each place, and also the order in which
// AssignMnemonics is handed them. makeButton and buildWindow keep the address of each row in
// commandButtons_ and in the click handlers, so the rows must stay where they are for as long as
// the window lives.
std::span<const Command> TtheMainForm::commands() {
  // One action serves every side bar row that opens a page, because the number comes from the row
  // itself. showPage ignores a page other than kPageBlogs while no blog is open.
  static constexpr auto showsPage = [](TtheMainForm& w, const Command& c) { w.showPage(c.page); };
  // Going through close() brings closeEvent into play: during a job it refuses, asks the job to
  // stop and closes the window once the job has ended. That is why Exit can stay usable while a
  // job runs.
  static constexpr auto closeWindow = [](TtheMainForm& w, const Command&) { w.close(); };
  // A fixed topic, whatever page is shown; the help key picks its topic by the current page
  // instead.
  static constexpr auto welcomeHelp = [](TtheMainForm& w, const Command&) { w.openHelpTopic("Welcome"); };

  // The page of a side bar row is the one it opens, that of a page row the one its button stands
  // on, and -1 means neither. The first field is the button's object name and also the key
  // runCommandIfEnabled searches for: if "btnAddEntry" were renamed here alone, the shortcut for a
  // new entry would silently do nothing. A command shown on two pages needs two names, as
  // btnBackup and btnBackup2 have. A further top bar row also needs an offset in buildWindow.
  static constexpr Command kCommands[] = {
      // The side bar: the pages and closing the blog.
      {"btnProjects", "All my Blogs", "blogs", Place::SideBar, kPageBlogs, When::Always, kFree, kNoGap, showsPage},
      {"btnSideCloseBlog", "Close Blog", "close", Place::SideBar, -1, When::BlogOpen, kLocked, kNoGap,
       Call<&TtheMainForm::sideCloseBlog>},
      {"btnEntries", "Blog Entries", "entries", Place::SideBar, kPageEntries, When::BlogOpen, kFree, kGap, showsPage},
      {"btnPictures", "Blog Pictures", "pictures", Place::SideBar, kPagePictures, When::BlogOpen, kFree, kNoGap,
       showsPage},
      {"btnExtaFiles", "Extra Files", "files", Place::SideBar, kPageFiles, When::BlogOpen, kFree, kNoGap, showsPage},
      {"btnOptions", "Options", "options", Place::SideBar, kPageOptions, When::BlogOpen, kFree, kNoGap, showsPage},
      {"btnPublish", "Publish", "publish_page", Place::SideBar, kPagePublish, When::BlogOpen, kFree, kNoGap,
       showsPage},

      // The top bar.
      {"btnHelp", "Help", "help", Place::TopBar, -1, When::Always, kFree, kNoGap, welcomeHelp},
      {"btnExit", "Exit", "exit", Place::TopBar, -1, When::Always, kFree, kNoGap, closeWindow},

      // Page 0: the blog files.
      {"btnOpenBlog", "Open Blog", "open", Place::Page, kPageBlogs, When::NoBlog, kLocked, kNoGap,
       Call<&TtheMainForm::openBlog>},
      {"btnNewBlog", "Start a New Blog", "new", Place::Page, kPageBlogs, When::NoBlog, kLocked, kNoGap,
       Call<&TtheMainForm::newBlog>},
      {"btnCloseBlog", "Close Blog", "close", Place::Page, kPageBlogs, When::BlogOpen, kLocked, kNoGap,
       Call<&TtheMainForm::closeBlog>},
      {"btnBackup", "Backup Blog", "backup", Place::Page, kPageBlogs, When::BlogOpen, kLocked, kGap,
       Call<&TtheMainForm::backupBlog>},
      {"btnCompress", "Compact Blog", "compact", Place::Page, kPageBlogs, When::BlogOpen, kLocked, kNoGap,
       Call<&TtheMainForm::compactBlog>},
      {"btnRepair", "Repair Blog", "repair", Place::Page, kPageBlogs, When::NoBlog, kLocked, kNoGap,
       Call<&TtheMainForm::repairBlog>},
      {"btnExport", "Export Blog", "export", Place::Page, kPageBlogs, When::NoBlog, kLocked, kNoGap,
       Call<&TtheMainForm::exportBlog>},
      {"btnImport", "Import", "add", Place::Page, kPageBlogs, When::BlogOpen, kLocked, kNoGap,
       Call<&TtheMainForm::importBlog>},
      {"btnTemplateEditor", "Template Editor", "template", Place::Page, kPageBlogs, When::Always, kLocked, kGap,
       Call<&TtheMainForm::openTemplateEditor>},
      {"btnExtraOptions", "Larkpage Options", "options", Place::Page, kPageBlogs, When::Always, kFree, kNoGap,
       Call<&TtheMainForm::showExtraOptions>},
      {"btnUpdater", "Check for Updates", "update", Place::Page, kPageBlogs, When::Always, kLocked, kNoGap,
       [](TtheMainForm& w, const Command&) {
         // Once the updater runs, this program ends the normal way so its files can be replaced.
         if (ShowUpdateWindow(&w, w.jobs(), w.programFolder())) w.close();
       }},

      // Page 1: entries.
      {"btnAddEntry", "Add Entry", "add", Place::Page, kPageEntries, When::BlogOpen, kLocked, kNoGap,
       [](TtheMainForm& w, const Command&) { w.runRecordCommand([](RecordCommands& c) { c.addEntry(); }); }},
      {"btnEditEntry", "Edit Entry", "edit", Place::Page, kPageEntries, When::BlogOpen, kLocked, kNoGap,
       [](TtheMainForm& w, const Command&) { w.runRecordCommand([](RecordCommands& c) { c.editEntry(); }); }},
      {"btnRemoveEntry", "Remove Entry", "remove", Place::Page, kPageEntries, When::BlogOpen, kLocked, kNoGap,
       [](TtheMainForm& w, const Command&) { w.runRecordCommand([](RecordCommands& c) { c.removeEntry(); }); }},
      {"btnRemovedEntries", "Removed Entries", "remove", Place::Page, kPageEntries, When::BlogOpen, kLocked, kNoGap,
       [](TtheMainForm& w, const Command&) {
         // runRecordCommand checks again that a blog is open and no job runs, so the row needs no
         // test of its own.
         w.runRecordCommand([](RecordCommands& c) { c.showRemovedEntries(); });
       }},
      {"btnCategoryList", "Category List", "category", Place::Page, kPageEntries, When::BlogOpen, kLocked, kGap,
       [](TtheMainForm& w, const Command&) {
         // The RecordCommands object lives only for this call, so the inner lambda must not keep a
         // reference to it.
         w.runRecordCommand([](RecordCommands& c) { c.showCategoryList(); });
       }},
      {"btnBackup2", "Backup Blog", "backup", Place::Page, kPageEntries, When::BlogOpen, kLocked, kGap,
       Call<&TtheMainForm::backupBlog>},
      {"btnCompress2", "Compact Blog", "compact", Place::Page, kPageEntries, When::BlogOpen, kLocked, kNoGap,
       Call<&TtheMainForm::compactBlog>},
      {"btnEntryCloseBlog", "Close Blog", "close", Place::Page, kPageEntries, When::BlogOpen, kLocked, kNoGap,
       Call<&TtheMainForm::closeBlog>},

      // Page 2: pictures.
      {"btnAddPicture", "Add Picture", "picture_add", Place::Page, kPagePictures, When::BlogOpen, kLocked, kNoGap,
       [](TtheMainForm& w, const Command&) { w.runRecordCommand([](RecordCommands& c) { c.addPicture(); }); }},
      {"btnViewPicture", "View Picture", "picture_view", Place::Page, kPagePictures, When::BlogOpen, kLocked,
       kNoGap, Call<&TtheMainForm::viewPicture>},
      {"btnRemovePicture", "Remove Picture", "picture_remove", Place::Page, kPagePictures, When::BlogOpen, kLocked,
       kNoGap,
       [](TtheMainForm& w, const Command&) { w.runRecordCommand([](RecordCommands& c) { c.removePicture(); }); }},

      // Page 3: extra files.
      {"btnAddFile", "Add File", "file_add", Place::Page, kPageFiles, When::BlogOpen, kLocked, kNoGap,
       [](TtheMainForm& w, const Command&) { w.runRecordCommand([](RecordCommands& c) { c.addFile(); }); }},
      {"btnSaveFileAs", "Save File As...", "file_save", Place::Page, kPageFiles, When::BlogOpen, kLocked, kNoGap,
       [](TtheMainForm& w, const Command&) { w.runRecordCommand([](RecordCommands& c) { c.saveFileAs(); }); }},
      {"btnRemoveFile", "Remove File", "file_remove", Place::Page, kPageFiles, When::BlogOpen, kLocked, kNoGap,
       [](TtheMainForm& w, const Command&) { w.runRecordCommand([](RecordCommands& c) { c.removeFile(); }); }},

      // Page 4: the option dialogs.
      {"btnBasicOptions", "Basic Options", "options", Place::Page, kPageOptions, When::BlogOpen, kLocked, kNoGap,
       [](TtheMainForm& w, const Command&) { w.openOptionDialog(OptionDialog::Basic); }},
      {"btnAdvancedOptions", "Advanced Options", "options", Place::Page, kPageOptions, When::BlogOpen, kLocked,
       kNoGap, [](TtheMainForm& w, const Command&) { w.openOptionDialog(OptionDialog::Advanced); }},
      {"btnCustomVariables", "Custom Variables", "options", Place::Page, kPageOptions, When::BlogOpen, kLocked,
       kNoGap, [](TtheMainForm& w, const Command&) { w.openOptionDialog(OptionDialog::Custom); }},
      {"btnChooseTemplate", "Choose Template", "options", Place::Page, kPageOptions, When::BlogOpen, kLocked,
       kNoGap, [](TtheMainForm& w, const Command&) { w.openOptionDialog(OptionDialog::Template); }},
      {"btnRSSOptions", "RSS Options", "options", Place::Page, kPageOptions, When::BlogOpen, kLocked, kNoGap,
       [](TtheMainForm& w, const Command&) { w.openOptionDialog(OptionDialog::Rss); }},
      {"btnPublishingOptions", "Publishing Options", "options", Place::Page, kPageOptions, When::BlogOpen, kLocked,
       kNoGap, [](TtheMainForm& w, const Command&) { w.openOptionDialog(OptionDialog::Publishing); }},

      // Page 5: generation and publishing. Generation needs no blog to be enabled; the
      // command itself does nothing without one.
      {"btnGeneratePages", "Generate Pages", "generate", Place::Page, kPagePublish, When::Always, kLocked,
       kNoGap, Call<&TtheMainForm::generatePages>},
      {"btnPreviewPages", "Preview Pages", "preview", Place::Page, kPagePublish, When::PagesGenerated, kLocked,
       kNoGap, Call<&TtheMainForm::previewPages>},
      {"btnPublishToWeb", "Publish to Web", "publish", Place::Page, kPagePublish, When::PagesGenerated, kLocked,
       kGap, [](TtheMainForm& w, const Command&) { w.publishToWeb(kPublishToWebLimit); }},
      {"btnPublishNext10", "Publish Next 10", "publish10", Place::Page, kPagePublish, When::PagesGenerated,
       kLocked, kNoGap, [](TtheMainForm& w, const Command&) { w.publishToWeb(kPublishNextLimit); }},
      {"btnPublishPreview", "Publish Preview", "publish_preview", Place::Page, kPagePublish, When::PagesGenerated,
       kLocked, kNoGap, Call<&TtheMainForm::publishPreview>},
      // Reads the server, never changes it; a repair it offers changes the page table.
      {"btnCheckServer", "Check Server", "check_server", Place::Page, kPagePublish, When::BlogOpen, kLocked,
       kNoGap, Call<&TtheMainForm::checkServer>},
      {"btnMarkAllAsNew", "Mark All as New", "mark_new", Place::Page, kPagePublish, When::PagesGenerated, kLocked,
       kGap, Call<&TtheMainForm::markAllAsNew>},
      {"btnMarkAllAsPublished", "Mark All as Published", "mark_published", Place::Page, kPagePublish,
       When::PagesGenerated, kLocked, kNoGap, Call<&TtheMainForm::markAllAsPublished>},
  };
  // The span points at the static array and copies no rows, so it remains valid after the return.
  return kCommands;
}

// Answers for the buttons through updateCommandStates and for the shortcuts through
// runCommandIfEnabled. Nothing watches the state it reads: code that opens or closes a blog or
// sets generated_ must call updateCommandStates afterwards. With a blog just opened and no job
// running, "Generate Pages" is enabled and "Preview Pages" is not; while the generation runs both
// are off, but "Blog Entries" still works.
bool TtheMainForm::commandEnabled(const Command& command) const {
  // Comes before the switch so that it also holds for Always rows: the template editor needs no
  // blog, yet is disabled during a job.
  if (command.lockedWhileBusy && busy()) return false;
  // Without a default label, compilers that check enum switches can report a condition added later
  // but not handled here.
  switch (command.enabledWhen) {
    // Asks the blog store itself rather than a flag, so a blog that could not be reopened after a
    // compaction counts as closed.
    case EnabledWhen::BlogOpen: return blogOpen();
    // These commands choose a blog file themselves, and their methods return at once if a blog is
    // already open.
    case EnabledWhen::NoBlog: return !blogOpen();
    case EnabledWhen::Always: return true;
    // generated_ is cleared whenever a blog is opened or closed, so pages made in an earlier
    // session do not count. A later run that fails leaves it set.
    case EnabledWhen::PagesGenerated: return blogOpen() && generated_;
  }
  // Reached only by a value outside the four conditions; such a command stays disabled.
  return false;
}

}  // namespace lark::desk
