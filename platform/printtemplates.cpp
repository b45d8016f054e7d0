/*
 * Finds, creates, checks and shows KReport print templates kept as prints/<name>.kreport in the
 * program folder. PrintTemplate and DesignTemplate both go through loadOrCreate. It first copies a
 * shipped template from the resources when no file exists, then loads the file, and otherwise
 * generates a table layout from the grid's columns or the dataset's fields and saves it. Before
 * printing, barcode values are checked, then the installed Presenter (the dialog-based one unless
 * setPresenter replaced it) shows a print dialog, a preview or the designer. prepare turns a
 * template and a dataset into a rendered KReport document for printing, PDF and preview.
 */
#include "platform/printtemplates.h"

#include "platform/config.h"
#include "platform/datagrid.h"
#include "platform/dataset.h"
#include "platform/datasetreportsource.h"
#include "platform/dialogs.h"
#include "platform/programfolder.h"
#include "platform/windowsize.h"
#include "platform/templatedesigner.h"

#include <KReportPreRenderer>
#include <KReportRenderObjects>
#include <KReportRendererBase>
#include <KReportView>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QPageLayout>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QSaveFile>
#include <QSet>
#include <QVBoxLayout>

// The shipped templates live in the core library's resources, which a static
// library only links when asked for.
static void initShippedTemplates()
{
    // Q_INIT_RESOURCE has to be invoked from the global namespace, which is why this wrapper sits
    // outside PrintTemplates.
    Q_INIT_RESOURCE(resources);
}

// Copies only the grid's visible columns, in their order, so a generated template shows what the
// grid shows. A null grid gives an empty list, which makes generate fall back to all of the
// dataset's fields.
QList<TemplateColumn> templateColumns(const DataGrid *grid)
{
    QList<TemplateColumn> out;
    if (!grid)
        return out;
    for (const GridColumn &c : grid->visibleColumns()) {
        TemplateColumn t;
        t.field = c.field;
        t.caption = c.caption;
        t.width = c.width;
        t.displayFormat = c.format;
        // Only a Sum summary counts; any other summary kind leaves the column without a total.
        t.sum = c.summary == SummaryKind::Sum;
        out << t;
    }
    return out;
}

