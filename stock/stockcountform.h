#pragma once
#include "documents/documentform.h"
#include "stock/countlines.h"

// The common frame of the stocktaking and the surplus: documents of one
// warehouse without a partner or money. The header names the warehouse
// (cxtxtdt1, filled by the warehouse tree), the handler and the price
// strategy that values the differences; a line holds a goods and a quantity,
// no price. The two forms differ in their picker, their texts, what a blank
// quantity means and which warehouse a line keeps.
class StockCountForm : public DocumentForm
{
    Q_OBJECT
public:
    QComboBox *cbb2;   // 价格策略

    // What differs between the two forms besides their picker.
    struct Texts
    {
        QString warehouseHint;   // btn2
        QString quantityLabel;   // the entry row's quantity
        QString storeColumn;     // the grid's warehouse column
        QString noWarehouse;     // look-up without a warehouse
        QString noStrategy;      // look-up without a strategy
        QString noStrategyEnter; // Enter in an empty strategy box
        CountLines::Blank blank;
    };

    // The strategies in their order.
    static QStringList strategies();

public slots:
    void btn2Click() override;       // warehouse picker
    void btn4Click() override;       // goods look-up, after the warehouse and the strategy
    void btn11Click() override;      // add line
    void cbb3Change() override;
    void cxchckbx1Click() override;
    void cbb2Change();

protected:
    StockCountForm(const QString &formName, const Texts &texts, QWidget *parent);

    // Opens the form's goods picker once warehouse and strategy are chosen.
    virtual void openGoodsPicker() = 0;
    // Clears what the picker left beside lbl1 and lbl2.
    virtual void clearPick() {}

    bool enterPressed(QWidget *control) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    PostingHeader postingHeader() const override;

private:
    Texts m_texts;
    bool m_loadingStrategy = false;
};
