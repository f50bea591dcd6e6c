#include "export/xls_writer.h"

#include <gsf/gsf-output-stdio.h>
#include <gsf/gsf-outfile-msole.h>
#include <gsf/gsf-outfile.h>
#include <gsf/gsf-output.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdint>
#include <cstring>
#include <deque>
#include <string_view>
#include <system_error>
#include <unordered_map>

#include "base/errors.h"
#include "base/text.h"

namespace lark {

namespace {

// Record types.
constexpr uint16_t kBof = 0x0809, kEof = 0x000A, kCodepage = 0x0042, kWindow1 = 0x003D,
                   kFont = 0x0031, kFormat = 0x041E, kXf = 0x00E0, kStyle = 0x0293,
                   kBoundSheet = 0x0085, kSst = 0x00FC, kContinue = 0x003C,
                   kDimensions = 0x0200, kColInfo = 0x007D, kWindow2 = 0x023E,
                   kLabelSst = 0x00FD, kNumber = 0x0203;
constexpr std::size_t kMaxRecordData = 8224;

// Our cell XFs, after the 15 style XFs and the default cell XF.
constexpr uint16_t kXfDefault = 15, kXfHeader = 16, kXfText = 17, kXfNumber = 18, kXfDate = 19,
                   kXfDateTime = 20;
constexpr uint16_t kFontNormal = 0, kFontBold = 5;
constexpr uint16_t kFormatDate = 164, kFormatDateTime = 165;

// ---- bytes ----

struct Bytes {
  std::string data;
  void u8(uint8_t v) { data += static_cast<char>(v); }
  void u16(uint16_t v) { u8(v & 0xFF); u8(v >> 8); }
  void u32(uint32_t v) { u16(v & 0xFFFF); u16(v >> 16); }
  void f64(double v) {
    uint64_t bits;
    std::memcpy(&bits, &v, sizeof bits);
    u32(static_cast<uint32_t>(bits));
    u32(static_cast<uint32_t>(bits >> 32));
  }
  void raw(const std::string& bytes) { data += bytes; }
};

void Record(std::string& stream, uint16_t type, const std::string& body) {
  if (body.size() > kMaxRecordData) throw LarkError("A workbook record is too long.");
  Bytes head;
  head.u16(type);
  head.u16(static_cast<uint16_t>(body.size()));
  stream += head.data;
  stream += body;
}

// ---- text ----

// A text as the format stores it: Latin-1 bytes when every character fits, else UTF-16LE.
struct XlText {
  bool wide = false;
  std::size_t chars = 0;
  std::string bytes;
};

XlText ToXlText(const std::string& utf8) {
  std::vector<uint32_t> points;
  points.reserve(utf8.size());
  for (std::size_t i = 0; i < utf8.size();) {
    const std::size_t n = Utf8SequenceLength(utf8, i);
    if (n == 0) {  // a stray byte: the replacement character, never a lost text
      points.push_back(0xFFFD);
      ++i;
      continue;
    }
    const auto b = [&](std::size_t k) { return static_cast<uint32_t>(static_cast<unsigned char>(utf8[i + k])); };
    uint32_t cp = n == 1 ? b(0)
                  : n == 2 ? ((b(0) & 0x1F) << 6) | (b(1) & 0x3F)
                  : n == 3 ? ((b(0) & 0x0F) << 12) | ((b(1) & 0x3F) << 6) | (b(2) & 0x3F)
                           : ((b(0) & 0x07) << 18) | ((b(1) & 0x3F) << 12) | ((b(2) & 0x3F) << 6) | (b(3) & 0x3F);
    points.push_back(cp);
    i += n;
  }
  XlText t;
  t.wide = std::any_of(points.begin(), points.end(), [](uint32_t cp) { return cp > 0xFF; });
  Bytes out;
  for (uint32_t cp : points) {
    if (!t.wide) {
      out.u8(static_cast<uint8_t>(cp));
      ++t.chars;
    } else if (cp < 0x10000) {
      out.u16(static_cast<uint16_t>(cp));
      ++t.chars;
    } else {
      cp -= 0x10000;
      out.u16(static_cast<uint16_t>(0xD800 + (cp >> 10)));
      out.u16(static_cast<uint16_t>(0xDC00 + (cp & 0x3FF)));
      t.chars += 2;
    }
  }
  t.bytes = std::move(out.data);
  return t;
}

// ShortXLUnicodeString: 8-bit count, option byte, characters (sheet and font names).
void ShortString(Bytes& b, const std::string& utf8) {
  const XlText t = ToXlText(CutToUtf16Units(utf8, 255));
  b.u8(static_cast<uint8_t>(t.chars));
  b.u8(t.wide ? 1 : 0);
  b.raw(t.bytes);
}

// XLUnicodeString: 16-bit count, option byte, characters (number formats).
void LongString(Bytes& b, const std::string& utf8) {
  const XlText t = ToXlText(utf8);
  b.u16(static_cast<uint16_t>(t.chars));
  b.u8(t.wide ? 1 : 0);
  b.raw(t.bytes);
}

// ---- workbook globals ----

void WriteBof(std::string& s, uint16_t kind) {
  Bytes b;
  b.u16(0x0600);  // BIFF8
  b.u16(kind);    // 0x0005 globals, 0x0010 worksheet
  b.u16(0x0DBB);  // build
  b.u16(0x07CC);  // year
  b.u32(0);       // file history
  b.u32(0x06);    // lowest version that can read it
  Record(s, kBof, b.data);
}

void WriteEof(std::string& s) { Record(s, kEof, {}); }

void WriteCodepage(std::string& s) {
  Bytes b;
  b.u16(1200);  // UTF-16
  Record(s, kCodepage, b.data);
}

void WriteWindow1(std::string& s) {
  Bytes b;
  b.u16(0);       // left
  b.u16(0);       // top
  b.u16(0x4000);  // width
  b.u16(0x2000);  // height
  b.u16(0x0038);  // scroll bars and sheet tabs shown
  b.u16(0);       // active sheet
  b.u16(0);       // first tab shown
  b.u16(1);       // sheets selected
  b.u16(0x0258);  // tab bar width ratio
  Record(s, kWindow1, b.data);
}

void WriteFont(std::string& s, bool bold) {
  Bytes b;
  b.u16(200);     // height in twips: 10 point
  // Bit 0 repeats the weight's boldness, as readers of the older formats look there.
  b.u16(bold ? 1 : 0);
  b.u16(0x7FFF);  // automatic colour
  b.u16(bold ? 700 : 400);
  b.u16(0);       // no super- or subscript
  b.u8(0);        // no underline
  b.u8(0);        // family
  b.u8(0);        // character set
  b.u8(0);
  ShortString(b, "Arial");
  Record(s, kFont, b.data);
}

void WriteFormat(std::string& s, uint16_t index, const std::string& code) {
  Bytes b;
  b.u16(index);
  LongString(b, code);
  Record(s, kFormat, b.data);
}

// Horizontal: 0 general, 1 left, 2 centre, 3 right. Vertical: 0 top, 1 centre, 2 bottom.
void WriteXf(std::string& s, bool style, uint16_t font, uint16_t format, int horizontal, int vertical) {
  Bytes b;
  b.u16(font);
  b.u16(format);
  // Locked; a style XF has no parent (0xFFF), a cell XF takes style XF 0.
  b.u16(style ? 0xFFF5 : 0x0001);
  b.u8(static_cast<uint8_t>(horizontal | (vertical << 4)));
  b.u8(0);                     // no rotation
  b.u8(0);                     // no indent
  b.u8(style ? 0x00 : 0xF8);   // a cell XF sets its own format, font, alignment, border, fill
  b.u32(0);                    // no borders
  b.u32(0);                    // no border colours, no fill pattern
  b.u16(0x40 | (0x41 << 7));   // system fore- and background colours
  Record(s, kXf, b.data);
}

void WriteStyle(std::string& s) {
  Bytes b;
  b.u16(0x8000);  // built-in style on XF 0
  b.u8(0);        // "Normal"
  b.u8(0xFF);
  Record(s, kStyle, b.data);
}

// Returns where the sheet's stream offset is to be filled in.
std::size_t WriteBoundSheet(std::string& s, const std::string& name) {
  Bytes b;
  b.u32(0);  // the sheet's BOF, filled in once the sheets are placed
  b.u16(0);  // visible worksheet
  ShortString(b, CutToUtf16Units(name, 31));
  const std::size_t at = s.size() + 4;
  Record(s, kBoundSheet, b.data);
  return at;
}

// ---- worksheets ----

void WriteDimensions(std::string& s, uint32_t rows, uint16_t columns) {
  Bytes b;
  b.u32(0);
  b.u32(rows);  // one past the last row
  b.u16(0);
  b.u16(columns);  // one past the last column
  b.u16(0);
  Record(s, kDimensions, b.data);
}

void WriteColInfo(std::string& s, uint16_t column, int widthChars) {
  Bytes b;
  b.u16(column);
  b.u16(column);
  b.u16(static_cast<uint16_t>(std::clamp(widthChars, 1, 255) * 256));
  b.u16(kXfDefault);
  b.u16(0);  // shown, no outline
  b.u16(0);
  Record(s, kColInfo, b.data);
}

void WriteWindow2(std::string& s, bool first) {
  Bytes b;
  // Grid lines, headers, zeros, automatic grid colour, outline symbols; the first sheet
  // is the selected one.
  b.u16(static_cast<uint16_t>(0x00B6 | (first ? 0x0600 : 0)));
  b.u16(0);     // top row shown
  b.u16(0);     // left column shown
  b.u16(0x40);  // grid colour
  b.u16(0);
  b.u16(0);     // page break preview zoom: default
  b.u16(0);     // normal zoom: default
  b.u32(0);
  Record(s, kWindow2, b.data);
}

void WriteLabelSst(std::string& s, uint16_t row, uint16_t column, uint16_t xf, uint32_t index) {
  Bytes b;
  b.u16(row);
  b.u16(column);
  b.u16(xf);
  b.u32(index);
  Record(s, kLabelSst, b.data);
}

void WriteNumber(std::string& s, uint16_t row, uint16_t column, uint16_t xf, double value) {
  Bytes b;
  b.u16(row);
  b.u16(column);
  b.u16(xf);
  b.f64(value);
  Record(s, kNumber, b.data);
}

// The shared string table, written as the cells meet their texts into a file beside
// the workbook (its records as the stream will hold them, going on in CONTINUE records
// where one is full), so the texts of a large blog are never all in memory. A short
// text is kept once; a long one is written each time it is met, which the format
// allows, rather than held to be looked up.
class SharedStrings {
 public:
  explicit SharedStrings(const std::filesystem::path& file) : path_(file) {
    file_ = std::fopen(file.c_str(), "w+b");
    if (!file_) throw LarkError("Cannot write " + file.string() + ": " + std::strerror(errno) + ".");
    body_.assign(8, '\0');  // the counts, filled in by finish()
  }
  ~SharedStrings() {
    if (file_) std::fclose(file_);
    std::error_code ec;
    std::filesystem::remove(path_, ec);
  }
  SharedStrings(const SharedStrings&) = delete;
  SharedStrings& operator=(const SharedStrings&) = delete;

