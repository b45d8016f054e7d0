/*
 * Lists purchase lines from t_detail according to buydetailmode. Modes 1 to 7 list receipt and
 * return lines by range, goods, partner, handler or a document form's partner box. Mode 8 turns
 * the form into a goods picker for the price adjustment form Tt_bill_zk. There, runPickerQuery
 * reads Tt_bill_zk's search box and field combo. btn1Click is reached through the button, a
 * double-click or Enter via GridEnter; it writes the chosen line's goods, store, quantity and ID
 * into Tt_bill_zk's controls and closes the form.
 */
#include "reports/f_buy_detail.h"
#include "platform/sqllike.h"
#include "reports/goodscolumns.h"

#include <QComboBox>
#include <QKeyEvent>
#include <QDateTimeEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>

#include "app/callermodes.h"
#include "app/formkit.h"
#include "app/formregistry.h"
#include "app/pick.h"
#include "common/numbers.h"
#include "database/f_dm.h"
#include "platform/datagrid.h"
#include "platform/dataset.h"
#include "platform/dialogs.h"

namespace {

// The line's key last: the price adjustment keeps the receipt line it picked.
const QString Select = QStringLiteral(
    "select goodsid,goods,spec,unit,company,store,total,price,amount,companyinfo,bseqid,fsrq,color,bz,ID from t_detail");
// Every mode's range condition binds :a and :b to the pickers' dates.
const QString Range = QStringLiteral("(fsrq between :a and :b)");
// Receipts and returns; ReceiptKind narrows the picker to receipts alone.
const QString PurchaseKinds = QStringLiteral("(ywlx='购进入库' or ywlx='购进退货')");
const QString ReceiptKind = QStringLiteral("(ywlx='购进入库')");

// The price adjustment form that hosts the goods picker, and its controls.
const QString Host = QStringLiteral("Tt_bill_zk");

// The partner box of the purchase document form of modes 5, 6 and 7.
QString documentFormOfMode(int mode)
{
    // Only modes 5 to 7 reach this switch.
    switch (mode) {
    case 5: return QStringLiteral("Tt_buy_th");
    case 6: return QStringLiteral("Tt_buy_rk");
    case 7: return QStringLiteral("Tt_buy_dd");
    default: return QString();
    }
}

QString controlText(const QString &form, const QString &control)
{
    // A line edit yields its text and a combo its current text; any other widget, or none found,
    // yields an empty string.
    QWidget *w = Pick::findControl(form, control);
    if (auto *edit = qobject_cast<QLineEdit *>(w))
        return edit->text();
    if (auto *combo = qobject_cast<QComboBox *>(w))
        return combo->currentText();
    return QString();
}

// Enter in the grid picks the line in the picker mode.
class GridEnter : public QObject
{
public:
    // Parented to the form, so it is destroyed with it; it is installed on the grid's view.
    explicit GridEnter(Tt_buy_detail *form) : QObject(form), m_form(form) {}

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // Enter is consumed and picks the line only in mode 8; in any other mode the key passes on
        // unchanged.
        if (event->type() == QEvent::KeyPress && buydetailmode == 8 &&
            isEnterKey(static_cast<QKeyEvent *>(event)->key())) {
            m_form->btn1Click();
            return true;
        }
        return QObject::eventFilter(watched, event);
    }

private:
    Tt_buy_detail *m_form;
};

} // namespace

