// The program settings file: window places, background and display fonts, in an INI
// file named after the program in the program folder. Read once at start, written
// once at close.
#pragma once
#include <QSize>
#include <QString>
#include <filesystem>
#include <string>
#include <vector>

#include "widgets/font_description.h"

namespace lark::desk {

// A window's place on the desktop as the settings file keeps it.
struct WindowGeometry {
  int top = 20;
  int left = 20;
  int height = 20;
  int width = 20;
  bool maximised = false;
};

struct ProgramSettings {
  // The main window; each value is applied only when it was read and in range.
  int top = 20;
  int left = 20;
  int height = 440;
  int width = 600;
  bool initMax = false;
  // Whether the file held a size for the main window; a first start opens it at the
  // size its lists need.
  bool placeStored = false;
  // "Larkpage Options": the blog opened last opens again at start.
  bool reopenLastBlog = false;
  int back = 0;
  FontDescription fontForm;
  FontDescription fontLists;
  FontDescription fontEntryText;
  // Where the entry editor was last; the editor updates it when it closes.
  WindowGeometry entry;
  // The blogs opened lately, newest first ([Recent] Blog1 ... Blog10).
  std::vector<std::string> recentBlogs;
  // The blog files (full paths) whose writer, offered line-break or Markdown formatting
  // for text whose paragraphs would run together, chose to keep their own HTML: the
  // editor does not offer it for them again ([FormattingKept] Blog1 ...), newest first.
  std::vector<std::string> formattingKept;
};

// How many blogs formattingKept holds at most; the oldest answers are forgotten first.
inline constexpr std::size_t kFormattingKeptBlogs = 100;

// Notes that the blog's writer kept their own HTML; true when it was not noted before.
bool NoteFormattingKept(ProgramSettings& settings, const std::string& blogFile);
bool FormattingKept(const ProgramSettings& settings, const std::string& blogFile);

std::filesystem::path SettingsFilePath(const std::filesystem::path& programFolder);

// Reads the file; a missing file or key gives the default, and a window value outside
// 0 .. desktop extent leaves the default in place.
ProgramSettings ReadProgramSettings(const std::filesystem::path& file, QSize desktop);

// Writes every key. While the main window is maximised its place is not written, so
// the place it had before being maximised survives in the file.
void WriteProgramSettings(const std::filesystem::path& file, const ProgramSettings& settings,
                          bool maximised);

}  // namespace lark::desk
