// The template packager's editing model: the package as its ordered list of encoded
// lines, the record shown in the six slice editors, the description, the attached-file
// list and the snapshot that says whether there is anything to save. The window only
// binds its controls to this; every rule of editing lives here.
//
// Invariants:
// - Only `lines()` is ever saved; the editor texts (description, six slices) are views
//   that store() writes back into the lines.
// - The package counts as changed when its text differs from the snapshot taken when it
//   was last created, opened or saved, letter case ignored.
// - An operation that fails to read or write a file reports it and leaves the model as
//   it was.
#pragma once
#include <array>
#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/prompt.h"
#include "templates/package.h"
#include "templates/packager_questions.h"

namespace lark {

class PackageEditor {
 public:
  // The three pages of the window, switched by the left buttons.
  enum class Page { Slices, Description, Files, StyleSheet };

  struct FileEntry {
    std::string name;     // as listed (at most 300 characters looked at)
    std::size_t line;     // the package line it came from
  };

  PackageEditor(std::filesystem::path programFolder, Prompt& prompt,
                PackagerQuestions& questions);

  // Opening the window: a new package with record 1 shown and stored.
  void start();

  // ---- What the window shows -------------------------------------------------------
  const std::vector<std::string>& lines() const { return lines_; }
  // 1..6, or 0 when no record is shown.
  int shownRecord() const { return shown_; }
  // "Default Template" ... "Static Template", "Error" for no record.
  std::string recordLabel() const;
  Page page() const { return page_; }
  // The slice tab in front (1..6); showing a record brings "Start of Page" to the front.
  int sliceTab() const { return sliceTab_; }
  void setSliceTab(int sliceNo) { sliceTab_ = sliceNo; }
  const std::string& statusLine() const { return statusLine_; }
  const std::filesystem::path& fileName() const { return fileName_; }
  const std::vector<FileEntry>& files() const { return files_; }

  // The editors' texts. The window sets them as the person types.
  const std::string& description() const { return description_; }
  void setDescription(std::string text) { description_ = std::move(text); }
  const std::string& sliceText(int sliceNo) const;
  void setSliceText(int sliceNo, std::string text);

  // Whether the package as stored in its lines differs from the snapshot. Call store()
  // first to count what is in the editors.
  bool changed() const;

  // ---- The two internal operations -------------------------------------------------
  void showRecord(int n);
  void store();

  // ---- Commands ------------------------------------------------------------------
  void newPackage();
  void open();
  // What "Open" does once a file is chosen; false when it could not be opened (said,
  // and a new package in the window when the file was damaged).
  bool openPath(const std::filesystem::path& path);
  // Returns true when the package is saved (or had nothing to save).
  bool save();
  bool saveAs();
  // The close question; true when the window may close.
  bool closeQuery();

  // The six record buttons and the two page buttons.
  void recordButton(int n);
  void descriptionButton();
  void filesButton();
  // The page on which the package's style sheets are edited as text.
  void styleSheetButton();

  // The attached style sheets (".css", any letter case), as indexes into files().
  std::vector<int> styleSheets() const;
  // An attached file's bytes; nothing for an index out of range or a damaged record.
  std::optional<std::string> attachedBytes(int index) const;
  // Replaces an attached file's bytes, keeping its name and place; the package counts as
  // changed, and "Save" writes it. False for an index out of range.
  bool setAttachedBytes(int index, std::string_view bytes);

  // Records 2 to 6 only.
  void reset(int n);
  void clear(int n);

  // Inserts `item` over the byte range [selStart, selEnd) of slice `sliceNo`. Returns
  // false (and changes nothing) for a heading. The caret ends after the insertion, at
  // the returned position in `*caret` when given.
  bool insertItem(int sliceNo, std::string_view item, std::size_t selStart,
                  std::size_t selEnd, std::size_t* caret = nullptr);

  void addFile();
  void removeFile(int index);
  void extractFile(int index);

 private:
  void createNew();
  void takeSnapshot();
  void rebuildFileList();
  void refillDescription();
  // Writes the lines to `path`; reports a failure and returns false.
  bool writeTo(const std::filesystem::path& path);
  // The save question of New and Open; false when the command should stop.
  bool settleChanges(const std::string& question);

  std::filesystem::path programFolder_;
  Prompt& prompt_;
  PackagerQuestions& questions_;

  std::vector<std::string> lines_;
  int shown_ = 0;
  SliceTable fields_{};
  std::string description_;
  std::array<std::string, 6> slices_;
  std::filesystem::path fileName_;
  std::string snapshot_;
  Page page_ = Page::Slices;
  int sliceTab_ = kStartOfPage;
  std::string statusLine_;
  std::vector<FileEntry> files_;
};

// The names of records 2 to 6 as the reset and clear questions and hints use them.
// The package the packager opens on: the blog's when it names a plain file that is
// there, else the default package of the program folder.
std::filesystem::path PackageToEdit(const std::filesystem::path& programFolder, const std::string& templateFile);

std::string ResetQuestion(int n);   // "Reset Home Page template to Default template?"
std::string ClearQuestion(int n);   // "Clear Home Page template?"

}  // namespace lark