namespace PrintTemplates {

const char *const CjkFontFamily = "WenQuanYi Micro Hei";

namespace {

const char *const ReportNs = "http://kexi-project.org/report/2.0";
const char *const FoNs = "urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0";
const char *const SvgNs = "urn:oasis:names:tc:opendocument:xmlns:svg-compatible:1.0";

// A4 in points and a margin of about 1 cm.
const double PageWidth = 595.28;
const double PageHeight = 841.89;
const double Margin = 28.35;
// Heights in points: the title band is 30, and each heading, record and sum row is 20.
const double TitleHeight = 30;
const double RowHeight = 20;
const int FontSize = 10;
const int MinFontSize = 6;
const double CellPadding = 3;

// Two decimals and a "pt" suffix, e.g. 28.35 becomes "28.35pt", the unit form the template's svg
// attributes use.
QString pt(double v) { return QString::number(v, 'f', 2) + QLatin1String("pt"); }

// Every text uses the CJK family so that Chinese captions render, in black on a white background
// at 0% opacity.
QDomElement textStyle(QDomDocument &doc, double size, bool bold)
{
    QDomElement s = doc.createElement(QStringLiteral("report:text-style"));
    s.setAttribute(QStringLiteral("fo:font-family"), QString::fromLatin1(CjkFontFamily));
    s.setAttribute(QStringLiteral("fo:font-size"), QString::number(size));
    if (bold)
        s.setAttribute(QStringLiteral("fo:font-weight"), QStringLiteral("bold"));
    s.setAttribute(QStringLiteral("fo:foreground-color"), QStringLiteral("#000000"));
    s.setAttribute(QStringLiteral("fo:background-color"), QStringLiteral("#ffffff"));
    s.setAttribute(QStringLiteral("fo:background-opacity"), QStringLiteral("0%"));
    return s;
}

// "nopen" draws no frame; framed labels (the column headings) get a solid black border of weight
// 1.
QDomElement lineStyle(QDomDocument &doc, bool framed)
{
    QDomElement s = doc.createElement(QStringLiteral("report:line-style"));
    s.setAttribute(QStringLiteral("report:line-style"), framed ? QStringLiteral("solid") : QStringLiteral("nopen"));
    s.setAttribute(QStringLiteral("report:line-weight"), QStringLiteral("1"));
    s.setAttribute(QStringLiteral("report:line-color"), QStringLiteral("#000000"));
    return s;
}

QDomElement section(QDomDocument &doc, const QString &type, double height)
{
    QDomElement s = doc.createElement(QStringLiteral("report:section"));
    s.setAttribute(QStringLiteral("report:section-type"), type);
    s.setAttribute(QStringLiteral("svg:height"), pt(height));
    s.setAttribute(QStringLiteral("fo:background-color"), QStringLiteral("#ffffff"));
    return s;
}

// Position and size in points, relative to the section that holds the element.
struct Box
{
    double x, y, w, h;
};

void placeBox(QDomElement &e, const Box &b)
{
    e.setAttribute(QStringLiteral("svg:x"), pt(b.x));
    e.setAttribute(QStringLiteral("svg:y"), pt(b.y));
    e.setAttribute(QStringLiteral("svg:width"), pt(b.w));
    e.setAttribute(QStringLiteral("svg:height"), pt(b.h));
    e.setAttribute(QStringLiteral("report:z-index"), QStringLiteral("0"));
}

QDomElement label(QDomDocument &doc, const QString &name, const QString &caption, const Box &b,
                  const QString &align, double size, bool bold, bool framed)
{
    QDomElement e = doc.createElement(QStringLiteral("report:label"));
    e.setAttribute(QStringLiteral("report:name"), name);
    e.setAttribute(QStringLiteral("report:caption"), caption);
    e.setAttribute(QStringLiteral("report:horizontal-align"), align);
    e.setAttribute(QStringLiteral("report:vertical-align"), QStringLiteral("center"));
    placeBox(e, b);
    e.appendChild(textStyle(doc, size, bold));
    e.appendChild(lineStyle(doc, framed));
    return e;
}

// Where a field's value sits: centred in its box, at the top of a row, or at
// the top of a row that grows to hold all of it.
enum class Flow { Centred, Top, Wrapped };

// The inner box keeps CellPadding on each side. For b = {100, 0, 80, 20}, x becomes 103 and w
// becomes 74. A Top or Wrapped value also gets y 3 and h 14, while a Centred one keeps y 0 and h
// 20.
QDomElement field(QDomDocument &doc, const QString &name, const QString &source, const Box &b,
                  const QString &align, int size, bool bold, Flow flow)
{
    QDomElement e = doc.createElement(QStringLiteral("report:field"));
    e.setAttribute(QStringLiteral("report:name"), name);
    e.setAttribute(QStringLiteral("report:item-data-source"), source);
    e.setAttribute(QStringLiteral("report:horizontal-align"), align);
    // KReport has no cell padding: the value sits a little inside its column.
    Box inner{b.x + CellPadding, b.y, qMax(1.0, b.w - 2 * CellPadding), b.h};
    if (flow == Flow::Wrapped) {
        // A text longer than its column goes on in further lines of a taller
        // row instead of being cut off. A growing box shrinks to its text, so
        // it cannot be centred: the row's values all sit at its top.
        e.setAttribute(QStringLiteral("report:word-wrap"), QStringLiteral("1"));
        e.setAttribute(QStringLiteral("report:can-grow"), QStringLiteral("1"));
    }
    if (flow != Flow::Centred) {
        e.setAttribute(QStringLiteral("report:vertical-align"), QStringLiteral("top"));
        inner.y = CellPadding;
        inner.h = b.h - 2 * CellPadding;
    } else {
        e.setAttribute(QStringLiteral("report:vertical-align"), QStringLiteral("center"));
    }
    placeBox(e, inner);
    e.appendChild(textStyle(doc, size, bold));
    e.appendChild(lineStyle(doc, false));
    return e;
}

// Any non-empty format that GridFormat does not take for a date counts as a number format, so its
// column is right-aligned.
bool isNumberFormat(const QString &format)
{
    return !format.isEmpty() && !GridFormat::isDateFormat(format);
}

// The display format follows the source name after a '|', e.g. "price|0.00"; an empty format
// leaves the plain field name.
QString sourceWithFormat(const QString &source, const QString &format)
{
    return format.isEmpty() ? source : source + QLatin1Char('|') + format;
}

// Null until setPresenter is called; presenter() then falls back to dialogPresenter.
Presenter *installedPresenter = nullptr;

} // namespace

QString folder() { return ProgramFolder::filePath(QStringLiteral("prints")); }

QString templatePath(const QString &name)
{
    return QDir(folder()).filePath(name + QLatin1String(".kreport"));
}

// Without config.ini nothing is printed. With it, readBool makes a missing or non-numeric PRINTS
// key, or any number but 0, mean the print dialog, and "0" mean the preview.
Output printOutput()
{
    if (!Config::exists())
        return Output::Nothing;
    return Config::ini().readBool(QStringLiteral("PRINTS"), QStringLiteral("PRINTS"), true) ? Output::PrintDialog
                                                                                               : Output::Preview;
}

// When no columns are given, each of the dataset's fields becomes a column 80 pixels wide,
// captioned with its own name.
QDomDocument generate(const QString &title, const QStringList &fields, const QList<TemplateColumn> &columns)
{
    QList<TemplateColumn> cols = columns;
    if (cols.isEmpty())
        for (const QString &f : fields)
            cols << TemplateColumn{f, f, 80, QString(), false};

    // Widths: screen pixels to points; landscape when the columns are wider
    // than a portrait page, shrunk to the page when still too wide.
    QVector<double> widths;
    double total = 0;
    for (const TemplateColumn &c : cols) {
        // Each column is at least 20 pixels and counts 0.75 points per pixel. For example, ten
        // columns of 80 px make 600 points, more than the 538.58 a portrait page leaves inside its
        // margins. The page therefore turns landscape, whose 785.19 points hold them unscaled.
        const double w = qMax(20, c.width) * 0.75;
        widths << w;
        total += w;
    }
    const bool landscape = total > PageWidth - 2 * Margin;
    const double usable = (landscape ? PageHeight : PageWidth) - 2 * Margin;
    double scale = 1;
    // Only a landscape layout still too wide is scaled; the columns then fill exactly the usable
    // width.
    if (total > usable) {
        scale = usable / total;
        for (double &w : widths)
            w *= scale;
    }
    // Shrunk columns get a smaller font in step (KReport takes whole points),
    // so that a column holds about as much text as the grid shows.
    const int fontSize = qMax(MinFontSize, int(FontSize * scale + 0.001));
    // The title label spans the whole usable width rather than just the columns, so it is centred
    // on the page.
    const double titleWidth = qMax(usable, 100.0);

    QDomDocument doc;
    doc.appendChild(doc.createProcessingInstruction(QStringLiteral("xml"),
                                                    QStringLiteral("version=\"1.0\" encoding=\"UTF-8\"")));
    QDomElement root = doc.createElement(QStringLiteral("report:content"));
    root.setAttribute(QStringLiteral("xmlns:report"), QString::fromLatin1(ReportNs));
    root.setAttribute(QStringLiteral("xmlns:fo"), QString::fromLatin1(FoNs));
    root.setAttribute(QStringLiteral("xmlns:svg"), QString::fromLatin1(SvgNs));
    doc.appendChild(root);

    QDomElement t = doc.createElement(QStringLiteral("report:title"));
    t.appendChild(doc.createTextNode(title));
    root.appendChild(t);

    QDomElement grid = doc.createElement(QStringLiteral("report:grid"));
    grid.setAttribute(QStringLiteral("report:grid-visible"), QStringLiteral("1"));
    grid.setAttribute(QStringLiteral("report:grid-snap"), QStringLiteral("1"));
    grid.setAttribute(QStringLiteral("report:grid-divisions"), QStringLiteral("4"));
    grid.setAttribute(QStringLiteral("report:page-unit"), QStringLiteral("cm"));
    root.appendChild(grid);

    QDomElement page = doc.createElement(QStringLiteral("report:page-style"));
    page.setAttribute(QStringLiteral("report:page-size"), QStringLiteral("A4"));
    page.setAttribute(QStringLiteral("report:print-orientation"),
                      landscape ? QStringLiteral("landscape") : QStringLiteral("portrait"));
    for (const char *m : {"fo:margin-top", "fo:margin-bottom", "fo:margin-left", "fo:margin-right"})
        page.setAttribute(QString::fromLatin1(m), pt(Margin));
    page.appendChild(doc.createTextNode(QStringLiteral("predefined")));
    root.appendChild(page);

    QDomElement body = doc.createElement(QStringLiteral("report:body"));
    root.appendChild(body);

    // Page header: the title, then the column headings.
    QDomElement header = section(doc, QStringLiteral("header-page-any"), TitleHeight + 4 + RowHeight);
    // The header is 54 points tall. The 16-point bold title fills the first 30, and the headings
    // start at 34, after a 4-point gap.
    header.appendChild(label(doc, QStringLiteral("title"), title, {0, 0, titleWidth, TitleHeight},
                             QStringLiteral("center"), 16, true, false));
    double x = 0;
    for (int i = 0; i < cols.size(); ++i) {
        const TemplateColumn &c = cols.at(i);
        // A column with no caption is headed by its field name.
        header.appendChild(label(doc, QStringLiteral("heading%1").arg(i + 1),
                                 c.caption.isEmpty() ? c.field : c.caption,
                                 {x, TitleHeight + 4, widths.at(i), RowHeight}, QStringLiteral("center"),
                                 fontSize, true, true));
        x += widths.at(i);
    }
    body.appendChild(header);

    // One row per record.
    QDomElement detailGroup = doc.createElement(QStringLiteral("report:detail"));
    QDomElement detail = section(doc, QStringLiteral("detail"), RowHeight);
    x = 0;
    for (int i = 0; i < cols.size(); ++i) {
        const TemplateColumn &c = cols.at(i);
        // A summed column counts as numeric even without a format. Numeric values sit
        // right-aligned at the top of a fixed row, while text values wrap and let the row grow.
        const bool number = isNumberFormat(c.displayFormat) || c.sum;
        detail.appendChild(field(doc, QStringLiteral("field%1").arg(i + 1),
                                 sourceWithFormat(c.field, c.displayFormat), {x, 0, widths.at(i), RowHeight},
                                 number ? QStringLiteral("right") : QStringLiteral("left"), fontSize, false,
                                 number ? Flow::Top : Flow::Wrapped));
        x += widths.at(i);
    }
    detailGroup.appendChild(detail);
    body.appendChild(detailGroup);

    // Closing row with the sums.
    bool anySum = false;
    for (const TemplateColumn &c : cols)
        anySum = anySum || c.sum;
    // A closing row is added only when at least one column is summed. It is a footer-report
    // section, i.e. it follows all the records rather than each page.
    if (anySum) {
        QDomElement footer = section(doc, QStringLiteral("footer-report"), RowHeight);
        x = 0;
        bool captioned = false;
        for (int i = 0; i < cols.size(); ++i) {
            const TemplateColumn &c = cols.at(i);
            const Box box{x, 0, widths.at(i), RowHeight};
            if (c.sum) {
                // The source is "sum(<field>)" with the column's format, or "0.00" when it has
                // none. A qty column without a format therefore gets "sum(qty)|0.00".
                footer.appendChild(field(doc, QStringLiteral("sum%1").arg(i + 1),
                                         sourceWithFormat(QStringLiteral("sum(%1)").arg(c.field),
                                                          c.displayFormat.isEmpty() ? QStringLiteral("0.00")
                                                                                    : c.displayFormat),
                                         box, QStringLiteral("right"), fontSize, true, Flow::Centred));
            } else if (!captioned) {
                footer.appendChild(label(doc, QStringLiteral("sumcaption"), QStringLiteral("合计"), box,
                                         QStringLiteral("center"), fontSize, true, false));
                captioned = true;
            }
            x += widths.at(i);
        }
        body.appendChild(footer);
    }
    return doc;
}

// The file is parsed into a local document, and *doc is assigned only on success, so it is
// untouched on any failure. error gets a message naming the path when the file cannot be opened,
// does not parse (with the line number) or is not a report template. Namespace processing is off,
// so tag names keep their "report:" prefix for isReportTemplate.
bool load(const QString &path, QDomDocument *doc, QString *error)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        if (error)
            *error = QStringLiteral("无法打开打印模板“%1”").arg(QDir::toNativeSeparators(path));
        return false;
    }
    QString message;
    int line = 0;
    QDomDocument d;
    if (!d.setContent(&f, false, &message, &line)) {
        if (error)
            *error = QStringLiteral("打印模板“%1”格式错误（第%2行）").arg(QDir::toNativeSeparators(path)).arg(line);
        return false;
    }
    if (!isReportTemplate(d.documentElement())) {
        if (error)
            *error = QStringLiteral("“%1”不是有效的打印模板").arg(QDir::toNativeSeparators(path));
        return false;
    }
    *doc = d;
    return true;
}

