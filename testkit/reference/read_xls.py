#!/usr/bin/env python3
# Prints a workbook's sheets and cells with an independent reader: one line
# "sheet <name>" per sheet, then one line per row of "<type>:<value>" cells
# separated by tabs (type n number, t text, e empty).
import sys
import xlrd

book = xlrd.open_workbook(sys.argv[1])
for sheet in book.sheets():
    print("sheet " + sheet.name)
    for r in range(sheet.nrows):
        cells = []
        for cell in sheet.row(r):
            if cell.ctype == xlrd.XL_CELL_NUMBER:
                v = cell.value
                cells.append("n:" + (str(int(v)) if v == int(v) else repr(v)))
            elif cell.ctype == xlrd.XL_CELL_TEXT:
                cells.append("t:" + cell.value)
            else:
                cells.append("e:")
        print("\t".join(cells))
