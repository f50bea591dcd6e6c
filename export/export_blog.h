// "Export": a closed blog file written as an Excel workbook (.xls or .xlsx) or as an XML
// document of its entries, into the export folder under the window's base name. The
// blog file is only read.
#pragma once
#include <filesystem>
#include <optional>
#include <string>

#include "base/job_context.h"

namespace lark {

// The window's list of file types, in its order.
enum class ExportType { Xls = 0, Xml = 1, Xlsx = 2, Markdown = 3 };

const char* ExportTypeCaption(ExportType type);
const char* ExportExtension(ExportType type);  // ".xls", ".xml", ".xlsx"; none for the Markdown folder
// The folder, a path separator, the base name and the type's extension.
std::filesystem::path ExportFilePath(const std::filesystem::path& folder, const std::string& baseName,
                                     ExportType type);

struct ExportRequest {
  std::filesystem::path blogFile;
  ExportType type = ExportType::Xls;
  std::filesystem::path folder;
  std::string baseName;  // "yyyymmddhhnnss" of the window's opening
};

// Runs the export with the status window's lines. Returns the file written, or nothing
// when the export folder could not be created (the person was told). Throws LarkError
// when the blog file cannot be read or the export file cannot be written; the status
// window is closed then too.
std::optional<std::filesystem::path> ExportBlog(const ExportRequest& request, JobContext& job);

}  // namespace lark