bool isReportTemplate(const QDomElement &tpl)
{
    // KReport's renderer and designer both dereference the detail part
    // without checking for it, so a template without one would crash them.
    if (tpl.tagName() != QLatin1String("report:content"))
        return false;
    // Any report:body may hold the detail part; the first body that has one is enough.
    for (QDomElement body = tpl.firstChildElement(QStringLiteral("report:body")); !body.isNull();
         body = body.nextSiblingElement(QStringLiteral("report:body")))
        if (!body.firstChildElement(QStringLiteral("report:detail")).isNull())
            return true;
    return false;
}

// mkpath creates the prints folder on first use. QSaveFile writes to a temporary file and replaces
// the target only on commit, so a failed save leaves an existing template as it was.
bool save(const QDomDocument &doc, const QString &path, QString *error)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QSaveFile f(path);
    if (f.open(QIODevice::WriteOnly)) {
        f.write(doc.toByteArray(1));
        if (f.commit())
            return true;
    }
    if (error)
        *error = QStringLiteral("无法保存打印模板“%1”").arg(QDir::toNativeSeparators(path));
    return false;
}

// Gives the resource path of a template shipped under this name, or an empty text when there is
// none.
QString shippedPath(const QString &name)
{
    initShippedTemplates();
    const QString path = QStringLiteral(":/prints/%1.kreport").arg(name);
    return QFile::exists(path) ? path : QString();
}

