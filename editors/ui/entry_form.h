// The entry editor: the modal window in which one entry, or one category's page, is
// written. It exchanges everything with its caller as one BlogRec and never writes a
// table itself; the record operations store what it hands back.
#pragma once
#include <QDialog>
#include <QPointer>
#include <QStringList>
#include <string>
#include <unordered_map>
#include <utility>

#include "store/blog_rec.h"
#include "widgets/dialog_result.h"
#include "store/records.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTabWidget;
class QTimer;
class QToolButton;

namespace lark {
class RecoveryCopy;
}

namespace lark::desk {

struct EditorEnv;
class EntryPictureStrip;
class EntryTextEdit;
class HtmlBar;
class TiledTitleBar;
class TwqDateEdit;
class TwqTimeEdit;

// Entry-text line breaks are CR LF; the text boxes show them as their own breaks.
QString TextForBox(const std::string& stored);
std::string TextFromBox(const QString& shown);
// Types whose entries have a page name of their own.
bool HasPageName(int pageType);

class TBlogEntryForm : public QDialog {
  Q_OBJECT
 public:
  explicit TBlogEntryForm(EditorEnv& env, QWidget* parent = nullptr);
  ~TBlogEntryForm() override;

  int myBlogFunction() const { return blogFunction_; }
  void setMyBlogFunction(int mode);
  DialogResult myBlogResult = DialogResult::Cancelled;
  BlogRec myBlogRec();
  void setMyBlogRec(const BlogRec& rec);

  // While the window is open, what has been typed is copied here every few seconds
  // and at every change of tab.
  void setRecovery(RecoveryCopy* recovery);
  void saveRecoveryCopy();
  static constexpr int kRecoveryIntervalMs = 2000;

  HtmlBar* htmlBar() const { return htmlBar_; }
  // How the open blog's entries are written: the "HTML Formatting" option.
  int entryFormat() const { return format_; }

 protected:
  void showEvent(QShowEvent* event) override;
  void done(int r) override;
  // Cancel, Esc and the close box: typed text is thrown away only when the person says so.
  void reject() override;

 private:
  void build();
  void applyGeometry();
  void fitMinimumSize();
  void changeEvent(QEvent* event) override;
  static constexpr int kLeastTextLines = 8;
  static constexpr QSize kFirstSize{800, 600};
  void applyFonts();
  void entryTypeChosen(int index);
  void save();
  void showHistory();
  void chooseCategory(int which);
  void clearCategories();
  void showCategory(int which);
  void setPageNameEnabled(bool on);
  void pageNameFromTitle();
  void showFormat(int format);
  // Shows lblHeld when the entry as typed would be held back from the site.
  void showWhetherHeld();
  // Own HTML whose paragraphs are set apart only by blank lines: offered once per
  // window to switch the blog to a formatting that makes them paragraphs.
  void checkParagraphs();
  void switchFormat(int format);
  // Pictures dropped onto the text: stored, and their tags written where they fell.
  void dropPictures(const QStringList& files);
  void readPictureNames();
  void showEntryPictures();

  EditorEnv& env_;
  int blogFunction_ = 0;
  BlogRec rec_;       // the values no control shows pass through here
  BlogRec initial_;   // as set, to tell whether anything was typed
  int32_t keys_[3] = {-1, -1, -1};  // the working category keys
  bool shownOnce_ = false;
  RecoveryCopy* recovery_ = nullptr;
  bool recoveryWritten_ = false;
  QTimer* recoveryTimer_;
  QTimer* paragraphCheck_;
  int format_ = 0;
  bool formatOffered_ = false;
  // Started by each change of the title or text once Preview has been pressed; when it
  // runs out the preview is made again.
  QTimer* previewPause_ = nullptr;
  bool followingPreview_ = false;
  static constexpr int kPreviewPauseMs = 1000;
  // The blog's pictures by name in lower case: key and stored name.
  std::unordered_map<std::string, std::pair<qint64, std::string>> pictureNames_;
  QTimer* pictureScan_ = nullptr;

 public:
  // The controls, by their designed names.
  TiledTitleBar* pnlTitle;
  QLabel* lblTitle;
  QPushButton* btnHelp;
  QPushButton* btnPreview;
  QPushButton* btnHistory;
  QPushButton* btnCancel;
  QPushButton* btnSave;
  QTabWidget* pcEntry;
  QLineEdit* edTitle;
  QPlainTextEdit* edText;
  QLabel* lblDate;
  TwqDateEdit* edDate;
  // "Scheduled: this entry stays off the site until its date and time."
  QLabel* lblHeld;
  QToolButton* btnDateCalendar;
  QLabel* lblTime;
  TwqTimeEdit* edTime;
  QLabel* lblCategory;
  QLineEdit* cbCategory;
  QPushButton* btnCategory;
  QPushButton* btnClearCategory;
  QLabel* lblCategory2;
  QPushButton* btnAlternateCategory2;
  QLabel* lblCategory3;
  QPushButton* btnAlternateCategory3;
  QLabel* lblURL;
  QLineEdit* edURL;
  QPushButton* btnGoToCoolURL;
  QLabel* lblEntryType;
  QComboBox* cbEntryType;
  QLabel* lblPageName;
  QLineEdit* edArticlePageName;
  QPushButton* btnPageNameFromTitle;
  QLabel* lblFormatting;
  QWidget* pnlFormattingOffer;
  QPushButton* btnUseLineBreaks;
  QPushButton* btnUseMarkdown;
  QPushButton* btnKeepOwnHtml;
  QLineEdit* edBlogKeywords;
  QLineEdit* edBlogMetaDesc;
  QPlainTextEdit* memBlogTeaser;
  QPlainTextEdit* memBlogSidebar;
  QLineEdit* edBlogTitle1;
  QPlainTextEdit* memBlogExtra1;
  QLineEdit* edBlogTitle2;
  QPlainTextEdit* memBlogExtra2;
  EntryPictureStrip* pnlEntryPictures;

 private:
  HtmlBar* htmlBar_;
  EntryTextEdit* entryText_;
};

// The entry editor as the record operations see it.
class DesktopRecordEditor final : public RecordEditor {
 public:
  DesktopRecordEditor(EditorEnv& env, QWidget* parent) : env_(env), parent_(parent) {}
  bool editRecord(int blogFunction, BlogRec& rec, RecoveryCopy* recovery) override;

 private:
  EditorEnv& env_;
  QPointer<QWidget> parent_;
};

}  // namespace lark::desk
