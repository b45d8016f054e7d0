#pragma once
#include <QDialog>
#include <QDomDocument>
#include <QList>
#include <QString>
#include <QStringList>

#include <memory>

#include "platform/printoutcome.h"

class Dataset;
class DataGrid;
class KReportPreRenderer;
class KReportView;
class QLabel;
class QPrinter;

// One column of a generated template: which field, its heading, its width in
// screen pixels (as grid columns give it), the display format of its values
// ("0.00", "yyyy-mm-dd") and whether the report ends with its sum.
struct TemplateColumn
{
    QString field;
    QString caption;
    int width = 80;
    QString displayFormat;
    bool sum = false;
};

// The visible columns of a grid, in their shown order and widths, with their
// display formats; a column carries a sum when the grid's footer sums it.
QList<TemplateColumn> templateColumns(const DataGrid *grid);

// Print templates: KReport files prints/<name>.kreport in the program folder,
// fed by one Dataset. A missing template is generated from the columns a form
// gives (or from every field of its dataset) and saved, so printing works out
// of the box and the operator can design it further.
namespace PrintTemplates {

// The font of every text item we create: without a CJK font Chinese prints as boxes.
extern const char *const CjkFontFamily;  // "WenQuanYi Micro Hei"
// Barcodes must take up to 13 characters (EAN-13); KReport's designer would make it 5.
constexpr int BarcodeMaxLength = 13;

QString folder();                           // <program folder>/prints
QString templatePath(const QString &name);  // <program folder>/prints/<name>.kreport

// What the print item does: nothing without config.ini; otherwise [PRINTS]
// PRINTS (default true) chooses the print dialog, false the preview.
enum class Output { Nothing, PrintDialog, Preview };
Output printOutput();

// A template with the title, one heading and one field per column, and a
// closing row with the sums of the columns marked for a sum. Without columns
// every field is one column.
QDomDocument generate(const QString &title, const QStringList &fields, const QList<TemplateColumn> &columns);

// Reading and writing template files; errors come back in Chinese.
// A file that is not a KReport template with a detail part is refused.
bool load(const QString &path, QDomDocument *doc, QString *error);
// A report:content root with a report:detail in its body: what KReport's
// renderer and designer need to not crash.
bool isReportTemplate(const QDomElement &tpl);
bool save(const QDomDocument &doc, const QString &path, QString *error);
// The program's own copy of a template (the vouchers, the labels), kept in its
// resources as ":/prints/<name>.kreport"; empty when the program ships none.
QString shippedPath(const QString &name);
// Lays the shipped template out as prints/<name>.kreport unless that file
// exists: true when the file is there afterwards or nothing is shipped.
bool installShipped(const QString &name, QString *error);
// prints/<name>.kreport; when it does not exist, the shipped template, or one
// generated from the dataset and columns, is saved there first.
bool loadOrCreate(const QString &name, const Dataset *data, const QList<TemplateColumn> &columns,
                  QDomDocument *doc, QString *error);
// Raises every barcode's maximum length to BarcodeMaxLength.
void normalise(QDomDocument &doc);

// Barcodes KReport cannot draw faithfully, and does not say so. EAN-13: it
// draws nothing for 13 digits with a wrong check digit and computes the digit
// itself for 12 digits; so a code is printable when it is 12 digits, or 13
// digits ending in the right check digit. Code 128: it silently skips every
// character outside ASCII (a Chinese character, a full-width digit) and so
// would print a barcode of some other text.
int ean13CheckDigit(const QString &first12);  // -1 unless 12 digits
bool isPrintableEan13(const QString &code);
bool isPrintableCode128(const QString &code);
// The non-empty values that the EAN-13 and Code 128 barcodes of the template
// would get from the dataset and could not draw faithfully, each once, in row order.
QStringList unprintableBarcodes(const QDomElement &tpl, const Dataset *data);

// Rendering. The pre-rendered document belongs to the returned renderer
// (null on error). Each print needs a document of its own: KReport's print
// renderer rescales the document it prints.
std::unique_ptr<KReportPreRenderer> prepare(const QDomElement &tpl, const Dataset *data, QString *error);
bool renderToPrinter(const QDomElement &tpl, const Dataset *data, QPrinter *printer, QString *error);
bool renderToPdf(const QDomElement &tpl, const Dataset *data, const QString &pdfPath, QString *error);

// Where PrintTemplate and DesignTemplate end: the print dialog, the preview
// window and the designer window. Tests install their own.
class Presenter
{
public:
    virtual ~Presenter();
    virtual void print(QWidget *parent, const QDomDocument &tpl, const Dataset *data, const QString &name) = 0;
    virtual void preview(QWidget *parent, const QDomDocument &tpl, const Dataset *data, const QString &name) = 0;
    virtual void design(QWidget *parent, const QString &path, const QDomDocument &tpl, const Dataset *data,
                        const QString &name) = 0;
    // The print dialog or the preview, as output says, and what became of it.
    // By default print or preview, counted as done.
    virtual PrintOutcome present(Output output, QWidget *parent, const QDomDocument &tpl, const Dataset *data,
                                 const QString &name);
};
// The presenter in use (not owned); nullptr restores the dialogs.
void setPresenter(Presenter *presenter);
Presenter *presenter();

} // namespace PrintTemplates

// The print item of a form: prints/<name>.kreport over the data, through the
// print dialog or the preview as config.ini says; nothing without config.ini.
// A template or printer that fails is said here, with the reason.
PrintOutcome PrintTemplate(QWidget *parent, Dataset *data, const QString &name,
                   const QList<TemplateColumn> &columns = {});
// The design item: the designer on prints/<name>.kreport with the dataset's
// fields; it saves to that file. Does not depend on config.ini.
void DesignTemplate(QWidget *parent, Dataset *data, const QString &name,
                    const QList<TemplateColumn> &columns = {});

// The preview window: the pages of a template over a dataset, page buttons,
// "打印" (through the print dialog) and "关闭".
class ReportPreviewDialog : public QDialog
{
    Q_OBJECT
public:
    ReportPreviewDialog(const QDomDocument &tpl, const Dataset *data, const QString &name,
                        QWidget *parent = nullptr);
    ~ReportPreviewDialog() override;

    bool isValid() const { return m_renderer != nullptr; }
    QString errorText() const { return m_error; }
    int pageCount() const;
    int currentPage() const;
    KReportView *view() const { return m_view; }

    void firstPage();
    void previousPage();
    void nextPage();
    void lastPage();
    void printDocument();

private:
    void updatePageLabel();

    QDomDocument m_template;
    const Dataset *m_data;
    QString m_name;
    QString m_error;
    std::unique_ptr<KReportPreRenderer> m_renderer;
    KReportView *m_view = nullptr;
    QLabel *m_pageLabel = nullptr;
};