// Returns true when there is nothing to do (no shipped template, or a file already in place), so a
// template the operator edited is never overwritten. False means copying the shipped one failed,
// with error set.
bool installShipped(const QString &name, QString *error)
{
    const QString target = templatePath(name);
    const QString shipped = shippedPath(name);
    if (shipped.isEmpty() || QFile::exists(target))
        return true;
    QDomDocument doc;
    return load(shipped, &doc, error) && save(doc, target, error);
}

// The order matters: a shipped template is installed first, so only a name with neither a file nor
// a shipped copy is generated. A null dataset gives no fields, so only the given columns appear.
bool loadOrCreate(const QString &name, const Dataset *data, const QList<TemplateColumn> &columns,
                  QDomDocument *doc, QString *error)
{
    const QString path = templatePath(name);
    if (!installShipped(name, error))
        return false;
    if (QFile::exists(path))
        return load(path, doc, error);
    const QDomDocument made = generate(name, data ? data->fieldNames() : QStringList(), columns);
    // The generated template is saved before it is handed back, so the designer and later prints
    // start from the same file.
    if (!save(made, path, error))
        return false;
    *doc = made;
    return true;
}

// Raises each barcode's maximum length to at least BarcodeMaxLength. A missing attribute reads as
// 0 and is set too, and larger values are kept.
void normalise(QDomDocument &doc)
{
    const QDomNodeList barcodes = doc.elementsByTagName(QStringLiteral("report:barcode"));
    for (int i = 0; i < barcodes.count(); ++i) {
        QDomElement e = barcodes.at(i).toElement();
        if (e.attribute(QStringLiteral("report:barcode-max-length")).toInt() < BarcodeMaxLength)
            e.setAttribute(QStringLiteral("report:barcode-max-length"), QString::number(BarcodeMaxLength));
    }
}

