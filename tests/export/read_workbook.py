# Reads a workbook with a reader this project did not write (xlrd for .xls, openpyxl for
# .xlsx) and prints what it found, one fact a line, for the export tests to compare.
#   read_workbook.py xls|xlsx FILE
import hashlib
import sys


def text_fact(value):
    if len(value) > 80:
        digest = hashlib.md5(value.encode("utf-8")).hexdigest()
        return "text#len=%d,md5=%s" % (len(value), digest)
    return "text:" + value.replace("\n", "\\n")


def read_xls(path):
    import xlrd
    book = xlrd.open_workbook(path, formatting_info=True)
    print("sheets=" + "|".join(book.sheet_names()))
    halign = {0: "general", 1: "left", 2: "center", 3: "right"}
    valign = {0: "top", 1: "center", 2: "bottom"}
    for sheet in book.sheets():
        print("size %s=%dx%d" % (sheet.name, sheet.nrows, sheet.ncols))
        for r in range(sheet.nrows):
            for c in range(sheet.ncols):
                cell = sheet.cell(r, c)
                if cell.ctype == xlrd.XL_CELL_DATE:
                    t = xlrd.xldate_as_tuple(cell.value, book.datemode)
                    fact = "date:%04d-%02d-%02d %02d:%02d:%02d" % t
                elif cell.ctype == xlrd.XL_CELL_NUMBER:
                    fact = "number:%g" % cell.value
                elif cell.ctype == xlrd.XL_CELL_TEXT:
                    fact = text_fact(cell.value)
                else:
                    fact = "empty"
                print("cell %s!%d,%d=%s" % (sheet.name, r, c, fact))
                if r <= 1:
                    xf = book.xf_list[cell.xf_index]
                    font = book.font_list[xf.font_index]
                    print("style %s!%d,%d=font=%s,size=%d,bold=%d,h=%s,v=%s" % (
                        sheet.name, r, c, font.name, font.height // 20, font.bold,
                        halign.get(xf.alignment.hor_align, "?"),
                        valign.get(xf.alignment.vert_align, "?")))
                    print("numfmt %s!%d,%d=%s" % (sheet.name, r, c, book.format_map[xf.format_key].format_str))
        for c in range(sheet.ncols):
            info = sheet.colinfo_map.get(c)
            if info is not None:
                print("width %s!%d=%d" % (sheet.name, c, info.width // 256))


def read_xlsx(path):
    import datetime
    import openpyxl
    book = openpyxl.load_workbook(path)
    print("sheets=" + "|".join(book.sheetnames))
    for sheet in book.worksheets:
        rows = sheet.max_row if sheet.max_column and sheet.cell(1, 1).value is not None else 0
        cols = sheet.max_column if rows else 0
        print("size %s=%dx%d" % (sheet.title, rows, cols))
        for r in range(rows):
            for c in range(cols):
                cell = sheet.cell(r + 1, c + 1)
                v = cell.value
                if isinstance(v, datetime.datetime):
                    fact = "date:" + v.strftime("%Y-%m-%d %H:%M:%S")
                elif isinstance(v, (int, float)):
                    fact = "number:%g" % v
                elif isinstance(v, str):
                    fact = text_fact(v)
                else:
                    fact = "empty"
                print("cell %s!%d,%d=%s" % (sheet.title, r, c, fact))
                if r <= 1:
                    print("style %s!%d,%d=font=%s,size=%d,bold=%d,h=%s,v=%s" % (
                        sheet.title, r, c, cell.font.name, int(cell.font.sz or 0), 1 if cell.font.b else 0,
                        cell.alignment.horizontal or "general", cell.alignment.vertical or "bottom"))
                    print("numfmt %s!%d,%d=%s" % (sheet.title, r, c, cell.number_format))
        for c in range(cols):
            letter = openpyxl.utils.get_column_letter(c + 1)
            dim = sheet.column_dimensions.get(letter)
            if dim is not None and dim.width:
                print("width %s!%d=%d" % (sheet.title, c, int(dim.width)))


if __name__ == "__main__":
    (read_xls if sys.argv[1] == "xls" else read_xlsx)(sys.argv[2])
