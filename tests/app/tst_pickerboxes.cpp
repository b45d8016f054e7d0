// Every box of the program that only its picker fills (partners, handlers,
// accounts, warehouses, classes, levels, price strategies) refuses text in
// every way it could arrive: typed keys, and text committed through a Chinese
// input method (a QInputMethodEvent, which carries no key). Backspace still
// shortens the box. One row per form with its picker boxes.
#include "app/callermodes.h"
#include "app/formregistry.h"
#include "app/session.h"
#include "modaloperator.h"
#include "platform/dialogs.h"
#include "testdatabase.h"

#include <QApplication>
#include <QComboBox>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QtTest>

#include <memory>

namespace {

QString textOf(QWidget *box)
{
    if (auto *combo = qobject_cast<QComboBox *>(box))
        return combo->currentText();
    return static_cast<QLineEdit *>(box)->text();
}

void setTextOf(QWidget *box, const QString &text)
{
    if (auto *combo = qobject_cast<QComboBox *>(box))
        combo->setEditText(text);
    else
        static_cast<QLineEdit *>(box)->setText(text);
}

void commitThroughInputMethod(QWidget *target, const QString &text)
{
    QInputMethodEvent composed;
    composed.setCommitString(text);
    QApplication::sendEvent(target, &composed);
}

} // namespace

class TestPickerBoxes : public QObject
{
    Q_OBJECT
private slots:
    void cleanup()
    {
        Session::clear();
        FormRegistry::setModalRunner(nullptr);
    }

    void refuseTypedAndComposedText_data()
    {
        QTest::addColumn<QString>("form");
        QTest::addColumn<QStringList>("boxes");
        QTest::addColumn<int>("mode");  // the caller mode the form opens in, where it has one
        const QStringList money{"cxtxtdt1", "cxtxtdt2", "cxtxtdt5"};
        QTest::newRow("账户存取") << "Tt_yh_cq" << money << 0;
        QTest::newRow("对外借入单") << "Tt_dwjr" << money << 0;
        QTest::newRow("对外借出单") << "Tt_dwjc" << money << 0;
        QTest::newRow("其它收入单") << "Tt_qtsr" << money << 0;
        QTest::newRow("其它支出单") << "Tt_qtzc" << money << 0;
        QTest::newRow("应付结算") << "Tt_yfjs_detail" << QStringList{"cxtxtdt5", "cxtxtdt3"} << 0;
        QTest::newRow("应收结算") << "Tt_ysjs_detail" << QStringList{"cxtxtdt5", "cxtxtdt3"} << 0;
        QTest::newRow("采购入库") << "Tt_buy_rk" << QStringList{"cxtxtdt1", "cxtxtdt3", "cxtxtdt5"} << 0;
        QTest::newRow("销售出库") << "Tt_sale_ck" << QStringList{"cxtxtdt1", "cxtxtdt3", "cxtxtdt5"} << 0;
        QTest::newRow("移库调拨") << "Tt_store_yd" << QStringList{"cxtxtdt1", "cxtxtdt2", "cxtxtdt3"} << 0;
        QTest::newRow("商品信息维护") << "Tt_goods_wh" << QStringList{"cbb2", "cxtxtdt10"} << 1;
        QTest::newRow("往来单位维护") << "Tt_company_wh" << QStringList{"cbb2"} << 1;
        QTest::newRow("往来单位联系人") << "Tt_company_fz" << QStringList{"cbb2"} << 1;
        QTest::newRow("会员维护") << "Tt_member_wh" << QStringList{"cxtxtdt7"} << 1;
        QTest::newRow("零售退回") << "Tt_sale_ls_th" << QStringList{"cxtxtdt1", "cxtxtdt5", "cxtxtdt3", "cbb2"} << 0;
        QTest::newRow("收银台") << "TFrmLogin" << QStringList{"cxtxtdt1", "cxtxtdt3", "cxtxtdt5"} << 0;
    }

    void refuseTypedAndComposedText()
    {
        QFETCH(QString, form);
        QFETCH(QStringList, boxes);
        QFETCH(int, mode);
        TestDatabase tdb;
        QVERIFY2(tdb.ok(), qPrintable(tdb.error()));
        Session::start(1, "系统管理员", tdb.path(), QString());
        goodswhmode = mode;
        companywhmode = mode;
        companyfzmode = mode;
        memberwhmode = mode;
        Dialogs::Script script;
        ModalOperator op;  // a picker that Enter or a shown form opens goes by
        std::unique_ptr<QDialog> f(FormRegistry::create(form, nullptr));
        QVERIFY(f);
        activateWindow(f.get());
        for (const QString &name : boxes) {
            auto *box = f->findChild<QWidget *>(name);
            QVERIFY2(box, qPrintable(name));
            setTextOf(box, "现金");
            // Where an input method delivers its text (the focused widget,
            // when the box is on the page shown), and the line edit itself.
            box->setFocus();
            QList<QWidget *> targets{box};
            if (auto *combo = qobject_cast<QComboBox *>(box))
                targets << combo->lineEdit();
            QWidget *focused = QApplication::focusWidget();
            if (focused && focused != box && focused->parentWidget() == box)
                targets.prepend(focused);
            for (QWidget *target : targets) {
                commitThroughInputMethod(target, "张三");
                QCOMPARE(textOf(box), QString("现金"));
                typeText(target, "张三");
                QTest::keyClicks(target, "ab");
                QCOMPARE(textOf(box), QString("现金"));
            }
            QCOMPARE(targets.last()->contextMenuPolicy(), Qt::NoContextMenu);
            if (auto *edit = qobject_cast<QLineEdit *>(targets.last())) {
                edit->end(false);
                QTest::keyClick(edit, Qt::Key_Backspace);
                QCOMPARE(textOf(box), QString("现"));
            }
        }
    }
};

QTEST_MAIN(TestPickerBoxes)
#include "tst_pickerboxes.moc"