// Weights alternate 1, 3 from the first digit. For "400638133393" the weighted sum is 89, and (10
// − 9) % 10 gives check digit 1. The outer % 10 turns a sum divisible by 10 into 0 rather than 10.
// A wrong length or a non-digit gives −1.
int ean13CheckDigit(const QString &first12)
{
    if (first12.size() != 12)
        return -1;
    int sum = 0;
    for (int i = 0; i < 12; ++i) {
        const QChar c = first12.at(i);
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return -1;
        sum += (c.unicode() - '0') * (i % 2 ? 3 : 1);
    }
    return (10 - sum % 10) % 10;
}

bool isPrintableEan13(const QString &code)
{
    // Twelve digits pass when all are digits; thirteen must also end in the matching check digit.
    if (code.size() == 12)
        return ean13CheckDigit(code) >= 0;
    if (code.size() != 13)
        return false;
    const int check = ean13CheckDigit(code.left(12));
    return check >= 0 && code.at(12) == QLatin1Char(char('0' + check));
}

// Only characters up to 127 pass, so any Chinese character fails; an empty code passes here but is
// skipped by unprintableBarcodes.
bool isPrintableCode128(const QString &code)
{
    for (const QChar c : code)
        if (c.unicode() > 127)
            return false;
    return true;
}

