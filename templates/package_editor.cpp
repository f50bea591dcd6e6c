#include "templates/package_editor.h"

#include <utility>

#include "base/errors.h"
#include "base/safe_name.h"
#include "base/text.h"
#include "templates/builtin_package.h"
#include "templates/hex.h"
#include "templates/insert_items.h"
#include "templates/package_format.h"

namespace lark {

namespace fs = std::filesystem;

namespace {

constexpr const char* kNewPackageStatus = "New Template Package";
// The file list looks at no more of a record than this for the name.
constexpr std::size_t kListedNameLook = 300;

bool ValidRecord(int n) { return n >= 1 && n <= 6; }
// Record 1 is left out because it is the source that reset() copies from.
bool ValidResettable(int n) { return n >= 2 && n <= 6; }

}  // namespace

// The name table starts at record 2, hence n - 2: record 2 takes entry 0, "Home Page". Other
// numbers give an empty question.
std::string ResetQuestion(int n) {
  static const char* const kNames[] = {"Home Page", "Archive Index", "Archive Entry", "Article",
                                       "Static"};
  if (!ValidResettable(n)) return {};
  return std::string("Reset ") + kNames[n - 2] + " template to Default template?";
}

std::string ClearQuestion(int n) {
  static const char* const kNames[] = {"Home Page", "Archive Index", "Archive Entries",
                                       "Article", "Static"};
  if (!ValidResettable(n)) return {};
  return std::string("Clear ") + kNames[n - 2] + " template?";
}

// The prompt and the questions are kept as references, so both must outlive the editor. After
// construction no record is shown yet; start() does that.
PackageEditor::PackageEditor(fs::path programFolder, Prompt& prompt,
                             PackagerQuestions& questions)
    : programFolder_(std::move(programFolder)), prompt_(prompt), questions_(questions) {
  createNew();
}

void PackageEditor::start() {
  createNew();
  showRecord(kDefaultLayout);
  // Writes record 1 back in the form JoinTemplateRecord gives it. The snapshot comes after this,
  // so that any difference in form does not count as a change by the person.
  store();
  takeSnapshot();
}

std::string PackageEditor::recordLabel() const {
  static const char* const kLabels[] = {"Default Template",      "Index Template",
                                        "Section Index Template", "Section Entry Template",
                                        "Article Template",      "Static Template"};
  return ValidRecord(shown_) ? kLabels[shown_ - 1] : "Error";
}

// The reference points into the editor's own text, so its content changes when another record is
// shown.
const std::string& PackageEditor::sliceText(int sliceNo) const {
  static const std::string kNone;
  if (sliceNo < 1 || sliceNo > 6) return kNone;
  return slices_[static_cast<std::size_t>(sliceNo - 1)];
}

// Changes the editor text only; the package line follows at the next store().
void PackageEditor::setSliceText(int sliceNo, std::string text) {
  if (sliceNo < 1 || sliceNo > 6) return;
  slices_[static_cast<std::size_t>(sliceNo - 1)] = std::move(text);
}

bool PackageEditor::changed() const {
  return !EqualsNoCase(JoinPackageLines(lines_), snapshot_);
}

void PackageEditor::takeSnapshot() { snapshot_ = JoinPackageLines(lines_); }

void PackageEditor::showRecord(int n) {
  if (!ValidRecord(n)) return;
  // Saves the texts of the record being left, before the lines below overwrite them.
  store();
  const std::size_t line = static_cast<std::size_t>(n);
  fields_ = SplitTemplateRecord(line < lines_.size() ? lines_[line] : std::string());
  // Slices sit at 1 to 6 in fields_ but at 0 to 5 in slices_. The type character and the reserved
  // fields stay in fields_, so store() can put them back unchanged.
  for (int s = 1; s <= 6; ++s) slices_[static_cast<std::size_t>(s - 1)] = fields_[static_cast<std::size_t>(s)];
  shown_ = n;
  sliceTab_ = kStartOfPage;
}

void PackageEditor::store() {
  if (lines_.empty()) lines_.emplace_back();
  // Done even when no record is shown, so description_ must match the loaded package before any
  // call to store().
  lines_[0] = DescriptionRecord(description_);
  if (!ValidRecord(shown_)) return;
  for (int s = 1; s <= 6; ++s) fields_[static_cast<std::size_t>(s)] = slices_[static_cast<std::size_t>(s - 1)];
  const std::size_t line = static_cast<std::size_t>(shown_);
  // A package opened from a file always has its ten records (the check saw to that).
  if (line < lines_.size()) lines_[line] = JoinTemplateRecord(fields_);
}

void PackageEditor::createNew() {
  lines_ = NewPackageLines();
  description_.clear();
  for (std::string& s : slices_) s.clear();
  fields_ = SliceTable{};
  // Set directly, without store(): the old texts belong to the package being dropped.
  shown_ = 0;
  fileName_.clear();
  page_ = Page::Slices;
  statusLine_ = kNewPackageStatus;
  refillDescription();
  rebuildFileList();
  takeSnapshot();
}

void PackageEditor::refillDescription() {
  description_ = lines_.empty() ? std::string() : DescriptionText(lines_[0]);
}

// Must run after each insertion or removal in lines_, because the entries remember line numbers.
void PackageEditor::rebuildFileList() {
  files_.clear();
  for (std::size_t i = 0; i < lines_.size(); ++i) {
    const std::string& l = lines_[i];
    if (l.empty() || l[0] != 'A') continue;
    // Cuts the record to 300 characters, then skips the type character and the one after it,
    // leaving at most 298 for the name. The min keeps substr from throwing on a line that is just
    // "A", which is listed with an empty name.
    std::string_view look = std::string_view(l).substr(0, kListedNameLook).substr(std::min<std::size_t>(2, l.size()));
    files_.push_back({std::string(look.substr(0, look.find(kFieldSeparator))), i});
  }
}

// Leaves the file name and the snapshot alone; the callers update them once the write has
// succeeded.
bool PackageEditor::writeTo(const fs::path& path) {
  try {
    WritePackageFile(path, lines_);
    return true;
  } catch (const std::exception& e) {
    prompt_.error(e.what());
    return false;
  }
}

// Expects store() to have been called, or edits still in the slice texts would go unnoticed.
bool PackageEditor::settleChanges(const std::string& question) {
  if (!changed()) return true;
  switch (prompt_.confirmYesNoCancel(question)) {
    // Saving can itself be called off in the file chooser or fail; the command then stops and the
    // edits stay.
    case Answer::Yes: return save() && !changed();
    case Answer::No: return true;
    default: return false;
  }
}

// ---- Commands ----------------------------------------------------------------------

void PackageEditor::newPackage() {
  store();
  // The shown record stays shown when the command is called off, so that what the
  // person types next is still stored.
  if (!settleChanges("Save Changes before closing current Template Package?")) return;
  start();
}

void PackageEditor::open() {
  store();
  // Answering No discards nothing yet: if the file choice is then called off, the edits are still
  // in the window.
  if (!settleChanges("Save Changes before closing current Template Package?")) return;
  const fs::path path = questions_.choosePackageToOpen(programFolder_);
  if (path.empty()) return;  // called off: the window stays as it was
  openPath(path);
}

bool PackageEditor::openPath(const fs::path& path) {
  std::vector<std::string> read;
  try {
    // Read into a local list, so an unreadable file leaves the current package untouched. A file
    // that reads but fails the check does replace it, with a new package.
    read = ReadPackageFile(path);
  } catch (const std::exception& e) {  // a folder read as a file throws the library's own error
    prompt_.error(e.what());
    return false;
  }
  PackageCheck check = CheckPackageLines(read);
  if (!check.good()) {
    prompt_.error(PackagerCheckMessage(check, path.string()));
    start();
    return false;
  }
  lines_ = std::move(read);
  fileName_ = path;
  // showRecord() below calls store() first; with the old number still set, the previous package's
  // slices would be written into the new lines.
  shown_ = 0;
  refillDescription();
  rebuildFileList();
  takeSnapshot();
  page_ = Page::Slices;
  showRecord(kDefaultLayout);
  statusLine_ = fileName_.string();
  return true;
}

bool PackageEditor::save() {
  store();
  // A package never saved has no name to write to: ask for one as "Save As..." does.
  if (fileName_.empty()) return saveAs();
  if (!changed()) return true;
  if (!writeTo(fileName_)) return false;
  takeSnapshot();
  return true;
}

// False when the choice is called off, which settleChanges() and closeQuery() take as a reason to
// stop.
bool PackageEditor::saveAs() {
  store();
  const fs::path path = questions_.choosePackageToSave(programFolder_);
  if (path.empty()) return false;
  // Written first: a name that cannot be written leaves the package unsaved and its
  // old name in place.
  if (!writeTo(path)) return false;
  fileName_ = path;
  takeSnapshot();
  statusLine_ = fileName_.string();
  return true;
}

bool PackageEditor::closeQuery() {
  store();
  if (!changed()) return true;
  switch (prompt_.confirmYesNoCancel("Save Changes before closing Template Package?")) {
    case Answer::Yes: return save() && !changed();
    case Answer::No: return true;
    default: return false;
  }
}

void PackageEditor::recordButton(int n) {
  if (!ValidRecord(n)) return;
  page_ = Page::Slices;
  showRecord(n);
}

// The order matters: store() needs shown_ to know where the slice texts go. Once it is 0, later
// calls store the description alone.
void PackageEditor::descriptionButton() {
  store();
  shown_ = 0;
  page_ = Page::Description;
}

void PackageEditor::filesButton() {
  store();
  shown_ = 0;
  page_ = Page::Files;
}

void PackageEditor::styleSheetButton() {
  store();
  shown_ = 0;
  page_ = Page::StyleSheet;
}

std::vector<int> PackageEditor::styleSheets() const {
  std::vector<int> sheets;
  for (std::size_t i = 0; i < files_.size(); ++i) {
    const std::string& name = files_[i].name;
    // The length test leaves out a file named just ".css"; "a.css" is the shortest name that
    // counts.
    if (name.size() > 4 && AsciiLower(name.substr(name.size() - 4)) == ".css") sheets.push_back(static_cast<int>(i));
  }
  return sheets;
}

// The index counts entries of files_, and the entry leads to the package line. Hex text that does
// not decode also gives nothing.
std::optional<std::string> PackageEditor::attachedBytes(int index) const {
  if (index < 0 || static_cast<std::size_t>(index) >= files_.size()) return std::nullopt;
  std::optional<AttachedFile> file = ParseAttachedFileRecord(lines_[files_[static_cast<std::size_t>(index)].line]);
  if (!file) return std::nullopt;
  return DecodeHex(file->hex);
}

// Writes straight into the package line, so no store() is needed for it. The number of lines stays
// the same, which keeps files_ valid. A record that cannot be parsed is left alone and gives
// false.
bool PackageEditor::setAttachedBytes(int index, std::string_view bytes) {
  if (index < 0 || static_cast<std::size_t>(index) >= files_.size()) return false;
  std::string& line = lines_[files_[static_cast<std::size_t>(index)].line];
  std::optional<AttachedFile> file = ParseAttachedFileRecord(line);
  if (!file) return false;
  line = AttachedFileRecord(file->name, BytesToHex(bytes));
  return true;
}

fs::path PackageToEdit(const fs::path& programFolder, const std::string& templateFile) {
  std::error_code ec;
  // The name is checked before a path is built from it. With the error code, a failing file system
  // query counts as "not there" and does not throw.
  if (IsSafeLeafName(templateFile) && fs::is_regular_file(programFolder / templateFile, ec))
    return programFolder / templateFile;
  return programFolder / kDefaultTemplateFileName;
}

void PackageEditor::reset(int n) {
  if (!ValidResettable(n)) return;
  if (prompt_.confirmYesNoCancel(ResetQuestion(n)) != Answer::Yes) return;
  // Brings pending edits into the lines first, so a Default Layout being edited is copied as it
  // now reads.
  store();
  // Nothing shown any more: showing record n must not store the old editor texts over
  // the record just reset.
  shown_ = 0;
  SliceTable fields = SplitTemplateRecord(lines_[kDefaultLayout]);
  // The copy carries record 1's type character; it must become the record's own digit, '3' for
  // record 3.
  fields[0] = std::string(1, static_cast<char>('0' + n));
  lines_[static_cast<std::size_t>(n)] = JoinTemplateRecord(fields);
  page_ = Page::Slices;
  showRecord(n);
}

void PackageEditor::clear(int n) {
  if (!ValidResettable(n)) return;
  if (!prompt_.confirmYesNo(ClearQuestion(n))) return;
  store();
  shown_ = 0;
  // The braces make a string of two characters, the digit and the separator; parentheses would
  // take the digit as a repeat count. BuildSliceTables gives a record this short the Default
  // Layout.
  lines_[static_cast<std::size_t>(n)] = std::string{static_cast<char>('0' + n), kFieldSeparator};
  page_ = Page::Slices;
  showRecord(n);
}

bool PackageEditor::insertItem(int sliceNo, std::string_view item, std::size_t selStart,
                               std::size_t selEnd, std::size_t* caret) {
  if (sliceNo < 1 || sliceNo > 6) return false;
  std::string& text = slices_[static_cast<std::size_t>(sliceNo - 1)];
  // A selection made backwards is put in order, then both ends are held within the text, so substr
  // and replace cannot go out of range.
  if (selStart > selEnd) std::swap(selStart, selEnd);
  selStart = std::min(selStart, text.size());
  selEnd = std::min(selEnd, text.size());
  std::optional<std::string> insertion =
      InsertionFor(item, std::string_view(text).substr(selStart, selEnd - selStart));
  if (!insertion) return false;
  text.replace(selStart, selEnd - selStart, *insertion);
  // With "abcdef", the range 2 to 4 and "entry.id", the text becomes "ab[%entry.id%]cdef" and the
  // caret 2 + 14 = 16, just behind the kept "cd".
  if (caret) *caret = selStart + insertion->size();
  return true;
}

void PackageEditor::addFile() {
  const fs::path path = questions_.chooseFileToAttach(programFolder_);
  if (path.empty()) return;
  const std::string name = TrimSpaces(path.filename().string());
  if (!IsSafeLeafName(name)) {
    prompt_.error("The file name \"" + PrintableName(name) +
                  "\" is not a plain file name and can not be attached.");
    return;
  }
  std::string hex;
  try {
    // The whole file is read before the package is touched, so a failure adds nothing.
    hex = FileToHex(path);
  } catch (const std::exception& e) {  // a folder read as a file throws the library's own error
    prompt_.error(e.what());
    return;
  }
  store();
  lines_.push_back(AttachedFileRecord(name, hex));
  rebuildFileList();
}

void PackageEditor::removeFile(int index) {
  if (index < 0 || static_cast<std::size_t>(index) >= files_.size()) return;
  store();
  lines_.erase(lines_.begin() + static_cast<std::ptrdiff_t>(files_[static_cast<std::size_t>(index)].line));
  // Lines behind the removed one move up by one, so their old entries would point at the wrong
  // record.
  rebuildFileList();
}

void PackageEditor::extractFile(int index) {
  if (index < 0 || static_cast<std::size_t>(index) >= files_.size()) return;
  // The line the entry came from: lines that are not attached files may sit between
  // them in a package written elsewhere.
  const std::size_t line = files_[static_cast<std::size_t>(index)].line;
  std::optional<AttachedFile> file = ParseAttachedFileRecord(lines_[line]);
  if (!file) return;
  const fs::path target =
      questions_.chooseExtractTarget(programFolder_, IsSafeLeafName(file->name) ? file->name : "");
  if (target.empty()) return;
  if (!HexToFile(file->hex, target))
    prompt_.error("Error extracting " + PrintableName(file->name) + " to " + target.string() +
                  ". Sorry.");
}

}  // namespace lark
