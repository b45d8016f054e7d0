/*
 * Builds a price lookup over t_goods_price_detail with no date range. It searches one of five
 * goods fields and can narrow the result to one price strategy. The strategy combo refills itself
 * from t_price_cl each time it drops down. The constructor reuses the base form's widgets: cbb2
 * becomes the search-field combo, a new strategy combo goes in before btn8, and btn10 and btn9
 * become btn1 and btn2. btn8Click builds the search, swaps in a substring match for the fuzzy
 * goods-key search, adds the strategy filter and runs the composed statement.
 */
#include "reports/f_goods_price_detail.h"
#include "platform/sqllike.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include "app/formregistry.h"
#include "database/f_dm.h"
#include "platform/datagrid.h"
#include "platform/dataset.h"
#include "platform/sqlexec.h"

namespace {

const char *const Select = "select goodsid,goods,spec,unit,company,color,jgcl,price,bz from t_goods_price_detail";

// A drop-down list that refills itself each time it opens.
class RefillingCombo : public QComboBox
{
public:
    // The callback runs on every open, not once, so strategies added elsewhere show up without
    // reopening the form.
    explicit RefillingCombo(std::function<void()> refill) : m_refill(std::move(refill)) {}
    void showPopup() override
    {
        // The refill happens before the base popup is shown, so the list on screen already holds
        // the new items.
        m_refill();
        QComboBox::showPopup();
    }

private:
    std::function<void()> m_refill;
};

} // namespace

Tt_goods_price_detail::Tt_goods_price_detail(QWidget *parent) : Tt_reportbase(parent)
{
    setTitle(QStringLiteral("价格查询"));
    setDataset(t_dm->goodspricedetail);
    setStatement({QLatin1String(Select), {}, QString()});
    // The goods key is the fifth entry, index 4, which btn8Click checks for. It is also the only
    // entry flagged true.
    setSearch({{QStringLiteral("按[条码]"), QStringLiteral("tm"), false},
               {QStringLiteral("按[拼音码]"), QStringLiteral("pym"), false},
               {QStringLiteral("按[商品名称]"), QStringLiteral("goods"), false},
               {QStringLiteral("按[自编码]"), QStringLiteral("zbtm"), false},
               {QStringLiteral("按[商品代号]"), QStringLiteral("goodsid"), true}},
              EmptyKeyRule::NoConditionFuzzyKeyZeroExact, QStringLiteral("GOODSPRICEDETAILCHAXUN"));
    setTemplate(QStringLiteral("价格查询"), QStringLiteral("价格查询"));
    setDatePanel(false);  // no date range

    // This form names its search-field combo cbb1 and its strategy list cbb2.
    cbb1->setObjectName(QStringLiteral("datePreset"));
    searchField = cbb2;
    searchField->setObjectName(QStringLiteral("cbb1"));
    strategy = new RefillingCombo([this] { cbb2DropDown(); });
    strategy->setObjectName(QStringLiteral("cbb2"));
    strategy->setMinimumWidth(100);
    // If pnl5's layout is not a horizontal box, the label and the strategy combo are never placed,
    // yet strategy still exists and btn8Click still reads it.
    if (auto *row = qobject_cast<QHBoxLayout *>(pnl5->layout())) {
        // Inserting at btn8's index puts the label and then the combo just in front of btn8.
        const int at = row->indexOf(btn8);
        row->insertWidget(at, new QLabel(QStringLiteral("价格策略:")));
        row->insertWidget(at + 1, strategy);
    }
    btn1 = btn10;
    btn1->setObjectName(QStringLiteral("btn1"));
    btn2 = btn9;
    btn2->setObjectName(QStringLiteral("btn2"));
    setExitCaption(QStringLiteral("退出(Esc)"));

    DataGrid *g = grid();
    g->addColumn(QStringLiteral("代号"), QStringLiteral("goodsid"));
    g->addColumn(QStringLiteral("商品名称"), QStringLiteral("goods"), QString(), 140);
    g->addColumn(QStringLiteral("规格"), QStringLiteral("spec"));
    g->addColumn(QStringLiteral("单位"), QStringLiteral("unit"), QString(), 50);
    g->addColumn(QStringLiteral("厂家/产地"), QStringLiteral("company"));
    g->addColumn(QStringLiteral("颜色"), QStringLiteral("color"), QString(), 50);
    g->addColumn(QStringLiteral("价格策略"), QStringLiteral("jgcl"));
    g->addColumn(QStringLiteral("价格"), QStringLiteral("price"), QStringLiteral("0.00"));
    g->addColumn(QStringLiteral("备注"), QStringLiteral("bz"), QString(), 120);
    g->addFooterItem(SummaryKind::Count, QStringLiteral("goods"), QStringLiteral("记录:0"));
}

void Tt_goods_price_detail::FirstQuery()
{
    runQuery(QLatin1String(Select));
}

void Tt_goods_price_detail::cbb2DropDown()
{
    // The current text is saved before clear() so the earlier pick can be restored after the
    // reload.
    const QString chosen = strategy->currentText();
    strategy->clear();
    guarded([this] {
        auto q = Sql::exec(QStringLiteral("select jgcl from t_price_cl"));
        while (q.next())
            strategy->addItem(q.value(0).toString());
    });
    // findText returns -1 when the earlier text is no longer in the list, and that leaves no item
    // selected.
    strategy->setCurrentIndex(strategy->findText(chosen));
}

void Tt_goods_price_detail::btn8Click()
{
    SearchCondition search = currentSearch();
    // This applies only to the goods-key field, and only while rb2 is unchecked.
    if (searchField->currentIndex() == 4 && !rb2->isChecked()) {
        // The fuzzy key search finds every goods whose key contains the digits.
        const QString text = cxtxtdt1->text().trimmed();
        // An empty box keeps whatever currentSearch decided for the empty key.
        if (!text.isEmpty()) {
            // The error is cleared so that text currentSearch rejected for this field still runs,
            // as a substring match on goodsid.
            search.error.clear();
            search.runs = true;
            search.sql = SqlLike::contains(QStringLiteral("goodsid"), QStringLiteral(":c"));
            search.params = {{QStringLiteral(":c"), SqlLike::pattern(text)}};
        }
    }
    // runSearch handles both the failed and the empty case, so nothing is built here.
    if (!search.error.isEmpty() || !search.runs) {
        runSearch();  // shows the conversion error, or runs nothing
        return;
    }
    const QString chosen = strategy->currentText().trimmed();
    ReportStatement s = statement();
    QVariantMap params = search.params;
    // An empty strategy adds no condition, so every strategy is listed. For example, a search sql
    // S becomes "S and jgcl=:a".
    if (!chosen.isEmpty()) {
        // After the search condition, as the strategy narrows it.
        search.sql = search.sql.isEmpty() ? QStringLiteral("jgcl=:a")
                                          : search.sql + QStringLiteral(" and jgcl=:a");
        // The strategy value joins the search's own parameters, so all of them bind in one query.
        params.insert(QStringLiteral(":a"), chosen);
    }
    runQuery(ComposeStatement(s, {}, search), params);
}

REGISTER_FORM(Tt_goods_price_detail, [](QWidget *parent) -> QDialog * { return new Tt_goods_price_detail(parent); })