// Only ean13 and 128 barcodes are checked; other formats are skipped. The data source is built
// once, and only when the template has barcodes.
QStringList unprintableBarcodes(const QDomElement &tpl, const Dataset *data)
{
    QStringList bad;
    const QDomNodeList barcodes = tpl.elementsByTagName(QStringLiteral("report:barcode"));
    if (barcodes.isEmpty())
        return bad;
    DatasetReportSource source(data);
    QSet<QString> seen;
    for (int i = 0; i < barcodes.count(); ++i) {
        const QDomElement e = barcodes.at(i).toElement();
        const QString format = e.attribute(QStringLiteral("report:barcode-format"));
        bool (*printable)(const QString &) = nullptr;
        if (format == QLatin1String("ean13"))
            printable = isPrintableEan13;
        else if (format == QLatin1String("128"))
            printable = isPrintableCode128;
        else
            continue;
        const QString sourceName = e.attribute(QStringLiteral("report:item-data-source"));
        QStringList values;
        // A barcode with no data source prints its fixed report:value; otherwise every record's
        // value of that source is checked.
        if (sourceName.isEmpty())
            values << e.attribute(QStringLiteral("report:value"));
        else
            for (int row = 0; row < source.recordCount(); ++row)
                values << source.valueAt(row, sourceName).toString();
        for (const QString &v : values) {
            // Empty values are not reported, and a bad value repeated in several records or
            // barcodes is listed once.
            if (v.isEmpty() || printable(v) || seen.contains(v))
                continue;
            seen.insert(v);
            bad << v;
        }
    }
    return bad;
}

// Each failure returns null with error set. The checks run in this order: the template's
// structure, KReport's own validity, document generation and the page size. Callers can therefore
// rely on a non-null result having a document with a printable page.
std::unique_ptr<KReportPreRenderer> prepare(const QDomElement &tpl, const Dataset *data, QString *error)
{
    if (!isReportTemplate(tpl)) {
        if (error)
            *error = QStringLiteral("打印模板无效");
        return nullptr;
    }
    std::unique_ptr<KReportPreRenderer> renderer(new KReportPreRenderer(tpl));
    if (!renderer->isValid()) {
        if (error)
            *error = QStringLiteral("打印模板无效");
        return nullptr;
    }
    // The report's name is taken from the template's report:title text.
    renderer->setName(tpl.firstChildElement(QStringLiteral("report:title")).text());
    renderer->setDataSource(new DatasetReportSource(data));
    if (!renderer->generateDocument() || !renderer->document()) {
        if (error)
            *error = QStringLiteral("无法生成报表");
        return nullptr;
    }
    // A page of no size (a custom size left at 0) would print blank pages
    // without any error from KReport or the printer.
    const QPageLayout page = renderer->document()->pageLayout();
    if (!page.isValid() || page.paintRectPoints().isEmpty()) {
        if (error)
            *error = QStringLiteral("打印模板的纸张大小无效");
        return nullptr;
    }
    return renderer;
}

// The "print" renderer comes from KReport's factory. A null renderer and a failed render both end
// as the same message.
bool renderToPrinter(const QDomElement &tpl, const Dataset *data, QPrinter *printer, QString *error)
{
    std::unique_ptr<KReportPreRenderer> renderer = prepare(tpl, data, error);
    if (!renderer)
        return false;
    KReportRendererFactory factory;
    std::unique_ptr<KReportRendererBase> print(factory.createInstance(QStringLiteral("print")));
    // The renderer sets the printer's page from the template and begins the
    // painter itself, which it can only do on a painter not yet begun.
    QPainter painter;
    KReportRendererContext context;
    context.setPrinter(printer);
    context.setPainter(&painter);
    if (!print || !print->render(context, renderer->document())) {
        if (error)
            *error = QStringLiteral("打印失败");
        return false;
    }
    return true;
}

// A PDF goes through the same renderer as paper, with a high-resolution QPrinter writing to
// pdfPath.
bool renderToPdf(const QDomElement &tpl, const Dataset *data, const QString &pdfPath, QString *error)
{
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(pdfPath);
    return renderToPrinter(tpl, data, &printer, error);
}

Presenter::~Presenter() = default;

// Dispatches on output to preview or print. Since both return nothing, the result is always Done;
// DialogPresenter overrides this to report Cancelled and Failed.
PrintOutcome Presenter::present(Output output, QWidget *parent, const QDomDocument &tpl, const Dataset *data,
                                const QString &name)
{
    if (output == Output::Preview)
        preview(parent, tpl, data, name);
    else
        print(parent, tpl, data, name);
    return PrintOutcome::Done;
}

