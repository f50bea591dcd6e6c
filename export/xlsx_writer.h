// The Excel workbook (.xlsx): the same sheets, fonts, alignment, widths and date cells
// as the .xls, written by libxlsxwriter.
#pragma once
#include <filesystem>
#include <functional>
#include <vector>

#include "export/sheet_date_formats.h"
#include "export/workbook.h"

namespace lark {

// Written under a temporary name beside the target and renamed over it; throws LarkError.
void WriteXlsxFile(const std::filesystem::path& target, const std::vector<WorkbookSheet>& sheets,
                   const SheetDateFormats& dates = SystemSheetDateFormats(),
                   const std::function<void()>& saving = {});

}  // namespace lark
