// The frame every blog option dialog shares: a tiled title bar with the heading and the
// "Help", "Cancel" and "Save" buttons, and a scrolling area for the controls. A dialog
// works on its own copy of the options; nothing reaches the blog before "Save".
#pragma once
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QString>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "options/option_lists.h"
#include "widgets/desk_context.h"
#include "widgets/dialog_result.h"
#include "store/blog_options_rec.h"

class QCheckBox;
class QComboBox;
class QPushButton;
class QScrollArea;
class QVBoxLayout;
class QFormLayout;

namespace lark {
class Prompt;
class Status;
class BlogDb;
}  // namespace lark

namespace lark::desk {

class TiledTitleBar;

// What the dialogs need from the program around them. The main window fills it; tests
// replace the choosers and the browser so that nothing modal opens unanswered.
struct OptionDialogEnv {
  // The program's look, help and status window; unset: the dialog's own, as designed.
  DeskContext* desk = nullptr;
  // "Help"; unset opens the context's help viewer.
  std::function<void(const QString& topic)> openHelpTopic;
  Prompt* prompt = nullptr;  // messages of the template dialog; message boxes when unset
  Status* status = nullptr;  // while packages are looked for; the context's status window when unset
  std::filesystem::path programFolder;
  QString templatePageUrl;   // empty: the maker's template page
  QString exampleBlogUrl;    // empty: the maker's example blog address
  // Open-file dialog: caption, start folder, filter in "Name|pattern|Name|pattern" form.
  // Returns the chosen file or an empty text when cancelled.
  std::function<QString(QWidget*, const QString&, const QString&, const QString&)> chooseOpenFile;
  // Folder chooser: caption and start folder; an empty text when cancelled.
  std::function<QString(QWidget*, const QString&, const QString&)> chooseFolder;
  std::function<void(const QString& url)> openUrl;
};

// A single-line text that gives back the stored bytes unless the person changed what
// it shows, so that texts a line edit cannot hold exactly (invalid UTF-8, control
// characters) survive a Save without edits.
class StoredLineEdit : public QLineEdit {
  Q_OBJECT
 public:
  using QLineEdit::QLineEdit;
  void setStored(const std::string& text);
  std::string stored() const;

 private:
  std::string stored_;
  QString shown_;
};

// The multi-line counterpart. An edited text keeps the line breaks of the stored one
// (CR LF stays CR LF), because pages are written byte for byte.
class StoredMemo : public QPlainTextEdit {
  Q_OBJECT
 public:
  using QPlainTextEdit::QPlainTextEdit;
  void setStored(const std::string& text);
  std::string stored() const;

 private:
  std::string stored_;
  QString shown_;
};

// A label that shows a stored text literally and gives it back.
class StoredLabel : public QLabel {
  Q_OBJECT
 public:
  explicit StoredLabel(QWidget* parent = nullptr);
  void setStored(const std::string& text);
  std::string stored() const;

 private:
  std::string stored_;
  QString shown_;
};

class OptionsFrame : public QDialog {
  Q_OBJECT
 public:
  OptionsFrame(const QString& title, const QString& heading, QString helpTopic,
                const OptionDialogEnv& env, QWidget* parent);

  // The copy the dialog works on: written before showing, read after closing.
  void setOptionsRec(const BlogOptionsRec& options);
  const BlogOptionsRec& optionsRec() const { return options_; }
  // Accepted after "Save"; Cancelled after "Cancel" or closing the window.
  DialogResult optionsResult() const { return result_; }
  const QString& helpTopic() const { return helpTopic_; }

  TiledTitleBar* titleBar() const { return bar_; }
  QPushButton* btnHelp = nullptr;
  QPushButton* btnCancel = nullptr;
  QPushButton* btnSave = nullptr;

 protected:
  // Ties a control to the option field it shows: the control is filled from the copy
  // before the dialog shows and read back into it on "Save", so that a field cannot be
  // shown and then forgotten, or the reverse. Fields without a control pass through.
  void bind(StoredLineEdit* edit, std::string BlogOptionsRec::*field);
  void bind(StoredMemo* memo, std::string BlogOptionsRec::*field);
  void bind(StoredLabel* label, std::string BlogOptionsRec::*field);
  // By position in the list (-1: none chosen).
  void bind(QComboBox* list, int32_t BlogOptionsRec::*field);
  void bind(QCheckBox* box, int32_t BlogOptionsRec::*field, CheckRule rule = CheckRule::ExactlyOne);
  // A field with rules of its own.
  void bind(std::function<void(const BlogOptionsRec&)> fill,
            std::function<void(BlogOptionsRec&)> read);

  // The controls' widget inside the scrolling area, with a vertical layout.
  QWidget* body() const { return body_; }
  QVBoxLayout* bodyLayout() const { return bodyLayout_; }
  // A captioned group in the body with a form layout (label left, control right).
  QFormLayout* addSection(const QString& caption);
  const OptionDialogEnv& env() const { return env_; }
  DeskContext& desk() const { return *desk_; }

  // Called on "Save" with the values read back from the controls; false keeps the
  // dialog open and hands nothing out (the form has said why).
  virtual bool acceptValues(const BlogOptionsRec&) { return true; }

  void showEvent(QShowEvent* event) override;
  void done(int r) override;

 private:
  void save();
  template <class Stored>
  void bindStored(Stored* control, std::string BlogOptionsRec::*field);

  struct Binding {
    std::function<void(const BlogOptionsRec&)> fill;
    std::function<void(BlogOptionsRec&)> read;
  };
  std::vector<Binding> bindings_;
  OptionDialogEnv env_;
  DeskLink desk_;
  QString helpTopic_;
  BlogOptionsRec options_;
  DialogResult result_ = DialogResult::Cancelled;
  TiledTitleBar* bar_ = nullptr;
  QScrollArea* scroll_ = nullptr;
  QWidget* body_ = nullptr;
  QVBoxLayout* bodyLayout_ = nullptr;
};

// A dialog's run with a copy in and a copy out: shows the form modally with a copy of
// `options`; after "Save" the copy replaces `options` and `save` runs (it may throw;
// the caller's command boundary reports it). Returns true after "Save".
template <class Form>
bool RunOptionsDialog(QWidget* parent, BlogOptionsRec& options, const std::function<void()>& save,
                      const OptionDialogEnv& env) {
  Form form(env, parent);
  form.setOptionsRec(options);
  form.exec();
  if (form.optionsResult() != DialogResult::Accepted) return false;
  options = form.optionsRec();
  if (save) save();
  return true;
}

}  // namespace lark::desk