  uint32_t add(std::string_view text) {
    ++references_;
    const bool shortText = text.size() <= kSharedLength;
    if (shortText)
      if (auto found = index_.find(std::string(text)); found != index_.end()) return found->second;
    const uint32_t at = unique_++;
    if (shortText) index_.emplace(std::string(text), at);
    append(ToXlText(CutToUtf16Units(std::string(text), kMaxCellChars)));
    return at;
  }

  // Ends the last record and fills in the counts; returns the bytes the records take.
  uint64_t finish() {
    flush();
    Bytes counts;
    counts.u32(references_);
    counts.u32(unique_);
    if (std::fseek(file_, 4, SEEK_SET) != 0 || std::fwrite(counts.data.data(), 1, 8, file_) != 8 ||
        std::fflush(file_) != 0)
      fail();
    return written_;
  }

  // Hands the records over in pieces of at most a megabyte.
  template <typename Sink>
  void copyTo(Sink sink) {
    if (std::fseek(file_, 0, SEEK_SET) != 0) fail();
    std::string piece(1 << 20, '\0');
    for (uint64_t left = written_; left > 0;) {
      const std::size_t n = std::fread(piece.data(), 1, static_cast<std::size_t>(std::min<uint64_t>(left, piece.size())), file_);
      if (n == 0) fail();
      sink(std::string_view(piece.data(), n));
      left -= n;
    }
  }