Tt_buy_detail::Tt_buy_detail(QWidget *parent) : Tt_reportbase(parent)
{
    setTitle(QStringLiteral("采购明细"));
    setDataset(t_dm->detail);
    setRowsByKeys(true);
    // The base statement used by searches; FirstQuery builds its own where clause through
    // runModeQuery.
    setStatement({Select, {Range, PurchaseKinds}, QString()});
    setSearch(goodsSearchFields(), EmptyKeyRule::NoConditionFuzzyKeyZeroExact, QStringLiteral("BUYDETAILCHAXUN"));
    setClassTree(CategoryTable::goodsClasses(), QStringLiteral("class"));
    setTemplate(QStringLiteral("采购明细"), QStringLiteral("采购明细"));

    DataGrid *g = grid();
    addGoodsColumns(g, 140);
    g->addColumn(QStringLiteral("存放仓库"), QStringLiteral("store"));
    g->addColumn(QStringLiteral("数量"), QStringLiteral("total"), QStringLiteral("0.00"));
    g->addColumn(QStringLiteral("进价"), QStringLiteral("price"), QStringLiteral("0.00"));
    g->addColumn(QStringLiteral("金额"), QStringLiteral("amount"), QStringLiteral("0.00"));
    g->addColumn(QStringLiteral("供应商"), QStringLiteral("companyinfo"), QString(), 120);
    g->addColumn(QStringLiteral("流水号"), QStringLiteral("bseqid"));
    g->addColumn(QStringLiteral("生效日期"), QStringLiteral("fsrq"), QString(), 130);
    g->addColumn(QStringLiteral("颜色"), QStringLiteral("color"), QString(), 50);
    GridColumn remark{QStringLiteral("备注"), QStringLiteral("bz")};
    remark.memo = true;
    g->addColumn(remark);
    g->addFooterItem(SummaryKind::Count, QStringLiteral("goods"), QStringLiteral("记录:0"));
    g->addFooterItem(SummaryKind::Sum, QStringLiteral("total"), QStringLiteral("0.00"));
    g->addFooterItem(SummaryKind::Sum, QStringLiteral("amount"), QStringLiteral("0.00"));

    btn1 = namedButton(QStringLiteral("选择商品"), QStringLiteral("btn1"));
    btn1->setFixedSize(72, 23);
    // Hidden until FirstQuery runs in mode 8.
    btn1->setVisible(false);
    addToolButton(btn1);
    connect(btn1, &QPushButton::clicked, this, &Tt_buy_detail::btn1Click);
    // The skeleton moves the current row to the clicked one first.
    connect(cxgrd1, &DataGrid::doubleClicked, this, [this] { btn1Click(); });
    cxgrd1->view()->installEventFilter(new GridEnter(this));
}

void Tt_buy_detail::copyRangeFrom(const QString &formName)
{
    // Needs the form and both pickers, named dtp1 and dtp2; if any is missing, the range stays
    // unchanged.
    QWidget *form = Pick::findForm(formName);
    auto *start = form ? form->findChild<QDateTimeEdit *>(QStringLiteral("dtp1")) : nullptr;
    auto *end = form ? form->findChild<QDateTimeEdit *>(QStringLiteral("dtp2")) : nullptr;
    if (start && end)
        setRange(start->date(), end->date());
}

void Tt_buy_detail::runModeQuery(const QString &conditions, const QVariantMap &params)
{
    // Conditions must already be joined with and. Mode 2 gives: ... where goodsid=:c and (fsrq
    // between :a and :b) and (ywlx='购进入库' or ywlx='购进退货').
    runQuery(Select + QStringLiteral(" where ") + conditions, params);
}

void Tt_buy_detail::FirstQuery()
{
    const int mode = buydetailmode;
    // btn1 is shown only in the picker mode, and hidden again in any other mode.
    btn1->setVisible(mode == 8);
    setWaitText(QStringLiteral("正在查询数据！请稍候..."));
    const QString rangeAndKinds = Range + QStringLiteral(" and ") + PurchaseKinds;
    switch (mode) {
    case 1:
        runModeQuery(rangeAndKinds, {});
        break;
    case 2:
        // Modes 2 to 4 copy the calling form's range, then filter by an id from a current row:
        // goodsid and companyid from detaildetail, and for handlers jbrid against jbrdetail's
        // userid.
        copyRangeFrom(QStringLiteral("Tt_buy_hz"));
        runModeQuery(QStringLiteral("goodsid=:c and ") + rangeAndKinds,
                     {{QStringLiteral(":c"), t_dm->detaildetail->asInteger(QStringLiteral("goodsid"))}});
        break;
    case 3:
        copyRangeFrom(QStringLiteral("Tt_company_gz"));
        runModeQuery(QStringLiteral("companyid=:c and ") + rangeAndKinds,
                     {{QStringLiteral(":c"), t_dm->detaildetail->asInteger(QStringLiteral("companyid"))}});
        break;
    case 4:
        copyRangeFrom(QStringLiteral("Tt_jb_cg_detail"));
        runModeQuery(QStringLiteral("jbrid=:c and ") + rangeAndKinds,
                     {{QStringLiteral(":c"), t_dm->jbrdetail->asInteger(QStringLiteral("userid"))}});
        break;
    case 5:
    case 6:
    case 7:
        // Every date: the pickers only show today. The box is taken as typed.
        runModeQuery(QStringLiteral("companyinfo=:c and ") + PurchaseKinds,
                     {{QStringLiteral(":c"), controlText(documentFormOfMode(mode), QStringLiteral("cxtxtdt1"))}});
        break;
    case 8:
        setTitle(QStringLiteral("调价商品"));
        runPickerQuery();
        cxgrd1->view()->setFocus();
        // The not-found note appears only when the query ran and returned no rows, and it points
        // at Tt_bill_zk's search box.
        if (dataset() && dataset()->isActive() && dataset()->isEmpty())
            Pick::nothingFound(this, Pick::findControl(Host, QStringLiteral("cxtxtdt4")), Pick::noGoodsFound());
        break;
    default:
        break;
    }
    setWaitText(QString());
}

