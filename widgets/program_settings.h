// The program settings file: window places, background and display fonts, in an INI
// file named after the program in the program folder. Read once at start, written
// once at close.
#pragma once
#include <QSize>
#include <QString>
#include <filesystem>

#include "widgets/desk_services.h"

namespace lark::desk {

struct ProgramSettings {
  // The main window; each value is applied only when it was read and in range.
  int top = 20;
  int left = 20;
  int height = 440;
  int width = 600;
  bool initMax = false;
  int back = 0;
  QString fontForm = ",,,,";
  QString fontLists = ",,,,";
  QString fontEntryText = ",,,,";
  WindowGeometry entry;
};

std::filesystem::path SettingsFilePath(const std::filesystem::path& programFolder);

// Reads the file; a missing file or key gives the default, and a window value outside
// 0 .. desktop extent leaves the default in place.
ProgramSettings ReadProgramSettings(const std::filesystem::path& file, QSize desktop);

// Writes every key. While the main window is maximised its place is not written, so
// the place it had before being maximised survives in the file.
void WriteProgramSettings(const std::filesystem::path& file, const ProgramSettings& settings,
                          bool maximised);

}  // namespace lark::desk
