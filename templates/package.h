// The loaded template package: its lines as read and the six slice tables the
// generator expands, with the operations that load it and extract its attached files.
//
// Loading never leaves the run without a package: the blog's own package, else
// "@default.tem" in the program folder, else the copy built into the program.
#pragma once
#include "store/store_handle.h"

#include <array>
#include <filesystem>
#include <string>
#include <vector>

#include "base/log.h"
#include "base/prompt.h"
#include "base/tracked_files.h"

namespace lark {

// The six page templates, numbered as their records in the package.
enum TemplateNo : int {
  kDefaultLayout = 1,
  kHomePageTemplate = 2,
  kArchiveIndexTemplate = 3,
  kArchiveEntriesTemplate = 4,
  kArticlePagesTemplate = 5,
  kStaticPagesTemplate = 6,
};

// The six slices of a template.
enum SliceNo : int {
  kStartOfPage = 1,
  kArticleSlice = 2,
  kBeforeEntries = 3,
  kEachEntry = 4,
  kAfterEntries = 5,
  kEndOfPage = 6,
};

// Element 0 the record's type character, 1 to 6 the slices (line breaks restored),
// 7 to 9 the reserved fields.
using SliceTable = std::array<std::string, 10>;

struct TemplatePackage {
  std::vector<std::string> lines;     // one per line of the file, still encoded
  std::array<SliceTable, 6> tables;   // tables[t - 1] is slice table t

  // Slice s (1..6) of template t (1..6); empty for numbers out of range.
  const std::string& slice(int templateNo, int sliceNo) const;
};

// Clears the package, reads the file and checks it. On failure shows the check's
// message through the prompt and returns false; the lines may then hold the rejected
// file. A folder or unreadable file counts as missing.
bool LoadTemplatePackage(TemplatePackage& package, const std::filesystem::path& path,
                         Prompt& prompt);

// Replaces the lines with those of the package built into the program. No check.
void LoadBuiltInTemplatePackage(TemplatePackage& package);

// Rebuilds the six slice tables from the lines. A template record shorter than 50
// characters takes the Default Layout's record instead.
void BuildSliceTables(TemplatePackage& package);

// The generation run's loading: "Loading Template Package...", the blog's package
// (the "Template File" option, a bare name in the program folder), then
// "@default.tem", then the built-in copy, each failure logged in red; then the slice
// tables and "Loading Template Package complete...".
void LoadTemplatePackageForRun(TemplatePackage& package,
                               const std::filesystem::path& programFolder,
                               const std::string& templateFile, Log& log, Prompt& prompt);

// Writes the package's attached files into the output folder through the generation
// run's tracker of the page table, which writes each file whole before its row is saved
// and counts the changed files with the others. A blog picture or extra file of the same
// name wins over the template's file; a name that would leave the output folder is
// refused with a red line; a file that cannot be decoded or written is reported.
void ExtractTemplateFiles(const TemplatePackage& package, StoreHandle db,
                          TrackedFiles& out, Log& log, Prompt& prompt);

}  // namespace lark
