// The Excel 97-2003 workbook (.xls): our own BIFF8 records in a "Workbook" stream of an
// OLE2 compound document, which libgsf writes.
//
// Design note. The stream holds, in this order:
//   workbook globals  BOF(globals) CODEPAGE(UTF-16) WINDOW1 FONT x5 FORMAT x2 XF x21
//                     STYLE BOUNDSHEET per sheet SST [CONTINUE...] EOF
//   each worksheet    BOF(sheet) DIMENSIONS COLINFO per column WINDOW2
//                     LABELSST / NUMBER per cell EOF
// Invariants:
//   - No record carries more than 8,224 bytes of data; the shared string table goes on
//     in CONTINUE records, a string's characters split between whole characters, and
//     each CONTINUE that goes on inside a string starts with that string's option byte.
//   - Every text cell is a LABELSST into the one shared string table, which is written
//     to a file beside the workbook while the cells are made and copied into the stream
//     at the end; a text of up to 64 bytes appears there once, a longer one each time a
//     cell holds it (readers take duplicates), so no table of all texts is held. Texts are stored as Latin-1 bytes when every character allows it,
//     else as UTF-16.
//   - Fonts 0-3 and 5 exist (index 4 is never used by the format): Arial 10, with
//     font 5 bold for the header. XF 0-14 are the style XFs, 15 the default cell XF,
//     16-20 ours: header, text, number, date, date and time.
//   - BOUNDSHEET holds the offset of its sheet's BOF, so the globals are laid out
//     first with those offsets left open and filled in when the sheets are placed.
//   - Empty values get no record: the cell stays blank.
//   - No EXTSST, INDEX or ROW records: they only speed up a reader's lookups, and
//     readers build what they need from the cells.
#pragma once
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "export/sheet_date_formats.h"
#include "export/workbook.h"

namespace lark {

// Writes the compound document through a temporary name; throws LarkError. The sheets'
// rows are walked once, each let go when its cells are written; saving is called when
// every row has been read and the file is put together.
void WriteXlsFile(const std::filesystem::path& target, const std::vector<WorkbookSheet>& sheets,
                  const SheetDateFormats& dates = SystemSheetDateFormats(),
                  const std::function<void()>& saving = {});

// The day number Excel gives a date and time (days since 1899-12-30, time as fraction).
double ExcelSerial(const DateTime& t);

}  // namespace lark
