/*
 * Turns one blog file into one export of the requested type. ExportBlog makes sure of the folder,
 * works out the target path, opens the source and hands it to the Markdown, XML or workbook writer
 * while the status window is shown. The workbook writers pull rows from the source as they go, so
 * source and job must outlive the sheets. A folder that cannot be made ends the run with an empty
 * result; exceptions pass through once the status window is closed.
 */
#include "export/export_blog.h"

#include <system_error>
#include <vector>

#include "base/file_io.h"
#include "export/markdown_export.h"
#include "export/workbook.h"
#include "export/xls_writer.h"
#include "export/xlsx_writer.h"
#include "export/xml_export.h"
#include "store/export_source.h"

namespace lark {

namespace fs = std::filesystem;

namespace {

// Closes the status window however the export ends.
class StatusShown {
 public:
  StatusShown(Status& status, const std::string& caption) : status_(status) { status_.show(caption); }
  ~StatusShown() { status_.close(); }
  // Not copyable, because a copy would close the window a second time.
  StatusShown(const StatusShown&) = delete;
  StatusShown& operator=(const StatusShown&) = delete;

 private:
  Status& status_;
};

std::string WithSeparator(const fs::path& folder) {
  std::string text = folder.string();
  if (text.empty() || text.back() != fs::path::preferred_separator) text += fs::path::preferred_separator;
  return text;
}

void ExportWorkbook(ExportSource& source, const fs::path& file, ExportType type, JobContext& job) {
  // An .xls sheet holds fewer rows than an .xlsx one, so the limit follows the type and goes to
  // all three sheets.
  const std::size_t rowLimit = type == ExportType::Xls ? kXlsRowsPerSheet : kXlsxRowsPerSheet;
  // The rows are read while the writer walks them: each sheet says so as it begins, and
  // the file is named when the writer puts it together.
  std::vector<WorkbookSheet> sheets;
  sheets.push_back(StreamSheet(source, ExportedTable::Entries, "Blog Entries", rowLimit, job.log, &job.status,
                               "Exporting Blog Entries"));
  sheets.push_back(StreamSheet(source, ExportedTable::Categories, "Blog Categories", rowLimit, job.log,
                               &job.status, "Exporting Blog Categories"));
  sheets.push_back(StreamSheet(source, ExportedTable::Options, "Blog Options", rowLimit, job.log, &job.status,
                               "Exporting Blog Options"));
  const auto saving = [&] { job.status.message("Writing " + file.string()); };
  if (type == ExportType::Xls)
    WriteXlsFile(file, sheets, SystemSheetDateFormats(), saving);
  else
    WriteXlsxFile(file, sheets, SystemSheetDateFormats(), saving);
}

}  // namespace

const char* ExportTypeCaption(ExportType type) {
  switch (type) {
    case ExportType::Xls: return "Excel Spreadsheet - (Entries, Categories, Options)";
    case ExportType::Xml: return "XML Document - (Entries Only)";
    case ExportType::Xlsx: return "Excel Workbook - (Entries, Categories, Options) (.xlsx)";
    case ExportType::Markdown: return "Markdown Folder for Hugo - (Entries, Pictures, Files)";
  }
  // Reached only by a value outside the enum.
  return "";
}

const char* ExportExtension(ExportType type) {
  switch (type) {
    case ExportType::Xls: return ".xls";
    case ExportType::Xml: return ".xml";
    case ExportType::Xlsx: return ".xlsx";
    case ExportType::Markdown: return "";
  }
  return "";
}

fs::path ExportFilePath(const fs::path& folder, const std::string& baseName, ExportType type) {
  // The extension is appended as text, so a dot in the base name survives: "blog.v2" as Xlsx gives
  // "blog.v2.xlsx". For Markdown the bare name is the folder to make.
  return folder / (baseName + ExportExtension(type));
}

std::optional<fs::path> ExportBlog(const ExportRequest& request, JobContext& job) {
  std::error_code ec;
  if (!fs::is_directory(request.folder, ec)) {
    fs::create_directories(request.folder, ec);
    // The folder is tested again instead of reading the error code: what counts is that it exists
    // now, whoever made it.
    if (!fs::is_directory(request.folder, ec)) {
      job.prompt.information("File export cancelled. Unable to create directory: " +
                             WithSeparator(request.folder));
      return std::nullopt;
    }
  }
  const fs::path file = ExportFilePath(request.folder, request.baseName, request.type);
  ExportSource source(request.blogFile);
  // Handed over before a writer starts reading, so a stop request can reach the export midway.
  source.setStop(job.cancel);
  {
    StatusShown shown(job.status, request.type == ExportType::Xml        ? "Exporting Blog as XML"
                                  : request.type == ExportType::Xls      ? "Exporting Blog as XLS"
                                  : request.type == ExportType::Markdown ? "Exporting Blog as Markdown"
                                                                         : "Exporting Blog as XLSX");
    // The XML document is built whole in memory before its file is written, so a failure while
    // building leaves the target untouched.
    if (request.type == ExportType::Markdown)
      WriteMarkdownFolder(source, file, job.status, job.log);
    else if (request.type == ExportType::Xml)
      WriteFileAtomically(file, BuildXmlDocument(source, job.status, job.log));
    else
      ExportWorkbook(source, file, request.type, job);
    job.status.message("Complete...");
  }
  return file;
}

}  // namespace lark
