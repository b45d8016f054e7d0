#pragma once
#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>

// The twelve document-entry forms differ only in the data of this table:
// titles and labels, captions, the scratch table and its shared query, the
// config.ini keys, the caller modes with which they open the pickers and the
// line editor. The form class (DocumentForm) reads its row by form name.
struct DocumentFormInfo
{
    QString form;            // class name, e.g. "Tt_buy_rk"
    QString title;           // cxlbl5
    QString ywlx;            // business type of its posting kind
    QString approveCaption;  // btn8
    QString addCaption;      // btn11
    QString scratch;         // scratch table
    QString dataset;         // the data module's query over it
    QString partnerLabel;    // cxlbl1
    QString warehouseLabel;  // the warehouse box; empty: the form has none
    QString printKey;        // [PRINTS] key of the print check box
    QString section;         // config.ini section holding CHAXUN
    int xgmode = 0;          // line editor
    int goodsinfomode = 0;   // goods picker
    int companyinfomode = 0; // partner picker
    int userinfomode = 0;    // employee picker
    int flwhmode = 0;        // warehouse picker; 0: none
    QString helpBox;         // the main window's help box
    QString priceCaption;    // grid column of price; empty: no price and amount columns
    QString quantityCaption; // grid column of total
    bool exactModes = false; // every search mode reads "精确查询"
    bool payment = false;    // settled, discount and account fields
    QString voidQuestion;    // F11
    bool goodsRemark = false;  // a new line's remark is the goods record's, not empty
};

namespace DocumentForms {

const DocumentFormInfo *info(const QString &form);
QList<const DocumentFormInfo *> all();

// The five search modes of the entry row in their order: barcode, pinyin
// code, name, own code, goods code. Forms with exactModes read "精确查询" for
// all five.
QStringList searchModes(bool exactModes);
// The fifth mode (goods code) is a number: the code box takes digits only.
constexpr int GoodsKeyMode = 4;
// Whether text typed into the code box is accepted in that mode.
bool codeTextAccepted(int mode, const QString &typed);

} // namespace DocumentForms

// The figures typed into a document line (the entry row, the line editor, the
// counts, the price adjustment), read by the strict reader: a plain decimal,
// full-width digits read as digits, any number of places (the line keeps
// six), a quantity below a million and a price below 100 million in size.
// A negative figure is kept: the documents take a line written with a minus
// sign as it is. A quantity that is 0 at six places is refused where the line
// needs one.
namespace LineFigures {

enum class Zero { Refused, Allowed };

// The refusal of a typed figure, naming the box by its caption ("数量必须小于
// 1000000", "单价必须是数字", "数量不能为0"); empty when the line takes it.
QString quantityRefusal(const QString &typed, const QString &caption, Zero zero = Zero::Refused);
QString priceRefusal(const QString &typed, const QString &caption, Zero zero = Zero::Allowed);
// Whether a text the reader takes is 0 at six places.
bool isZero(const QString &typed);
// The value of a text the refusals above let pass.
double value(const QString &typed);
// The refusal of a line whose amount is too large for the books to count;
// empty when it fits.
QString amountRefusal(double quantity, double price);
// The line's amount as the books take it (Figures::lineCents): the
// quantity and the price as the line keeps them, at six places, multiplied
// out to six places and then to whole cents, half away from zero (10.005 × 3
// is 30.02, 0.001 × 3 is 0). Throws std::range_error where amountRefusal
// refuses.
double amount(double quantity, double price);

} // namespace LineFigures

// What adding a line reports: added, or refused with a message and the
// objectName of the control to focus.
struct ScratchLineResult
{
    bool added = false;
    QString message;
    QString focus;
};

// The rules of a form's scratch lines: adding a picked goods with the
// quantity and price as typed, and the settled amount that follows the lines.
class ScratchLines
{
public:
    ScratchLines(const QSqlDatabase &db, const QString &table);

    // An empty quantity or one that reads exactly "0" counts as 1; an empty
    // price as 0.
    static QString quantityText(const QString &typed);
    static QString priceText(const QString &typed);

    // Appends one line for the picked goods (its id as the hidden label holds
    // it; empty: nothing picked), once the quantity (数量, not 0) and the
    // price (单价) pass LineFigures and their amount fits: the goods' texts from its record, the store
    // as given, price and quantity rounded to six decimals, the amount
    // LineFigures::amount of the unrounded values, an empty remark
    // or (goodsRemark) the goods record's.
    ScratchLineResult add(const QString &goodsIdText, const QString &quantityTyped, const QString &priceTyped,
                          const QString &store, bool goodsRemark = false);

    // The settled amount as the form shows it: the footer's document total
    // as shown (its amount sum, "0" when it shows nothing). With a discount,
    // that total minus the discount, "%.2f"; an empty text when the discount
    // is no number the reader takes (the settled amount then stays as it is,
    // and the approval names the discount).
    static QString settledText(const QString &footerTotal);
    static QString settledText(const QString &footerTotal, const QString &discount);

private:
    QSqlDatabase m_db;
    QString m_table;
};
