#!/usr/bin/env python3
"""Writes the default voucher templates resources/prints/<name>.kreport.

One A4 portrait template per voucher a partner or customer receives: the
shop's name and the title, number, date, handler and partner (or warehouses)
of the document in the page header, one framed row per line, the sums and the
document's remark at the end. Document vouchers (every document kind, the
counter's sale and return slips, bundles and splits) read what Voucher::open
gives: the lines of t_detail plus dwmc, djbz, dcck, drck, sptotal, czy and cxy. The
special-price notice reads what PromotionVouchers::openSpecialPrices gives:
the records of t_goods_cx_detail_detail plus dwmc. A voucher never shows the
shop's cost or margin, nor keys or search codes.

Run it after changing the layouts below:  python3 tools/gen_voucher_templates.py
(--check tells whether the committed files are current).
"""
import os
import sys
from xml.sax.saxutils import quoteattr

FONT = "WenQuanYi Micro Hei"
MARGIN = 28.35                       # 1 cm
WIDTH = 595.28 - 2 * MARGIN          # A4 portrait, inside the margins
ROW = 18
PAD = 2.5                            # a value sits this far inside its cell

# Line columns: caption, data source, width in points, alignment.
CODE = ("代号", "goodsid", 48, "left")
NAME = ("商品名称", "goods", 148, "left")
SPEC = ("规格", "spec", 66, "left")
UNIT = ("单位", "unit", 34, "center")
STORE = ("仓库", "store", 62, "left")


def number(caption, field, width):
    return (caption, field + "|0.00", width, "right")


def widen(columns, name_index=1):
    """Gives the goods name what is left of the page width."""
    used = sum(c[2] for c in columns)
    cols = list(columns)
    cap, src, w, align = cols[name_index]
    cols[name_index] = (cap, src, round(w + WIDTH - used, 2), align)
    return cols


def trade(price="单价"):
    return widen([CODE, NAME, SPEC, UNIT, STORE, number("数量", "total", 56), number(price, "price", 58),
                  number("金额", "amount", 66)])


ORDER = widen([CODE, NAME, SPEC, UNIT, number("数量", "total", 60), number("单价", "price", 60),
               number("金额", "amount", 70)])
# The counter's slips: the customer's goods, no keys.
RETAIL = widen([NAME, SPEC, UNIT, number("数量", "total", 60), number("单价", "price", 60),
                number("金额", "amount", 70)], name_index=0)
# Bundles and splits move goods at cost: quantities only, signed (out is negative).
BUNDLE = widen([NAME, (SPEC[0], SPEC[1], 90, "left"), UNIT, (STORE[0], STORE[1], 90, "left"),
                number("数量", "total", 70)], name_index=0)
SPECIAL = widen([("条码", "tm", 78, "left"), NAME, (SPEC[0], SPEC[1], 50, "left"), (UNIT[0], UNIT[1], 30, "center"),
                 number("特价", "price", 50), number("限量", "total", 44),
                 ("起始时间", "qstime|yyyy-mm-dd hh:nn", 88, "center"),
                 ("终止时间", "zztime|yyyy-mm-dd hh:nn", 88, "center")], name_index=1)

DOCUMENT_ROW = [("单号", "bseqid"), ("日期", "fsrq|yyyy-mm-dd"), ("经办人", "name")]
SLIP_ROW = [("单号", "bseqid"), ("时间", "czrq|yyyy-mm-dd hh:nn:ss"), ("收银员", "czy")]
TRANSFER = widen([CODE, NAME, (SPEC[0], SPEC[1], 90, "left"), UNIT, number("数量", "total", 70)])
COUNT = widen([CODE, NAME, SPEC, UNIT, number("账面数量", "pdqtotal", 62), number("实盘数量", "sptotal", 62),
               number("盈亏数量", "total", 62)])
SURPLUS = widen([CODE, NAME, (SPEC[0], SPEC[1], 90, "left"), UNIT, number("报溢数量", "total", 70)])