// The receipt lines that match the price adjustment form's search, of any date.
void Tt_buy_detail::runPickerQuery()
{
    auto *mode = qobject_cast<QComboBox *>(Pick::findControl(Host, QStringLiteral("cbb3")));
    const QString text = controlText(Host, QStringLiteral("cxtxtdt4")).trimmed();
    const QString like = SqlLike::pattern(text);
    const QString c = QStringLiteral(":c");
    // A missing combo gives -1, which reaches the default branch and runs no query.
    const int field = mode ? mode->currentIndex() : -1;
    // Fields 0 to 3 with an empty box list every receipt line; field 4 makes the same check itself
    // below.
    if (field >= 0 && field <= 3 && text.isEmpty()) {
        runModeQuery(ReceiptKind, {});  // an empty box narrows nothing
        return;
    }
    switch (field) {
    // Barcode and self-made code match the trimmed text exactly; pinyin code and goods name use
    // the LIKE pattern built from it.
    case 0: runModeQuery(QStringLiteral("tm=:c and ") + ReceiptKind, {{c, text}}); break;
    case 1: runModeQuery(SqlLike::contains(QStringLiteral("pym"), c) + QStringLiteral(" and ") + ReceiptKind, {{c, like}}); break;
    case 2: runModeQuery(SqlLike::contains(QStringLiteral("goods"), c) + QStringLiteral(" and ") + ReceiptKind, {{c, like}}); break;
    case 3: runModeQuery(QStringLiteral("zbtm=:c and ") + ReceiptKind, {{c, text}}); break;
    case 4:
        if (text.isEmpty())
            runModeQuery(ReceiptKind, {});
        else
            runModeQuery(QStringLiteral("goodsid=:c and ") + ReceiptKind, {{c, text}});
        break;
    default:
        break;
    }
}

void Tt_buy_detail::btn1Click()
{
    if (buydetailmode != 8)
        return;
    Dataset *d = dataset();
    // A negative recNo is taken as no current row.
    if (d->isEmpty() || d->recNo() < 0) {
        Dialogs::showMessage(QStringLiteral("请选择有效调价商品！"), this);
        // Focus goes back to this form's search box, and the host is left untouched.
        cxtxtdt1->setFocus();
        return;
    }
    const QString store = d->asString(QStringLiteral("store"));
    // lbl4 is made visible before its text is written below.
    if (QWidget *note = Pick::findControl(Host, QStringLiteral("lbl4")))
        note->setVisible(true);
    // The goods code and the store go to lbl2 and lbl3 as text.
    Pick::writeValue(Pick::findControl(Host, QStringLiteral("lbl2")), QString::number(d->asInteger(QStringLiteral("goodsid"))));
    Pick::writeValue(Pick::findControl(Host, QStringLiteral("lbl3")), store);
    Pick::writeValue(Pick::findControl(Host, QStringLiteral("lbl4")),
                     QStringLiteral("正在调整仓库[") + store + QStringLiteral("]的商品：") +
                         d->asString(QStringLiteral("goods")) + QStringLiteral("..."));
    // The quantity received, with its places (a weighed 1.255 stays 1.255):
    // proposed as the quantity, and kept as the most the line may adjust.
    const QString received = figureText(d->asFloat(QStringLiteral("total")), 6);
    Pick::writeValue(Pick::findControl(Host, QStringLiteral("lbl5")), received);
    // The line itself: the lines picked from it adjust no more than it together.
    Pick::writeValue(Pick::findControl(Host, QStringLiteral("lbl6")),
                     QString::number(d->asInteger(QStringLiteral("ID"))));
    // The same received text goes into cxclcdt1 as the proposed quantity.
    Pick::writeValue(Pick::findControl(Host, QStringLiteral("cxclcdt1")), received);
    // The form closes before focus moves to the host's cxclcdt2.
    close();
    Pick::focus(Host, QStringLiteral("cxclcdt2"));
}

REGISTER_FORM(Tt_buy_detail, [](QWidget *parent) -> QDialog * { return new Tt_buy_detail(parent); })