namespace {

// print and preview both route into present, so the messages and outcomes are in one place.
// present here must not call print or preview, as they call it back.
class DialogPresenter : public Presenter
{
public:
    void print(QWidget *parent, const QDomDocument &tpl, const Dataset *data, const QString &name) override
    {
        present(Output::PrintDialog, parent, tpl, data, name);
    }

    void preview(QWidget *parent, const QDomDocument &tpl, const Dataset *data, const QString &name) override
    {
        present(Output::Preview, parent, tpl, data, name);
    }

    PrintOutcome present(Output output, QWidget *parent, const QDomDocument &tpl, const Dataset *data,
                         const QString &name) override
    {
        if (output == Output::Preview) {
            // The dialog prepares the report in its constructor. When that fails, the operator
            // sees its error text and nothing opens.
            ReportPreviewDialog dialog(tpl, data, name, parent);
            if (!dialog.isValid()) {
                Dialogs::message(parent, dialog.errorText(), QStringLiteral("温馨提示"), Dialogs::Icon::Warning);
                return PrintOutcome::Failed;
            }
            dialog.exec();
            return PrintOutcome::Done;
        }
        QPrinter printer(QPrinter::HighResolution);
        printer.setDocName(name);
        QPrintDialog dialog(&printer, parent);
        dialog.setWindowTitle(QStringLiteral("打印"));
        // Cancelling the print dialog returns before any rendering, so nothing is sent to the
        // printer.
        if (dialog.exec() != QDialog::Accepted)
            return PrintOutcome::Cancelled;
        QString error;
        if (!renderToPrinter(tpl.documentElement(), data, &printer, &error)) {
            Dialogs::message(parent, error, QStringLiteral("温馨提示"), Dialogs::Icon::Warning);
            return PrintOutcome::Failed;
        }
        return PrintOutcome::Done;
    }

    void design(QWidget *parent, const QString &path, const QDomDocument &tpl, const Dataset *data,
                const QString &name) override
    {
        TemplateDesigner dialog(path, tpl, data, name, parent);
        dialog.exec();
    }
};

// One static instance serves whenever no presenter has been installed.
DialogPresenter dialogPresenter;

} // namespace

// The presenter is only pointed to, not owned; passing null brings back the dialog presenter.
void setPresenter(Presenter *p) { installedPresenter = p; }

Presenter *presenter() { return installedPresenter ? installedPresenter : &dialogPresenter; }

} // namespace PrintTemplates

// The steps run in this order: the config.ini check, loading or creating the template, the barcode
// check and the presenter. So nothing is generated or saved when config.ini is missing, and the
// operator can stop before any output.
PrintOutcome PrintTemplate(QWidget *parent, Dataset *data, const QString &name, const QList<TemplateColumn> &columns)
{
    using namespace PrintTemplates;
    const Output output = printOutput();
    if (output == Output::Nothing)
        return PrintOutcome::Nothing;
    QDomDocument tpl;
    QString error;
    if (!loadOrCreate(name, data, columns, &tpl, &error)) {
        Dialogs::message(parent, error, QStringLiteral("温馨提示"), Dialogs::Icon::Warning);
        return PrintOutcome::Failed;
    }
    // KReport leaves an EAN-13 with a wrong check digit blank and drops what
    // Code 128 cannot encode, without a word; the operator hears of it before
    // the labels are spent.
    const QStringList bad = unprintableBarcodes(tpl.documentElement(), data);
    if (!bad.isEmpty()) {
        // At most 20 bad codes are listed, one per line; with 25, the first 20 appear followed by
        // a "……" line.
        const QString text = QStringLiteral("以下条码无法正确打印（EAN-13条码校验位错误或位数不对，"
                                            "Code 128条码含有汉字等不能编码的字符）：\n%1\n\n是否继续打印？")
                                 .arg(bad.mid(0, 20).join(QLatin1Char('\n'))
                                      + (bad.size() > 20 ? QStringLiteral("\n……") : QString()));
        if (!Dialogs::askYesNo(parent, text, QStringLiteral("小提示")))
            return PrintOutcome::Cancelled;
    }
    return presenter()->present(output, parent, tpl, data, name);
}

// Unlike printing, this does not check config.ini. The template's path is passed so that the
// designer can save back to the same file.
void DesignTemplate(QWidget *parent, Dataset *data, const QString &name, const QList<TemplateColumn> &columns)
{
    using namespace PrintTemplates;
    QDomDocument tpl;
    QString error;
    if (!loadOrCreate(name, data, columns, &tpl, &error)) {
        Dialogs::message(parent, error, QStringLiteral("温馨提示"), Dialogs::Icon::Warning);
        return;
    }
    presenter()->design(parent, templatePath(name), tpl, data, name);
}