# name: title, the second header row (caption, source) pairs, line columns,
# the columns summed at the end, whether the document has a remark.
VOUCHERS = {
    "购进入库": ("采购入库单", [("供货单位", "companyinfo")], trade(), ["total", "amount"], True),
    "购进退货": ("采购退货单", [("退回单位", "companyinfo")], trade(), ["total", "amount"], True),
    "销售出库": ("销售出库单", [("购货单位", "companyinfo")], trade(), ["total", "amount"], True),
    "销售退回": ("销售退回单", [("退回单位", "companyinfo")], trade(), ["total", "amount"], True),
    "采购订单": ("采购订单", [("供货单位", "companyinfo")], ORDER, ["total", "amount"], True),
    "销售订单": ("销售订单", [("订货单位", "companyinfo")], ORDER, ["total", "amount"], True),
    "购进调价": ("采购调价单", [("供货单位", "companyinfo")], trade("差价"), ["total", "amount"], True),
    "异动入库": ("其它入库单", [("供货单位", "companyinfo")], trade(), ["total", "amount"], True),
    "异动出库": ("其它出库单", [("购货单位", "companyinfo")], trade(), ["total", "amount"], True),
    "期初入库": ("期初入库单", [("往来单位", "companyinfo")], trade(), ["total", "amount"], True),
    "异动移出": ("移库调拨单", [("调出仓库", "dcck"), ("调入仓库", "drck")], TRANSFER, ["total"], False),
    "异动移入": ("移库调拨单", [("调出仓库", "dcck"), ("调入仓库", "drck")], TRANSFER, ["total"], False),
    "库存盈亏": ("库存盈亏单", [("盘点仓库", "store")], COUNT, ["total"], True),
    "库存报溢": ("库存报溢单", [("报溢仓库", "store")], SURPLUS, ["total"], True),
    "零售出库": ("零售销售单", [("销售员", "cxy")], RETAIL, ["total", "amount"], False, SLIP_ROW),
    "零售退回": ("零售退货单", [("销售员", "cxy")], RETAIL, ["total", "amount"], False, SLIP_ROW),
    "捆绑": ("商品捆绑单", [], BUNDLE, [], True),
    "拆分": ("商品拆分单", [], BUNDLE, [], True),
    "促销特价单": ("促销特价单", [], SPECIAL, [], "bz",
              [("审核时间", "czrq|yyyy-mm-dd hh:nn:ss"), ("经办人", "name")]),
}


def pt(v):
    return "%.2fpt" % v


def text_style(size, bold=False):
    weight = ' fo:font-weight="bold"' if bold else ""
    return ('<report:text-style fo:font-family="%s" fo:font-size="%d"%s fo:foreground-color="#000000" '
            'fo:background-color="#ffffff" fo:background-opacity="0%%"/>' % (FONT, size, weight))


def line_style(framed):
    return ('<report:line-style report:line-style="%s" report:line-weight="1" report:line-color="#000000"/>'
            % ("solid" if framed else "nopen"))


def box(x, y, w, h):
    return 'svg:x="%s" svg:y="%s" svg:width="%s" svg:height="%s"' % (pt(x), pt(y), pt(w), pt(h))


class Items:
    def __init__(self):
        self.lines = []
        self.count = 0

    def name(self, stem):
        self.count += 1
        return "%s%d" % (stem, self.count)

    def label(self, caption, x, y, w, h, align="left", size=9, bold=False, framed=False, z=0):
        self.lines.append(
            '<report:label report:name=%s report:caption=%s report:horizontal-align="%s" '
            'report:vertical-align="center" %s report:z-index="%d">%s%s</report:label>'
            % (quoteattr(self.name("label")), quoteattr(caption), align, box(x, y, w, h), z, text_style(size, bold),
               line_style(framed)))

    def field(self, source, x, y, w, h, align="left", size=9, bold=False, wrap=False, z=1):
        extra = ' report:word-wrap="1" report:can-grow="1"' if wrap else ""
        valign = "top" if wrap else "center"
        self.lines.append(
            '<report:field report:name=%s report:item-data-source=%s report:horizontal-align="%s" '
            'report:vertical-align="%s"%s %s report:z-index="%d">%s%s</report:field>'
            % (quoteattr(self.name("field")), quoteattr(source), align, valign, extra, box(x, y, w, h), z,
               text_style(size, bold), line_style(False)))

    def cell(self, source, x, y, w, h, align, bold=False):
        """A framed cell with its value a little inside the frame."""
        self.label("", x, y, w, h, framed=True, z=0)
        if source:
            self.field(source, x + PAD, y, w - 2 * PAD, h, align, bold=bold)