 private:
  static constexpr std::size_t kSharedLength = 64;

  void append(const XlText& t) {
    // The count and option byte are never split from each other.
    if (body_.size() + 3 > kMaxRecordData) flush();
    Bytes h;
    h.u16(static_cast<uint16_t>(t.chars));
    h.u8(t.wide ? 1 : 0);
    body_ += h.data;
    const std::size_t unit = t.wide ? 2 : 1;
    std::size_t done = 0;
    while (done < t.bytes.size()) {
      const std::size_t room = (kMaxRecordData - body_.size()) / unit * unit;
      if (room == 0) {
        flush();
        body_ += static_cast<char>(t.wide ? 1 : 0);  // the continued characters' option byte
        continue;
      }
      const std::size_t take = std::min(room, t.bytes.size() - done);
      body_.append(t.bytes, done, take);
      done += take;
    }
  }

  void flush() {
    std::string record;
    Record(record, type_, body_);
    if (std::fwrite(record.data(), 1, record.size(), file_) != record.size()) fail();
    written_ += record.size();
    body_.clear();
    type_ = kContinue;
  }

  [[noreturn]] void fail() const {
    throw LarkError("Cannot write " + path_.string() + ": " + std::strerror(errno) + ".");
  }

  std::filesystem::path path_;
  std::FILE* file_ = nullptr;
  std::string body_;
  uint16_t type_ = kSst;
  uint64_t written_ = 0;
  std::unordered_map<std::string, uint32_t> index_;
  uint32_t unique_ = 0, references_ = 0;
};

// One worksheet's records; the texts go to the shared strings as they are met.
std::string WriteSheet(const WorkbookSheet& sheet, bool first, SharedStrings& strings) {
  const auto columns = static_cast<uint16_t>(sheet.columns.size());
  // The cells first: the dimensions, which come before them, need the row count.
  std::string cells;
  for (uint16_t c = 0; c < columns; ++c) WriteLabelSst(cells, 0, c, kXfHeader, strings.add(sheet.columns[c].name));
  std::size_t rows = 0;
  sheet.forEachRow([&](const WorkbookSheet::Row& values) {
    if (++rows > kXlsRowsPerSheet) throw LarkError("Too many rows for a worksheet.");
    const auto row = static_cast<uint16_t>(rows);
    for (uint16_t c = 0; c < columns && c < values.size(); ++c) {
      const ExportValue& v = values[c];
      if (auto* n = std::get_if<int64_t>(&v)) {
        WriteNumber(cells, row, c, kXfNumber, static_cast<double>(*n));
      } else if (auto* t = std::get_if<DateTime>(&v)) {
        const bool timeOfDay = t->hour || t->minute || t->second;
        WriteNumber(cells, row, c, timeOfDay ? kXfDateTime : kXfDate, ExcelSerial(*t));
      } else if (auto* text = std::get_if<std::string>(&v)) {
        const uint16_t xf = sheet.columns[c].align == CellAlign::Right ? kXfNumber : kXfText;
        WriteLabelSst(cells, row, c, xf, strings.add(*text));
      }
    }
  });
  std::string s;
  WriteBof(s, 0x0010);
  WriteDimensions(s, sheet.columns.empty() ? 0 : static_cast<uint32_t>(rows + 1), columns);
  for (uint16_t c = 0; c < columns; ++c)
    if (sheet.columns[c].width > 0) WriteColInfo(s, c, sheet.columns[c].width);
  WriteWindow2(s, first);
  s += cells;
  WriteEof(s);
  return s;
}

// The globals up to the shared strings, with every BOUNDSHEET offset filled in from the
// sizes of what follows them.
std::string WriteGlobalsHead(const std::vector<WorkbookSheet>& sheets, const std::vector<std::string>& sheetRecords,
                             uint64_t stringBytes, const SheetDateFormats& dates) {
  std::string globals;
  WriteBof(globals, 0x0005);
  WriteCodepage(globals);
  WriteWindow1(globals);
  for (int i = 0; i < 4; ++i) WriteFont(globals, false);
  WriteFont(globals, true);  // index 5: the format never uses 4
  WriteFormat(globals, kFormatDate, dates.date);
  WriteFormat(globals, kFormatDateTime, dates.dateTime);
  for (int i = 0; i < 15; ++i) WriteXf(globals, true, kFontNormal, 0, 0, 2);
  WriteXf(globals, false, kFontNormal, 0, 0, 2);                   // 15 default
  WriteXf(globals, false, kFontBold, 0, 2, 1);                     // 16 header
  WriteXf(globals, false, kFontNormal, 0x31, 1, 2);                // 17 text "@"
  WriteXf(globals, false, kFontNormal, 0, 3, 2);                   // 18 number
  WriteXf(globals, false, kFontNormal, kFormatDate, 1, 2);         // 19 date
  WriteXf(globals, false, kFontNormal, kFormatDateTime, 1, 2);     // 20 date and time
  WriteStyle(globals);
  std::vector<std::size_t> offsetAt;
  for (const WorkbookSheet& sheet : sheets) offsetAt.push_back(WriteBoundSheet(globals, sheet.name));
  uint64_t at = globals.size() + stringBytes + 4;  // the shared strings and the globals' EOF
  for (std::size_t i = 0; i < sheets.size(); ++i) {
    if (at > UINT32_MAX) throw LarkError("The workbook is larger than the format can hold.");
    const auto offset = static_cast<uint32_t>(at);
    for (int k = 0; k < 4; ++k) globals[offsetAt[i] + k] = static_cast<char>((offset >> (8 * k)) & 0xFF);
    at += sheetRecords[i].size();
  }
  return globals;
}

}  // namespace

double ExcelSerial(const DateTime& t) {
  static const long kEpoch = DateTime{1899, 12, 30, 0, 0, 0}.dayNumber();
  return static_cast<double>(t.dayNumber() - kEpoch) + (t.hour * 3600 + t.minute * 60 + t.second) / 86400.0;
}

void WriteXlsFile(const std::filesystem::path& target, const std::vector<WorkbookSheet>& sheets,
                  const SheetDateFormats& dates, const std::function<void()>& saving) {
  std::filesystem::path strings = target;
  strings += ".strings.tmp";
  SharedStrings shared(strings);
  std::vector<std::string> sheetRecords;
  for (std::size_t i = 0; i < sheets.size(); ++i) sheetRecords.push_back(WriteSheet(sheets[i], i == 0, shared));
  const uint64_t stringBytes = shared.finish();
  std::string head = WriteGlobalsHead(sheets, sheetRecords, stringBytes, dates);
  if (saving) saving();

  std::filesystem::path temporary = target;
  temporary += ".tmp";
  std::error_code ec;
  GError* error = nullptr;
  GsfOutput* file = gsf_output_stdio_new(temporary.string().c_str(), &error);
  if (!file) {
    const std::string why = error ? error->message : "cannot create it";
    if (error) g_error_free(error);
    throw LarkError("Cannot write " + target.string() + ": " + why + ".");
  }
  GsfOutfile* document = gsf_outfile_msole_new(file);
  GsfOutput* workbook = gsf_outfile_new_child(document, "Workbook", FALSE);
  bool ok = workbook != nullptr;
  auto write = [&](std::string_view bytes) {
    ok = ok && gsf_output_write(workbook, bytes.size(), reinterpret_cast<const guint8*>(bytes.data()));
  };
  try {
    write(head);
    shared.copyTo(write);
    std::string eof;
    WriteEof(eof);
    write(eof);
    for (std::string& records : sheetRecords) {
      write(records);
      std::string().swap(records);  // written: its memory goes back at once
    }
  } catch (const LarkError&) {
    ok = false;
  }
  if (workbook) ok = gsf_output_close(workbook) && ok;
  ok = gsf_output_close(GSF_OUTPUT(document)) && ok;  // closes the file too
  if (workbook) g_object_unref(workbook);
  g_object_unref(document);
  g_object_unref(file);
  if (ok) std::filesystem::rename(temporary, target, ec);
  if (!ok || ec) {
    const std::string why = ec ? ec.message() : "the compound document could not be written";
    std::filesystem::remove(temporary, ec);
    throw LarkError("Cannot write " + target.string() + ": " + why + ".");
  }
}

}  // namespace lark
