// The frame every blog option dialog shares: a tiled title bar with the heading and the
// "Help", "Cancel" and "Save" buttons, and a scrolling area for the controls. A dialog
// works on its own copy of the options; nothing reaches the blog before "Save".
//
// A dialog declares its controls as rows (caption, object name, option field, kind of
// control); the frame makes each control, lays it out and ties it to its field, so a
// control cannot be shown without being read back, or the reverse.
#pragma once
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QString>
#include <filesystem>
#include <QStringList>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "options/option_lists.h"
#include "store/blog_db.h"
#include "store/blog_options_rec.h"
#include "widgets/desk_context.h"
#include "widgets/dialog_result.h"

class QCheckBox;
class QComboBox;
class QPushButton;
class QScrollArea;
class QSpinBox;
class QVBoxLayout;
class QFormLayout;

namespace lark {
class Prompt;
class Status;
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

// Where a text row's value lives: an option field, or one of the ten custom tags.
class TextField {
 public:
  // Not explicit: rows name their fields as &BlogOptionsRec::Name.
  TextField(std::string BlogOptionsRec::*member) : member_(member) {}
  // "Custom Tag 1" is index 0.
  static TextField CustomTag(int index);

  const std::string& in(const BlogOptionsRec& options) const;
  std::string& in(BlogOptionsRec& options) const;

 private:
  TextField() = default;
  std::string BlogOptionsRec::*member_ = nullptr;
  int tag_ = -1;
};

// One row of an option dialog, made by TextRow, MemoRow, ListRow, CheckRow, NoteRow or
// SectionRow below. `control` (when given) receives the control the frame makes. The
// modifiers set what a few rows need beyond their kind.
class OptionRow {
 public:
  enum class Kind { Section, Text, Memo, List, Check, Note, Spin };

  // Text: at most `length` characters (without it, any length).
  OptionRow&& maxLength(int length) &&;
  // Memo: the least height in pixels.
  OptionRow&& minHeight(int pixels) &&;
  // Text: shown masked.
  OptionRow&& password() &&;
  // List: a note right of the list.
  OptionRow&& note(const QString& text) &&;
  // List: how a stored number picks the shown position, and how the chosen position is
  // stored. Without them the stored number is the position (ListPositionFromStored), and
  // no selection stores -1.
  OptionRow&& positions(int (*shown)(int32_t), int32_t (*stored)(int)) &&;
  // A field with rules of its own: these fill the control and read it back instead.
  OptionRow&& bound(std::function<void(const BlogOptionsRec&)> fill,
                    std::function<void(BlogOptionsRec&)> read) &&;

 private:
  friend class OptionsFrame;
  friend OptionRow TextRow(const QString&, const QString&, TextField, StoredLineEdit**);
  friend OptionRow MemoRow(const QString&, const QString&, TextField, StoredMemo**);
  friend OptionRow ListRow(const QString&, const QString&, int32_t BlogOptionsRec::*,
                           const QStringList&, QComboBox**);
  friend OptionRow CheckRow(const QString&, const QString&, int32_t BlogOptionsRec::*,
                            const QString&, QCheckBox**, CheckRule);
  friend OptionRow NoteRow(const QString&, const QString&);
  friend OptionRow SectionRow(const QString&);
  friend OptionRow SpinRow(const QString&, const QString&, int32_t BlogOptionsRec::*, int, int,
                           QSpinBox**);
  OptionRow(Kind kind, QString label, QString name);

  Kind kind_;
  QString label_;  // left of the control, or above it; the section's caption
  QString name_;   // the control's object name
  std::optional<TextField> text_;
  int32_t BlogOptionsRec::*number_ = nullptr;
  QStringList items_;  // of a list
  QString caption_;    // of a check box; the text of a note
  CheckRule rule_ = CheckRule::ExactlyOne;
  int maxLength_ = -1;
  int minHeight_ = 0;
  int minimum_ = 0, maximum_ = 0;  // of a spin box
  bool password_ = false;
  QString note_;
  int (*shown_)(int32_t) = nullptr;
  int32_t (*stored_)(int) = nullptr;
  std::function<void(const BlogOptionsRec&)> fill_;
  std::function<void(BlogOptionsRec&)> read_;
  std::function<void(QWidget*)> keep_;  // hands the control to the dialog's member
};

// A single-line text.
OptionRow TextRow(const QString& label, const QString& name, TextField field,
                  StoredLineEdit** control = nullptr);
// A multi-line text. Beside other rows it takes the body's width below its caption and
// the height left over.
OptionRow MemoRow(const QString& label, const QString& name, TextField field,
                  StoredMemo** control = nullptr);
// A drop-down list; the field stores the position chosen.
OptionRow ListRow(const QString& label, const QString& name, int32_t BlogOptionsRec::*field,
                  const QStringList& items, QComboBox** control = nullptr);
// A check box with its own caption (label may be empty).
OptionRow CheckRow(const QString& label, const QString& name, int32_t BlogOptionsRec::*field,
                   const QString& caption, QCheckBox** control = nullptr,
                   CheckRule rule = CheckRule::ExactlyOne);
// A number from `minimum` to `maximum` in a spin box; a stored number outside the range
// shows as the nearer end, and is saved so.
OptionRow SpinRow(const QString& label, const QString& name, int32_t BlogOptionsRec::*field,
                  int minimum, int maximum, QSpinBox** control = nullptr);
// A line of plain text under the control above it; shows no option.
OptionRow NoteRow(const QString& name, const QString& text);
// A captioned group; the rows after it go inside it.
OptionRow SectionRow(const QString& caption);

// How rows place their captions.
enum class RowLayout {
  LabelsBeside,  // a form: caption left, control right
  LabelsAbove,   // one column: every control spans the dialog's width below its caption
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
  // Makes, lays out and binds the rows, in order, in the body. Beside each other, rows
  // go into a form at the end of the body, or into the section last begun.
  void addRows(const std::vector<OptionRow>& rows, RowLayout layout = RowLayout::LabelsBeside);

  // Ties a control that a dialog made itself to the option field it shows: the control
  // is filled from the copy before the dialog shows and read back into it on "Save".
  // Fields without a control pass through.
  void bind(StoredLabel* label, std::string BlogOptionsRec::*field);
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
  void changeEvent(QEvent* event) override;
  void done(int r) override;

 private:
  void fitToControls();
  void save();
  QWidget* makeControl(const OptionRow& row);
  void bindRow(const OptionRow& row, QWidget* control);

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
  std::vector<QFormLayout*> forms_;  // every form of the body, sections included
};

// A dialog's run with a copy in and a copy out: shows the form modally with a copy of
// `options`; after "Save" the copy replaces `options` and `save` runs (it may throw;
// the caller's command boundary reports it). Returns true after "Save". Without `save`
// (the questions of a new blog) the caller saves.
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

// The dialog Form on the open blog, whose option rows are written again after "Save".
// Packages and the destination chooser start in the blog's program folder unless the
// environment names another.
template <class Form>
bool EditBlogOptions(QWidget* parent, BlogDb& blog, OptionDialogEnv env = {}) {
  if (env.programFolder.empty()) env.programFolder = blog.programFolder();
  return RunOptionsDialog<Form>(parent, blog.options(), [&blog] { blog.SaveOptions(); }, env);
}

}  // namespace lark::desk