// ---------------------------------------------------------------------------

ReportPreviewDialog::ReportPreviewDialog(const QDomDocument &tpl, const Dataset *data, const QString &name,
                                         QWidget *parent)
    : QDialog(parent), m_template(tpl), m_data(data), m_name(name)
{
    setWindowTitle(QStringLiteral("打印预览 - %1").arg(name));
    setWindowFlags(windowFlags() | Qt::WindowMaximizeButtonHint);
    resize(900, 700);
    // The lambda gives WindowSize::keep the screen area of the parent, or of the dialog itself
    // when it has none.
    WindowSize::keep(this, [this] { return WindowSize::screenArea(parentWidget() ? parentWidget() : this); });

    auto *layout = new QVBoxLayout(this);
    auto *bar = new QHBoxLayout;
    auto addButton = [&](const char *objectName, const QString &text, void (ReportPreviewDialog::*slot)()) {
        auto *b = new QPushButton(text, this);
        b->setObjectName(QString::fromLatin1(objectName));
        // Buttons in a QDialog are auto-default, so without this Enter would press one of the page
        // buttons.
        b->setAutoDefault(false);
        connect(b, &QPushButton::clicked, this, slot);
        bar->addWidget(b);
    };
    addButton("btnFirst", QStringLiteral("首页"), &ReportPreviewDialog::firstPage);
    addButton("btnPrevious", QStringLiteral("上一页"), &ReportPreviewDialog::previousPage);
    addButton("btnNext", QStringLiteral("下一页"), &ReportPreviewDialog::nextPage);
    addButton("btnLast", QStringLiteral("末页"), &ReportPreviewDialog::lastPage);
    m_pageLabel = new QLabel(this);
    bar->addWidget(m_pageLabel);
    bar->addStretch();
    addButton("btnPrint", QStringLiteral("打印"), &ReportPreviewDialog::printDocument);
    auto *close = new QPushButton(QStringLiteral("关闭"), this);
    close->setObjectName(QStringLiteral("btnClose"));
    // Closing rejects the dialog; present still reports Done once exec returns.
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    bar->addWidget(close);
    layout->addLayout(bar);

    m_view = new KReportView(this);
    layout->addWidget(m_view, 1);

    // On failure m_renderer stays null and m_error keeps prepare's message. The view then stays
    // empty, and the label reads 第0页/共0页.
    m_renderer = PrintTemplates::prepare(tpl.documentElement(), data, &m_error);
    if (m_renderer) {
        m_view->setDocument(m_renderer->document());
        m_view->moveToFirstPage();
    }
    updatePageLabel();
}

ReportPreviewDialog::~ReportPreviewDialog() = default;

// Without a rendered document both counts are 0, so the page methods never touch the empty view's
// pages.
int ReportPreviewDialog::pageCount() const { return m_renderer ? m_view->pageCount() : 0; }

int ReportPreviewDialog::currentPage() const { return m_renderer ? m_view->currentPage() : 0; }

void ReportPreviewDialog::firstPage()
{
    if (m_renderer)
        m_view->moveToFirstPage();
    updatePageLabel();
}

void ReportPreviewDialog::previousPage()
{
    // Pages count from 1, so previous on the first page and next on the last do nothing apart from
    // refreshing the label.
    if (m_renderer && m_view->currentPage() > 1)
        m_view->moveToPreviousPage();
    updatePageLabel();
}

void ReportPreviewDialog::nextPage()
{
    if (m_renderer && m_view->currentPage() < m_view->pageCount())
        m_view->moveToNextPage();
    updatePageLabel();
}

void ReportPreviewDialog::lastPage()
{
    if (m_renderer)
        m_view->moveToLastPage();
    updatePageLabel();
}

void ReportPreviewDialog::printDocument()
{
    // Printing goes through the presenter, so it renders again from m_template rather than reusing
    // the preview's document. Its outcome is dropped, since the presenter has already told the
    // operator of any failure.
    PrintTemplates::presenter()->print(this, m_template, m_data, m_name);
}

void ReportPreviewDialog::updatePageLabel()
{
    m_pageLabel->setText(QStringLiteral("第%1页/共%2页").arg(currentPage()).arg(pageCount()));
}
