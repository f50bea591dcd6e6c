/*
 * Turns a list of OptionRow descriptions into a scrolling options dialog and moves values between
 * a BlogOptionsRec and its controls. A derived dialog calls addRows(), which makes each control,
 * hands it to the dialog's member and records a pair of functions, one to fill it and one to read
 * it. setOptionsRec() then runs all the fill functions, so the rows have to exist by then, and
 * save() runs all the read functions on a copy of the record. The stored text controls give back
 * the exact original text if nobody changed it, so that opening and saving a dialog does not
 * rewrite a value.
 */
#include "options/ui/opt_frame.h"

#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSpinBox>
#include <QEvent>
#include <QVBoxLayout>
#include <algorithm>

#include "widgets/tiled_title_bar.h"
#include "widgets/qt_text.h"
#include "options/ui/opt_widgets.h"

namespace lark::desk {

// Names an entry of CustomTags by its index in place of a string member of the record; in() uses
// the index when member_ is null.
TextField TextField::CustomTag(int index) {
  TextField field;
  field.tag_ = index;
  return field;
}

// at() checks the index, so one outside CustomTags throws std::out_of_range; a negative one does
// too, as the cast makes it a huge number.
const std::string& TextField::in(const BlogOptionsRec& options) const {
  return member_ ? options.*member_ : options.CustomTags.at(static_cast<std::size_t>(tag_));
}

// Const because the TextField itself does not change; the reference leads into the caller's record
// and is meant to be written through.
std::string& TextField::in(BlogOptionsRec& options) const {
  return member_ ? options.*member_ : options.CustomTags.at(static_cast<std::size_t>(tag_));
}

OptionRow::OptionRow(Kind kind, QString label, QString name)
    : kind_(kind), label_(std::move(label)), name_(std::move(name)) {}

// This and the calls below can be made only on a temporary row, such as the one TextRow() returns,
// and hand that same row on. The result must be copied or moved within the same expression, as it
// is in the list given to addRows(); a reference kept longer would point to a row that is gone.
OptionRow&& OptionRow::maxLength(int length) && {
  maxLength_ = length;
  return std::move(*this);
}

OptionRow&& OptionRow::minHeight(int pixels) && {
  minHeight_ = pixels;
  return std::move(*this);
}

OptionRow&& OptionRow::password() && {
  password_ = true;
  return std::move(*this);
}

OptionRow&& OptionRow::note(const QString& text) && {
  note_ = text;
  return std::move(*this);
}

// For a list whose stored numbers are not its positions: shown turns the number into a position
// and stored turns a position back into the number. The two should undo each other, or saving an
// untouched list would change the record.
OptionRow&& OptionRow::positions(int (*shown)(int32_t), int32_t (*stored)(int)) && {
  shown_ = shown;
  stored_ = stored;
  return std::move(*this);
}

// Replaces the binding that the kind of row would get. Both functions are needed, since
// setOptionsRec() calls the first and save() the second for each binding.
OptionRow&& OptionRow::bound(std::function<void(const BlogOptionsRec&)> fill,
                             std::function<void(BlogOptionsRec&)> read) && {
  fill_ = std::move(fill);
  read_ = std::move(read);
  return std::move(*this);
}

namespace {

// Hands the control the frame made to the dialog's member for it.
template <class Control>
std::function<void(QWidget*)> Keep(Control** member) {
  // The empty function tells makeControl() that nobody wants the pointer.
  if (!member) return {};
  // The cast is unchecked and relies on makeControl() making the very type that the row function's
  // parameter names, such as a QSpinBox for SpinRow().
  return [member](QWidget* made) { *member = static_cast<Control*>(made); };
}

}  // namespace

// Only describes the row, like the functions after it; the control is made later, in addRows(),
// and *control is not written before that.
OptionRow TextRow(const QString& label, const QString& name, TextField field,
                  StoredLineEdit** control) {
  OptionRow row(OptionRow::Kind::Text, label, name);
  row.text_ = field;
  row.keep_ = Keep(control);
  return row;
}

OptionRow MemoRow(const QString& label, const QString& name, TextField field,
                  StoredMemo** control) {
  OptionRow row(OptionRow::Kind::Memo, label, name);
  row.text_ = field;
  row.keep_ = Keep(control);
  return row;
}

OptionRow ListRow(const QString& label, const QString& name, int32_t BlogOptionsRec::*field,
                  const QStringList& items, QComboBox** control) {
  OptionRow row(OptionRow::Kind::List, label, name);
  row.number_ = field;
  row.items_ = items;
  row.keep_ = Keep(control);
  return row;
}

OptionRow CheckRow(const QString& label, const QString& name, int32_t BlogOptionsRec::*field,
                   const QString& caption, QCheckBox** control, CheckRule rule) {
  OptionRow row(OptionRow::Kind::Check, label, name);
  row.number_ = field;
  row.caption_ = caption;
  // Decides only how the stored number is shown as a tick; reading the box back does not use it.
  row.rule_ = rule;
  row.keep_ = Keep(control);
  return row;
}

OptionRow SpinRow(const QString& label, const QString& name, int32_t BlogOptionsRec::*field,
                  int minimum, int maximum, QSpinBox** control) {
  OptionRow row(OptionRow::Kind::Spin, label, name);
  row.number_ = field;
  row.minimum_ = minimum;
  row.maximum_ = maximum;
  row.keep_ = Keep(control);
  return row;
}

OptionRow NoteRow(const QString& name, const QString& text) {
  OptionRow row(OptionRow::Kind::Note, QString(), name);
  row.caption_ = text;
  return row;
}

OptionRow SectionRow(const QString& caption) {
  return OptionRow(OptionRow::Kind::Section, caption, QString());
}

// shown_ is read back from the control and not taken from text, because the control may alter what
// it is given. With a maximum length of 3, "abcdef" shows as "abc"; as shown_ is "abc" too,
// stored() still returns "abcdef" until somebody edits the field.
void StoredLineEdit::setStored(const std::string& text) {
  stored_ = text;
  setText(ToQ(text));
  shown_ = this->text();
}

// Compares contents and not whether keys were pressed: a text that is changed and then typed back
// as it was counts as untouched.
std::string StoredLineEdit::stored() const {
  return text() == shown_ ? stored_ : text().toStdString();
}

void StoredMemo::setStored(const std::string& text) {
  stored_ = text;
  setPlainText(ToQ(text));
  // The editor reports each line end as a single "\n", whatever the stored text had, so the
  // comparison in stored() needs this form and not the original.
  shown_ = toPlainText();
}

std::string StoredMemo::stored() const {
  QString now = toPlainText();
  if (now == shown_) return stored_;
  // Keeps the line ends of the original after an edit. If "a\r\nb" is changed to "a\nb!" in the
  // editor, "a\r\nb!" is saved. One "\r\n" in the old text is enough to give every line that
  // ending; a text with only "\n" keeps it.
  if (stored_.find("\r\n") != std::string::npos) now.replace("\n", "\r\n");
  return now.toStdString();
}

StoredLabel::StoredLabel(QWidget* parent) : QLabel(parent) {
  // Without this QLabel guesses the format, and a value that looks like HTML would be rendered
  // instead of shown as it is written.
  setTextFormat(Qt::PlainText);
  setTextInteractionFlags(Qt::TextSelectableByMouse);
}

void StoredLabel::setStored(const std::string& text) {
  stored_ = text;
  setText(ToQ(text));
  shown_ = this->text();
}

std::string StoredLabel::stored() const {
  return text() == shown_ ? stored_ : text().toStdString();
}

// Makes only the shell: title bar, buttons and an empty scrolling body. The rows come from the
// derived constructor, whose members do not exist yet while this one runs.
OptionsFrame::OptionsFrame(const QString& title, const QString& heading, QString helpTopic,
                             const OptionDialogEnv& env, QWidget* parent)
    : QDialog(parent), env_(env), desk_(env.desk), helpTopic_(std::move(helpTopic)) {
  setWindowTitle(title);
  setModal(true);
  resize(600, 520);

  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  outer->setSpacing(0);

  // The bar centres the heading in its large font and keeps the buttons right-aligned
  // 4 pixels apart however the dialog is sized.
  bar_ = new TiledTitleBar(heading, this);
  bar_->followBackground(*desk_);
  btnHelp = bar_->addButton(tr("Help"), "btnHelp");
  btnCancel = bar_->addButton(tr("Cancel"), "btnCancel");
  btnSave = bar_->addButton(tr("Save"), "btnSave");
  // Push buttons in a QDialog are auto-default, so without this Enter in a text field would press
  // one of them.
  for (QPushButton* b : {btnHelp, btnCancel, btnSave}) b->setAutoDefault(false);
  outer->addWidget(bar_);

  scroll_ = new QScrollArea(this);
  scroll_->setObjectName("sbOptions");
  // Lets the body follow the width of the area, so that the fields grow with the dialog.
  scroll_->setWidgetResizable(true);
  scroll_->setFrameShape(QFrame::NoFrame);
  scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  body_ = new QWidget(scroll_);
  bodyLayout_ = new QVBoxLayout(body_);
  bodyLayout_->setContentsMargins(12, 12, 12, 12);
  scroll_->setWidget(body_);
  outer->addWidget(scroll_, 1);

  // A handler given in the environment takes the place of the desk's own help.
  connect(btnHelp, &QPushButton::clicked, this, [this] {
    if (env_.openHelpTopic)
      env_.openHelpTopic(helpTopic_);
    else
      desk_->openHelpTopic(helpTopic_, this);
  });
  connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
  // Goes to save() and not to accept(), because the values must be read and approved before the
  // dialog may close.
  connect(btnSave, &QPushButton::clicked, this, &OptionsFrame::save);
}

// Keeps the whole record, including fields that have no row here, so that save() can return those
// unchanged. Rows added after this call stay unfilled until the next one.
void OptionsFrame::setOptionsRec(const BlogOptionsRec& options) {
  options_ = options;
  for (const Binding& b : bindings_) b.fill(options_);
}

// Walks the rows in order and places each according to its kind and the layout. The variable form
// carries the state: a section sets it to its own form, a memo clears it, and other rows go into
// the current one. Each call starts without a form, so rows cannot join a section opened by an
// earlier call.
void OptionsFrame::addRows(const std::vector<OptionRow>& rows, RowLayout layout) {
  QFormLayout* form = nullptr;  // where the next row beside the others goes
  for (const OptionRow& row : rows) {
    if (row.kind_ == OptionRow::Kind::Section) {
      form = addSection(row.label_);
      continue;
    }
    if (layout == RowLayout::LabelsAbove) {
      QWidget* control = makeControl(row);
      bodyLayout_->addWidget(new QLabel(row.label_, body_));
      bodyLayout_->addWidget(control);
      continue;
    }
    if (row.kind_ == OptionRow::Kind::Memo) {
      // Below the form, as wide as the body, with the height left over; the rows after
      // it begin a form of their own.
      bodyLayout_->addWidget(new QLabel(row.label_, body_));
      bodyLayout_->addWidget(makeControl(row), 1);
      form = nullptr;
      continue;
    }
    // Made only when a row needs it, so a list that begins with a section leaves no empty form
    // above it.
    if (!form) {
      form = new QFormLayout();
      form->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
      bodyLayout_->addLayout(form);
      forms_.push_back(form);
    }
    QWidget* control = makeControl(row);
    if (row.note_.isEmpty()) {
      form->addRow(row.label_, control);
      continue;
    }
    auto* line = new QHBoxLayout();
    line->addWidget(control);
    line->addWidget(new QLabel(row.note_, body_));
    line->addStretch(1);
    form->addRow(row.label_, line);
  }
}

QWidget* OptionsFrame::makeControl(const OptionRow& row) {
  // Held in a variable because constData() points into it and must stay valid during the calls
  // below.
  const QByteArray name = row.name_.toUtf8();
  QWidget* control = nullptr;
  switch (row.kind_) {
    case OptionRow::Kind::Text: {
      StoredLineEdit* edit = MakeText(body_, name.constData());
      // A negative length means that no limit was set; 0 is a real limit that allows no text.
      if (row.maxLength_ >= 0) edit->setMaxLength(row.maxLength_);
      if (row.password_) edit->setEchoMode(QLineEdit::Password);
      control = edit;
      break;
    }
    case OptionRow::Kind::Memo: {
      StoredMemo* memo = MakeMemo(body_, name.constData());
      if (row.minHeight_ > 0) memo->setMinimumHeight(row.minHeight_);
      control = memo;
      break;
    }
    case OptionRow::Kind::List: control = MakeList(body_, name.constData(), row.items_); break;
    case OptionRow::Kind::Check:
      control = MakeCheck(body_, name.constData(), row.caption_);
      break;
    case OptionRow::Kind::Note: {
      auto* note = new QLabel(row.caption_, body_);
      note->setObjectName(row.name_);
      note->setTextFormat(Qt::PlainText);
      control = note;
      break;
    }
    case OptionRow::Kind::Spin: {
      // The program's wheel guard (widgets/wheel_guard.h) keeps the wheel from turning
      // it unless it has the focus, as it does for every spin box and list.
      auto* spin = new QSpinBox(body_);
      spin->setObjectName(row.name_);
      spin->setRange(row.minimum_, row.maximum_);
      spin->setAccessibleName(row.label_);
      control = spin;
      break;
    }
    // addRows() deals with sections before it gets here, so control is not null below for the rows
    // it passes on.
    case OptionRow::Kind::Section: break;
  }
  if (row.keep_) row.keep_(control);
  bindRow(row, control);
  return control;
}

// Records how the control is filled and read. The functions capture the control and copies of the
// field and rule, never the row itself, because the rows are usually temporaries that are gone
// once addRows() has returned.
void OptionsFrame::bindRow(const OptionRow& row, QWidget* control) {
  if (row.fill_ || row.read_) {
    bind(row.fill_, row.read_);
    return;
  }
  switch (row.kind_) {
    case OptionRow::Kind::Text: {
      auto* edit = static_cast<StoredLineEdit*>(control);
      const TextField field = *row.text_;
      bind([edit, field](const BlogOptionsRec& o) { edit->setStored(field.in(o)); },
           [edit, field](BlogOptionsRec& o) { field.in(o) = edit->stored(); });
      break;
    }
    case OptionRow::Kind::Memo: {
      auto* memo = static_cast<StoredMemo*>(control);
      const TextField field = *row.text_;
      bind([memo, field](const BlogOptionsRec& o) { memo->setStored(field.in(o)); },
           [memo, field](BlogOptionsRec& o) { field.in(o) = memo->stored(); });
      break;
    }
    case OptionRow::Kind::List: {
      auto* list = static_cast<QComboBox*>(control);
      const auto field = row.number_;
      const auto shown = row.shown_;
      const auto stored = row.stored_;
      bind(
          [list, field, shown](const BlogOptionsRec& o) {
            // Without a conversion function the stored number is handled as a position by the
            // helper; the same choice is made for reading below.
            if (shown)
              list->setCurrentIndex(shown(o.*field));
            else
              ShowListPosition(list, o.*field);
          },
          [list, field, stored](BlogOptionsRec& o) {
            o.*field = stored ? stored(list->currentIndex()) : StoredListPosition(list);
          });
      break;
    }
    case OptionRow::Kind::Check: {
      auto* box = static_cast<QCheckBox*>(control);
      const auto field = row.number_;
      const CheckRule rule = row.rule_;
      bind([box, field, rule](const BlogOptionsRec& o) { ShowTick(box, o.*field, rule); },
           [box, field](BlogOptionsRec& o) { o.*field = StoredTick(box); });
      break;
    }
    case OptionRow::Kind::Spin: {
      auto* spin = static_cast<QSpinBox*>(control);
      const auto field = row.number_;
      // QSpinBox pulls a value into its range. With a range of 0 to 999999, a stored 2000000 shows
      // as 999999, and Save then writes 999999.
      bind([spin, field](const BlogOptionsRec& o) { spin->setValue(o.*field); },
           [spin, field](BlogOptionsRec& o) { o.*field = spin->value(); });
      break;
    }
    case OptionRow::Kind::Note:
    case OptionRow::Kind::Section: break;
  }
}

// For a label that a dialog made itself and that has no row; the label must live as long as the
// binding.
void OptionsFrame::bind(StoredLabel* label, std::string BlogOptionsRec::*field) {
  bind([label, field](const BlogOptionsRec& o) { label->setStored(o.*field); },
       [label, field](BlogOptionsRec& o) { o.*field = label->stored(); });
}

void OptionsFrame::bind(std::function<void(const BlogOptionsRec&)> fill,
                         std::function<void(BlogOptionsRec&)> read) {
  // Bindings run in the order they were added, so if two of them write the same field, the later
  // one decides what is saved.
  bindings_.push_back({std::move(fill), std::move(read)});
}

QFormLayout* OptionsFrame::addSection(const QString& caption) {
  auto* box = new QGroupBox(caption, body_);
  auto* form = new QFormLayout(box);
  form->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
  bodyLayout_->addWidget(box);
  forms_.push_back(form);
  return form;
}

// Works in two passes: first all captions get the width of the widest, then, once the dialog is
// visible, each is widened to make up for where it starts. Labels above memos are not in a form
// and take no part.
void OptionsFrame::fitToControls() {
  // The captions of every section share one column width, so that the fields line up
  // from section to section; measured again whenever the font changes.
  std::vector<QWidget*> captions;
  // A row with an empty label has no caption widget, so the item is tested before it is used.
  for (QFormLayout* form : forms_)
    for (int r = 0; r < form->rowCount(); ++r)
      if (QLayoutItem* item = form->itemAt(r, QFormLayout::LabelRole); item && item->widget())
        captions.push_back(item->widget());
  int widest = 0;
  for (QWidget* caption : captions) {
    caption->setMinimumWidth(0);
    widest = std::max(widest, caption->sizeHint().width());
  }
  for (QWidget* caption : captions) caption->setMinimumWidth(widest);
  if (isVisible() && !captions.empty()) {
    // A section's frame moves its captions to the right of the loose rows' ones: the
    // columns end at one place when each caption makes up its own indent.
    bodyLayout_->activate();
    // The positions read next are right only after the layouts have applied the widths just set.
    for (QFormLayout* form : forms_) form->activate();
    int end = 0;
    // If the widest caption needs 150 pixels, a loose one starts at 12 and one in a section at 24,
    // then end is 174: the loose caption gets 162, the other 150, and both columns end at 174.
    for (QWidget* caption : captions) end = std::max(end, caption->mapTo(body_, QPoint()).x() + widest);
    for (QWidget* caption : captions) caption->setMinimumWidth(end - caption->mapTo(body_, QPoint()).x());
  }
  // The body scrolls up and down only: the area is as wide as the widest row needs.
  bodyLayout_->invalidate();
  const int frame = 2 * scroll_->frameWidth();
  // Room for the vertical scroll bar is counted even while it is hidden, so that its appearance
  // does not cut off the right edge of the rows.
  scroll_->setMinimumWidth(body_->minimumSizeHint().width() +
                           scroll_->verticalScrollBar()->sizeHint().width() + frame);
}

void OptionsFrame::changeEvent(QEvent* event) {
  QDialog::changeEvent(event);
  if (event->type() == QEvent::FontChange) fitToControls();
}

// The dialog counts as visible here, so the second pass of fitToControls() can run, which it
// cannot for a font change before the first showing. Each showing starts at the top again.
void OptionsFrame::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  fitToControls();
  scroll_->verticalScrollBar()->setValue(0);
}

// Reads the controls into a copy, so that options_ stays as it was and the dialog stays open when
// acceptValues() refuses. The bindings overwrite only their own fields; the rest keep what
// setOptionsRec() brought.
void OptionsFrame::save() {
  BlogOptionsRec edited = options_;
  for (const Binding& b : bindings_) b.read(edited);
  if (!acceptValues(edited)) return;
  options_ = std::move(edited);
  result_ = DialogResult::Accepted;
  // Names the base class so that the call goes straight there and not through an override of
  // done().
  QDialog::done(QDialog::Accepted);
}

// Closing with Accepted in any other way than save() reads no control and leaves result_ alone, so
// derived dialogs should close through save().
void OptionsFrame::done(int r) {
  // Every way out but "Save" (Cancel, Escape, the window's close button) changes nothing.
  if (r != QDialog::Accepted) result_ = DialogResult::Cancelled;
  QDialog::done(r);
}

}  // namespace lark::desk