def section(kind, height, items):
    return ('   <report:section report:section-type="%s" svg:height="%s" fo:background-color="#ffffff">\n'
            % (kind, pt(height)) + "".join("    %s\n" % line for line in items.lines) + "   </report:section>\n")


def page_header(title, partner_row, columns, first_row):
    items = Items()
    items.field("dwmc", 0, 0, WIDTH, 20, "center", size=14, bold=True)
    items.label(title, 0, 22, WIDTH, 24, "center", size=16, bold=True)
    third = WIDTH / 3
    for row, pairs in enumerate([first_row, partner_row]):
        y = 52 + row * 16
        width = third if len(pairs) == 3 or row == 0 else (WIDTH / 2 if len(pairs) == 2 else WIDTH)
        for i, (caption, source) in enumerate(pairs):
            x = i * width
            cap_w = 10 * (len(caption) + 1) + 6
            items.label(caption + "：", x, y, cap_w, 16, size=9, bold=True)
            items.field(source, x + cap_w, y, width - cap_w - 4, 16, size=9)
    y = 88
    x = 0
    for caption, _source, w, _align in columns:
        items.label(caption, x, y, w, ROW, "center", size=9, bold=True, framed=True)
        x += w
    return section("header-page-any", y + ROW, items)


def detail(columns):
    items = Items()
    x = 0
    for _caption, source, w, align in columns:
        items.cell(source, x, 0, w, ROW, align)
        x += w
    return section("detail", ROW, items)


def report_footer(columns, sums, remark):
    """The sums row (when something is summed) and the remark (a field name;
    True for the document's remark djbz)."""
    items = Items()
    height = 0
    if sums:
        first_sum = min(i for i, c in enumerate(columns) if c[1].split("|")[0] in sums)
        caption_w = sum(c[2] for c in columns[:first_sum])
        items.label("合计", 0, 0, caption_w, ROW, "center", bold=True, framed=True)
        x = caption_w
        for _caption, source, w, _align in columns[first_sum:]:
            field = source.split("|")[0]
            items.cell("sum(%s)|0.00" % field if field in sums else "", x, 0, w, ROW, "right", bold=True)
            x += w
        height = ROW
    if remark:
        items.label("备注：", 0, height + 4, 40, 16, bold=True)
        items.field("djbz" if remark is True else remark, 40, height + 4, WIDTH - 40, 16, wrap=True)
        height += 24
    return section("footer-report", height, items)


def template(name, spec):
    title, partner_row, columns, sums, remark = spec[:5]
    first_row = spec[5] if len(spec) > 5 else DOCUMENT_ROW
    assert abs(sum(c[2] for c in columns) - WIDTH) < 0.01, name
    return ('<?xml version="1.0" encoding="UTF-8"?>\n'
            '<report:content xmlns:report="http://kexi-project.org/report/2.0" '
            'xmlns:fo="urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0" '
            'xmlns:svg="urn:oasis:names:tc:opendocument:xmlns:svg-compatible:1.0">\n'
            ' <report:title>%s</report:title>\n'
            ' <report:grid report:grid-visible="1" report:grid-snap="1" report:grid-divisions="4" '
            'report:page-unit="mm"/>\n'
            ' <report:page-style report:page-size="A4" report:print-orientation="portrait" '
            'fo:margin-top="%s" fo:margin-bottom="%s" fo:margin-left="%s" fo:margin-right="%s">predefined'
            '</report:page-style>\n'
            ' <report:body>\n'
            '%s'
            '  <report:detail>\n%s  </report:detail>\n'
            '%s'
            ' </report:body>\n'
            '</report:content>\n'
            % (name, pt(MARGIN), pt(MARGIN), pt(MARGIN), pt(MARGIN), page_header(title, partner_row, columns, first_row),
               detail(columns), report_footer(columns, sums, remark)))


def main():
    root = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "resources", "prints")
    check = "--check" in sys.argv
    stale = []
    for name, spec in VOUCHERS.items():
        path = os.path.join(root, name + ".kreport")
        text = template(name, spec)
        old = open(path, encoding="utf-8").read() if os.path.exists(path) else None
        if old == text:
            continue
        if check:
            stale.append(path)
        else:
            with open(path, "w", encoding="utf-8") as f:
                f.write(text)
    if stale:
        print("not current:\n" + "\n".join(stale))
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
