// Every number box of every form, typed with hostile texts and stored.
//
// Each form the registry knows is opened in each caller mode it has, as the
// administrator, on a copy of one small shop. Its number boxes are found by
// what they are, not by a list: line edits with a number validator or named
// as the forms name their number boxes (cxclcdt..), and spin boxes. Each box
// in turn takes each hostile text, the other boxes hold plain values, and the
// form's storing buttons are pressed. Afterwards the cells written are read
// back; a number that cannot be right there is listed with its form, box,
// text and column.

#include "app/callermodes.h"
#include "app/formregistry.h"
#include "app/session.h"
#include "database/f_dm.h"
#include "platform/dataset.h"
#include "platform/dialogs.h"
#include "platform/printtemplates.h"
#include "platform/sqlexec.h"
#include "formdriving.h"
#include "hostiletexts.h"
#include "testdatabase.h"
#include "../documents/postingfixture.h"
#include "../promotions/memberfixture.h"

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QRadioButton>
#include <QDoubleValidator>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QThread>
#include <QTabWidget>
#include <QTableView>
#include <QTimer>
#include <QTreeWidget>
#include <QtTest>

#include <cmath>
#include <memory>

namespace {

// Forms opened from the form under test so far.
int formsOpened = 0;

// The texts typed into every box: what no box may store, a negative, a third
// decimal, full-width digits and blank.
QStringList crawlTexts()
{
    return unstorableNumberTexts() + QStringList{QStringLiteral("-5"), QStringLiteral("10.005"), fullWidthDigits("30"), QString()};
}

// The caller modes a form is opened in; a form not listed is opened once.
struct FormModes
{
    const char *form;
    int *mode;
    QList<int> values;
};
const QList<FormModes> &formModes()
{
    static const QList<FormModes> list = {
        {"Tt_goods_wh", &goodswhmode, {1, 2, 3, 4, 5, 6}},
        {"Tt_company_wh", &companywhmode, {1, 2, 3}},
        {"Tt_company_fz", &companyfzmode, {1, 2}},
        {"Tt_user_wh", &userwhmode, {1, 2}},
        {"Tt_user_fz", &userfzmode, {1, 2}},
        {"Tt_goods_price_wh", &goodspricewhmode, {1, 2}},
        {"Tt_goods_price", &goodspricemode, {0, 1, 2, 3}},
        {"Tt_price_cl", &priceclmode, {0, 1, 2, 5}},
        {"Tt_qcdr", &qcdrmode, {1, 2}},
        {"Tt_xg", &xgmode, {0, 7, 8}},
        {"Tt_sale_ls_th", &salelsthmode, {0, 2}},
        {"Tt_rc", &rcmode, {0, 2}},
        {"Tt_rc_wh", &rcwhmode, {1, 2}},
        {"Tt_member", &membermode, {0, 2}},
        {"Tt_member_wh", &memberwhmode, {1, 2}},
        {"Tt_member_dj", &memberdjmode, {0, 1, 2}},
        {"Tt_member_dj_wh", &memberdjwhmode, {0, 1}},
        {"Tt_member_zp", &memberzpmode, {0, 1}},
        {"Tt_zp_detail", &zpdetailmode, {0, 1}},
        {"Tt_zp_wh", &zpwhmode, {1, 2}},
        {"Tt_member_cz", &memberczmode, {1, 2, 3, 4, 5}},
        {"Tt_member_gz", &membergzmode, {0, 1, 4, 5}},
        {"Tt_cfkb", &cfkbmode, {0, 2}},
        {"Tt_yh_wh", &yhwhmode, {1, 2}},
    };
    return list;
}

// Editors that take what they edit from the list that opens them: the list
// is open (on the shop's last row) while the editor is crawled.
struct Opener
{
    const char *form;
    const char *opener;
    int *mode;
    int value;
};
const QList<Opener> &openers()
{
    static const QList<Opener> list = {{"Tt_goods_price_wh", "Tt_goods_price", &goodspricemode, 1}};
    return list;
}

// The verbs of the buttons that store ("加入入库单", "审核入库(F8)",
// "零售结算(F8)", "确定兑换"), in the order an operator presses them: a line
// is added before the document is approved.
const QStringList &storingVerbs()
{
    static const QStringList list = {QStringLiteral("加入"), QStringLiteral("确定"), QStringLiteral("保存"),
                                     QStringLiteral("审核"), QStringLiteral("结款"), QStringLiteral("结算"),
                                     QStringLiteral("确认"), QStringLiteral("充值"), QStringLiteral("兑换"),
                                     QStringLiteral("生效"), QStringLiteral("批准")};
    return list;
}

// Columns that are never negative: the forms that write them refuse it.
const QSet<QString> &neverNegative()
{
    static const QSet<QString> set = {
        "t_goods_info.ckjj",  "t_goods_info.cksj",     "t_goods_info.jjtc",   "t_goods_info.kcsx",
        "t_goods_info.kcxx",  "t_goods_info.hstotal",  "t_goods_info.hgprice", "t_goods_info.hgamount",
        "t_goods_info.dpjf",  "t_goods_price.price",   "t_goods_kb.total",    "t_goods_kb.price",
        "t_goods_kb_detail.total", "t_goods_cx.total", "t_goods_cx.price",    "t_goods_cx_detail.total",
        "t_goods_cx_detail.price", "t_user_info.jbgz", "t_user_info.jt",      "t_member_dj.djjf",
        "t_member_dj.djzk",   "t_zp_detail.xfjf",      "t_zp_detail.cb",      "t_member.djzk",
        "t_tmdy.price",       "t_tmdy.hyprice",        "t_tmdy.total"};
    return set;
}

// Columns whose NULL every reader takes as 0, so a form writes a number there.
const QSet<QString> &neverNull()
{
    static const QSet<QString> set = {"t_member.xfcs", "t_member.czcs", "t_member.jf", "t_member.ydjf",
                                      "t_member.dzqb", "t_stock.total", "t_stock.amount", "t_store.total",
                                      "t_store.amount", "t_goods_price.price", "t_yh_detail.amount"};
    return set;
}

// Money booked: whole cents.
const QSet<QString> &moneyColumns()
{
    static const QSet<QString> set = {
        "t_bill_header.amount", "t_bill_header.yjs",    "t_bill_header.wjs",   "t_bill_header.yhje",
        "t_bill_header.xjje",   "t_bill_header.ssje",   "t_bill_header.zlje",  "t_bill_header.qkje",
        "t_js_detail.amount",   "t_js_detail.jsamount", "t_js_detail.yhje",    "t_js_detail.yjs",
        "t_js_detail.wjs",      "t_yfjs_detail.amount", "t_yfjs_detail.yhje",  "t_yfjs_detail.yjs",
        "t_yfjs_detail.wjs",    "t_ysjs_detail.amount", "t_ysjs_detail.yhje",  "t_ysjs_detail.yjs",
        "t_ysjs_detail.wjs",    "t_yh_detail.qcje",     "t_yh_detail.sr",      "t_yh_detail.zc",
        "t_yh_detail.amount",   "t_sz_detail.sr",       "t_sz_detail.zc",      "t_sz_detail.amount",
        "t_sz_detail.yhje",     "t_member.dzqb",        "t_member_gz.amount",  "t_company_info.amountys",
        "t_company_info.ysyjs", "t_company_info.yswjs", "t_company_info.amountyf", "t_company_info.yfyjs",
        "t_company_info.yfwjs"};
    return set;
}

// The number cells of the file: "table.column|rowid" -> value.
using Cells = QHash<QString, QVariant>;
struct Column
{
    QString name;
    QString type;
    bool notNull;
};

class FileReader
{
public:
    void learnSchema()
    {
        m_columns.clear();
        QSqlQuery tables(Sql::connection());
        tables.exec("select name from sqlite_master where type='table' and name not like 'sqlite_%' order by name");
        while (tables.next()) {
            const QString table = tables.value(0).toString();
            QSqlQuery info(Sql::connection());
            info.exec(QStringLiteral("pragma table_info(%1)").arg(table));
            QList<Column> cols;
            while (info.next()) {
                const QString type = info.value(2).toString().toUpper();
                if (type.startsWith("REAL") || type.startsWith("INTEGER"))
                    cols << Column{info.value(1).toString(), type, info.value(3).toInt() != 0};
            }
            if (!cols.isEmpty())
                m_columns.insert(table, cols);
        }
    }
    Cells read() const
    {
        Cells cells;
        for (auto it = m_columns.constBegin(); it != m_columns.constEnd(); ++it) {
            QStringList names;
            for (const Column &c : it.value())
                names << c.name;
            QSqlQuery q(Sql::connection());
            q.setForwardOnly(true);
            if (!q.exec(QStringLiteral("select rowid, %1 from %2").arg(names.join(','), it.key())))
                continue;
            while (q.next()) {
                const QString row = q.value(0).toString();
                for (int i = 0; i < names.size(); ++i)
                    cells.insert(it.key() + '.' + names.at(i) + '|' + row, q.value(i + 1));
            }
        }
        return cells;
    }
    const Column *column(const QString &tableColumn) const
    {
        const QString table = tableColumn.section('.', 0, 0), name = tableColumn.section('.', 1);
        for (const Column &c : m_columns.value(table))
            if (c.name == name)
                return &c;
        return nullptr;
    }
    qint64 changes() const { return Sql::scalar(QStringLiteral("select total_changes()")).toLongLong(); }

private:
    QHash<QString, QList<Column>> m_columns;
};

// A stock count's header holds the value of the stock the count moves, which
// the stock keeps at six places; nothing is paid or owed on it.
bool stockCountHeader(const QString &tableColumn, const QString &rowid)
{
    return tableColumn == QLatin1String("t_bill_header.amount")
        && Sql::scalar(QStringLiteral("select ywlx in ('盘点盈亏', '库存报溢') from t_bill_header where rowid=:r"),
                       {{QStringLiteral("r"), rowid.toLongLong()}})
               .toInt() == 1;
}

// What is wrong with a number written into a column; empty when nothing.
// `numberExpected`: the same box with a plain value wrote a number there.
QString fault(const Column &c, const QString &tableColumn, const QVariant &now, const QVariant &before,
              bool numberExpected, bool money)
{
    if (now.isNull()) {
        if (before.isValid() && !before.isNull())
            return QStringLiteral("a number became NULL");
        if (c.notNull)
            return QStringLiteral("NULL in a NOT NULL column");
        if (neverNull().contains(tableColumn))
            return QStringLiteral("NULL where 0 is meant");
        if (numberExpected)
            return QStringLiteral("NULL where a plain value writes a number");
        return QString();
    }
    bool ok = false;
    const double v = now.toDouble(&ok);
    if (!ok)
        return QStringLiteral("text \"%1\" in a number column").arg(now.toString().left(40));
    if (!std::isfinite(v))
        return QStringLiteral("non-finite %1").arg(now.toString());
    if (c.type.startsWith("REAL") && std::fabs(v) > 1e9)
        return QStringLiteral("%1 beyond 1e9").arg(v, 0, 'g', 17);
    if (std::fabs(v) > 1e12)
        return QStringLiteral("%1 beyond 1e12").arg(v, 0, 'g', 19);
    if (v < 0 && neverNegative().contains(tableColumn))
        return QStringLiteral("negative %1").arg(v);
    if (money && moneyColumns().contains(tableColumn) && std::fabs(v * 100 - std::round(v * 100)) > 1e-6)
        return QStringLiteral("%1 not in whole cents").arg(v, 0, 'g', 17);
    return QString();
}

struct NumberBox
{
    QString name;
    QString caption;
    QString tabs;   // objectName of the page control the box lies on
    int page = -1;  // and its page
};

bool takesNumbers(const QValidator *v)
{
    if (!v)
        return false;
    if (qobject_cast<const QDoubleValidator *>(v) || qobject_cast<const QIntValidator *>(v))
        return true;
    // The program's own number validator: a sign, digits and a point.
    QString number = QStringLiteral("-12.5"), word = QStringLiteral("ab");
    int pos = 0;
    return v->validate(number, pos) != QValidator::Invalid && v->validate(word, pos) == QValidator::Invalid;
}

bool isNumberBox(QWidget *w)
{
    if (qobject_cast<QAbstractSpinBox *>(w))
        return !qobject_cast<QDateTimeEdit *>(w);
    auto *edit = qobject_cast<QLineEdit *>(w);
    if (!edit || qobject_cast<QAbstractSpinBox *>(edit->parentWidget()))
        return false;
    const QString name = edit->objectName();
    return takesNumbers(edit->validator()) || name.startsWith(QLatin1String("cxclcdt"))
           || name.startsWith(QLatin1String("cxcrncydt")) || name.startsWith(QLatin1String("cxspndt"));
}

bool usable(QWidget *w, QWidget *form)
{
    if (!w->isVisibleTo(form) || !w->isEnabled())
        return false;
    if (auto *e = qobject_cast<QLineEdit *>(w))
        return !e->isReadOnly();
    if (auto *s = qobject_cast<QAbstractSpinBox *>(w))
        return !s->isReadOnly();
    return true;
}

// The caption an operator reads for a box: its label's buddy, else the
// nearest label on its left in the same row.
QString captionOf(QWidget *box, QWidget *form)
{
    const QList<QLabel *> labels = form->findChildren<QLabel *>();
    for (QLabel *l : labels)
        if (l->buddy() == box)
            return l->text();
    const QRect r(box->mapTo(form, QPoint(0, 0)), box->size());
    QLabel *best = nullptr;
    int bestGap = 1 << 30;
    for (QLabel *l : labels) {
        if (!l->isVisibleTo(form) || l->text().trimmed().isEmpty())
            continue;
        const QRect lr(l->mapTo(form, QPoint(0, 0)), l->size());
        const int gap = r.left() - lr.right();
        if (gap < -2 || std::abs(lr.center().y() - r.center().y()) > r.height() / 2 + 2)
            continue;
        if (gap < bestGap) {
            bestGap = gap;
            best = l;
        }
    }
    return best ? best->text() : QString();
}

// The page control and page a widget lies on (none outside pages).
QPair<QTabWidget *, int> pageOf(QWidget *w)
{
    for (QWidget *p = w; p && p->parentWidget(); p = p->parentWidget()) {
        QWidget *stack = p->parentWidget();
        if (auto *tabs = qobject_cast<QTabWidget *>(stack->parentWidget()))
            if (tabs->indexOf(p) >= 0)
                return {tabs, tabs->indexOf(p)};
    }
    return {nullptr, -1};
}

QList<QAbstractButton *> storingButtons(QWidget *form);

// The number boxes on every page of the form; `stores` tells whether a
// storing button is on any page.
QList<NumberBox> numberBoxes(QWidget *form, bool *stores)
{
    QList<NumberBox> boxes;
    QStringList names;
    *stores = false;
    auto collect = [&] {
        *stores = *stores || !storingButtons(form).isEmpty();
        for (QWidget *w : form->findChildren<QWidget *>())
            if (isNumberBox(w) && usable(w, form) && !names.contains(w->objectName())) {
                names << w->objectName();
                const auto page = pageOf(w);
                boxes << NumberBox{w->objectName(), captionOf(w, form),
                                   page.first ? page.first->objectName() : QString(), page.second};
            }
    };
    collect();
    for (QTabWidget *tabs : form->findChildren<QTabWidget *>()) {
        if (!tabs->isVisibleTo(form))
            continue;
        const int shown = tabs->currentIndex();
        for (int page = 0; page < tabs->count(); ++page) {
            if (!tabs->isTabEnabled(page))
                continue;
            tabs->setCurrentIndex(page);
            QCoreApplication::processEvents();
            collect();
        }
        tabs->setCurrentIndex(shown);
    }
    return boxes;
}

QString plainCaption(const QAbstractButton *b)
{
    QString t = b->text();
    t.remove(QLatin1Char('&'));
    const int paren = t.indexOf(QLatin1Char('('));
    if (paren > 0)
        t.truncate(paren);
    return t.trimmed();
}

QList<QAbstractButton *> storingButtons(QWidget *form)
{
    QList<QAbstractButton *> buttons;
    const QList<QAbstractButton *> all = form->findChildren<QAbstractButton *>();
    for (const QString &verb : storingVerbs())
        for (QAbstractButton *b : all) {
            const QString caption = plainCaption(b);
            if ((caption.startsWith(verb) || caption.endsWith(verb)) && !qobject_cast<QCheckBox *>(b)
                && !qobject_cast<QRadioButton *>(b) && b->isVisibleTo(form) && !buttons.contains(b))
                buttons << b;
        }
    return buttons;
}

// Presses the storing buttons of a form in their order while it is open.
void pressStoringButtons(QWidget *form)
{
    for (QAbstractButton *b : storingButtons(form)) {
        if (!form->isVisible())
            break;
        if (!b->isEnabled() || !b->isVisibleTo(form))
            continue;
        b->setFocus();
        b->click();
        QCoreApplication::processEvents();
    }
}

// The operator types over the box's whole text.
void typeOver(QWidget *box, const QString &text)
{
    box->setFocus();
    QWidget *target = box;
    if (auto *spin = qobject_cast<QAbstractSpinBox *>(box))
        spin->selectAll();
    else if (auto *edit = qobject_cast<QLineEdit *>(box))
        edit->selectAll();
    if (text.isEmpty()) {
        QTest::keyClick(target, Qt::Key_Delete);
        return;
    }
    typeKeys(target, text);
}

// Full-width digits as the boxes take them from an input method.
QString halfWidth(QString text)
{
    for (QChar &c : text)
        if (c.unicode() >= 0xFF10 && c.unicode() <= 0xFF19)
            c = QChar('0' + (c.unicode() - 0xFF10));
    return text;
}

QString boxText(QWidget *box)
{
    if (auto *spin = qobject_cast<QAbstractSpinBox *>(box))
        return spin->text();
    return static_cast<QLineEdit *>(box)->text();
}

// In a picker the operator takes the first row of its list (or the first
// node of its tree below the root): Enter on it, else a double click, else
// its choosing button.
void pickFirst(QDialog *picker)
{
    for (DataGrid *grid : picker->findChildren<DataGrid *>()) {
        if (!grid->isVisibleTo(picker) || grid->view()->model()->rowCount() == 0)
            continue;
        QTableView *view = grid->view();
        const QModelIndex first = view->model()->index(grid->groupModel()->rowOfPosition(0), 1);
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(first).center());
        QTest::keyClick(view, Qt::Key_Return);
        QCoreApplication::processEvents();
        if (picker->isVisible())
            doubleClickViewRow(grid, 0);
        break;
    }
    for (QTreeWidget *tree : picker->findChildren<QTreeWidget *>()) {
        if (!picker->isVisible() || !tree->isVisibleTo(picker) || tree->topLevelItemCount() == 0)
            continue;
        QTreeWidgetItem *item = tree->topLevelItem(0);
        while (item->childCount() > 0)
            item = item->child(0);
        tree->setCurrentItem(item);
        QTest::keyClick(tree, Qt::Key_Return);
        QCoreApplication::processEvents();
        break;
    }
    for (QAbstractButton *b : picker->findChildren<QAbstractButton *>()) {
        if (!picker->isVisible())
            break;
        if (b->isVisibleTo(picker) && b->isEnabled() && plainCaption(b).contains(QStringLiteral("选择"))
            && !plainCaption(b).contains(QStringLiteral("图片"))) {
            b->click();
            QCoreApplication::processEvents();
        }
    }
}

// The operator fills the form around the box under test: a picker's box by
// Enter (its picker opens and the first row is picked), other text boxes
// with a new text, empty lists with their last entry, the other number
// boxes with 1. Returns the box under test.
// The "..." button right of a box in its row, which opens the box's picker.
QAbstractButton *pickerButtonOf(QWidget *box, QWidget *form)
{
    const QRect r(box->mapTo(form, QPoint(0, 0)), box->size());
    for (QAbstractButton *b : form->findChildren<QAbstractButton *>()) {
        const QString t = b->text().trimmed();
        if ((t != QLatin1String("...") && t != QString(QChar(0x2026))) || !b->isVisibleTo(form) || !b->isEnabled())
            continue;
        const QRect br(b->mapTo(form, QPoint(0, 0)), b->size());
        if (br.left() >= r.right() - 2 && br.left() - r.right() < 40 && std::abs(br.center().y() - r.center().y()) < r.height())
            return b;
    }
    return nullptr;
}

QWidget *fillPage(QDialog *form, const QString &target, int *serial)
{
    QWidget *box = nullptr;
    for (QWidget *w : form->findChildren<QWidget *>()) {
        if (!form->isVisible())
            break;
        if (!usable(w, form))
            continue;
        if (isNumberBox(w)) {
            if (w->objectName() == target && !box) {
                box = w;
                continue;
            }
            if (auto *spin = qobject_cast<QAbstractSpinBox *>(w)) {
                if (spin->text().trimmed().isEmpty() || spin->text() == QLatin1String("0"))
                    typeOver(spin, QStringLiteral("1"));
            } else {
                static_cast<QLineEdit *>(w)->setText(QStringLiteral("1"));
            }
        } else if (auto *e = qobject_cast<QLineEdit *>(w)) {
            if (!e->text().isEmpty() || qobject_cast<QComboBox *>(e->parentWidget())
                || qobject_cast<QAbstractSpinBox *>(e->parentWidget()))
                continue;
            if (e->echoMode() != QLineEdit::Normal) {
                e->setText(QStringLiteral("8888"));  // a password and its repetition
                continue;
            }
            e->setFocus();
            const int opened = formsOpened;
            QTest::keyClick(e, Qt::Key_Return);
            QCoreApplication::processEvents();
            if (e->text().isEmpty() && e->isVisible() && opened == formsOpened) {
                // Its "..." button beside it opens its picker.
                if (QAbstractButton *more = pickerButtonOf(e, form)) {
                    more->click();
                    QCoreApplication::processEvents();
                    if (!e->text().isEmpty() || opened != formsOpened)
                        continue;
                }
                e->setFocus();
                typeKeys(e, QStringLiteral("8%1").arg(++*serial));
            }
        } else if (auto *date = qobject_cast<QDateTimeEdit *>(w)) {
            // A period ends after it starts.
            if (captionOf(date, form).contains(QStringLiteral("终止")))
                date->setDateTime(QDateTime::currentDateTime().addDays(2));
        } else if (auto *c = qobject_cast<QComboBox *>(w)) {
            if (!c->currentText().isEmpty())
                continue;
            c->setFocus();
            QTest::keyClick(c, Qt::Key_Return);
            QCoreApplication::processEvents();
            if (!c->currentText().isEmpty() || !form->isVisible())
                continue;
            if (c->count() == 0) {
                c->showPopup();
                c->hidePopup();
            }
            if (c->count() > 0) {
                c->setCurrentIndex(c->count() - 1);
                if (c->isEditable())
                    c->setEditText(c->itemText(c->count() - 1));
            } else if (c->isEditable()) {
                c->setFocus();
                typeKeys(c, QStringLiteral("8%1").arg(++*serial));
            }
        }
    }
    return box;
}

// Every page of the form filled (only the box's page when the form was
// filled before), the box's page last, which stays shown.
QWidget *fillAroundBox(QDialog *form, const NumberBox &target, int *serial, bool everyPage)
{
    for (QTabWidget *tabs : form->findChildren<QTabWidget *>()) {
        if (!everyPage)
            break;
        if (!tabs->isVisibleTo(form))
            continue;
        for (int page = 0; page < tabs->count() && form->isVisible(); ++page) {
            if (!tabs->isTabEnabled(page) || (tabs->objectName() == target.tabs && page == target.page))
                continue;
            tabs->setCurrentIndex(page);
            QCoreApplication::processEvents();
            fillPage(form, target.name, serial);
        }
    }
    if (!target.tabs.isEmpty()) {
        if (auto *tabs = form->findChild<QTabWidget *>(target.tabs)) {
            tabs->setCurrentIndex(target.page);
            QCoreApplication::processEvents();
        }
    }
    return fillPage(form, target.name, serial);
}

// The shared queries the editors take their current row from, opened on the
// shop as the lists open them.
void openSharedQueries()
{
    for (const QString &name : t_dm->queryNames()) {
        const QString sql = t_dm->designStatement(name);
        if (!sql.trimmed().startsWith(QLatin1String("select"), Qt::CaseInsensitive) || sql.contains(QLatin1Char(':')))
            continue;
        try {
            Dataset *rows = t_dm->query(name);
            rows->open(sql);
            rows->last();  // the shop's own rows come after the system's
        } catch (...) {
        }
    }
}

QtMessageHandler qtHandler = nullptr;
// The offscreen platform's notes on every window shown say nothing here.
void quietPlatform(QtMsgType type, const QMessageLogContext &context, const QString &text)
{
    if (!text.startsWith(QLatin1String("This plugin does not support")))
        qtHandler(type, context, text);
}
// Printing, previews and the designer show nothing here.
struct NoPrinter : PrintTemplates::Presenter
{
    void print(QWidget *, const QDomDocument &, const Dataset *, const QString &) override {}
    void preview(QWidget *, const QDomDocument &, const Dataset *, const QString &) override {}
    void design(QWidget *, const QString &, const QDomDocument &, const Dataset *, const QString &) override {}
};

} // namespace

class TestNumberBoxCrawl : public QObject
{
    Q_OBJECT

public:
    std::unique_ptr<TestDatabase> m_tdb;
    QString m_template;
    FileReader m_file;
    QStringList m_modalLoops;
    NoPrinter m_printer;

private slots:
    void initTestCase();
    void cleanupTestCase();
    void cleanup();
    void everyNumberBox_data();
    void everyNumberBox();

private:
    bool freshShop(QString *error);
    QDialog *open(const QString &form, int *mode, int value);
};

void TestNumberBoxCrawl::initTestCase()
{
    qtHandler = qInstallMessageHandler(quietPlatform);
    m_tdb.reset(new TestDatabase);
    QVERIFY2(m_tdb->ok(), qPrintable(m_tdb->error()));
    Session::start(1, QStringLiteral("系统管理员"), QString(), QString());
    loadPostingFixture();
    MemberFixture::load();
    const QStringList rows = {
        "insert into t_goods_class (class, parentname, IsBase) values ('饮料', '全部', 0)",
        "update t_goods_info set class='饮料', unit='瓶', tm='690100' || goodsid, pym='sp' || goodsid, ckjj=5, cksj=8",
        "insert into t_goods_price (goodsid, jgclid, jgcl, price) select goodsid, 1, '零售价', 8 from t_goods_info",
        "insert into t_zp_detail (zpmc, xfjf, cb, ydsl, cbje) values ('水杯', 100, 5, 0, 0)",
        "insert into t_company_fz (companyid, company, name) values (2, '供应商甲', '李经理')",
        "insert into t_user_fz (userid, name) values (2, '张三')",
        "insert into t_rc (txtime, bz, mr) values ('2024-01-01 09:00:00', '早班', 0)",
    };
    for (const QString &sql : rows)
        Sql::exec(sql).finish();
    m_file.learnSchema();
    t_dm->disconnectDatabase();
    m_template = m_tdb->filePath(QStringLiteral("shop.mdb"));
    QVERIFY(QFile::copy(m_tdb->path(), m_template));
    QVERIFY(m_tdb->reconnect());

    // The operator in the forms another form opens: a picker's first row is
    // picked, another form's storing buttons are pressed, and it is closed. A form that starts a modal loop of its own is closed at
    // once and named.
    FormRegistry::setModalRunner([](QDialog *d) {
        static int depth = 0;
        ++formsOpened;
        d->show();
        QCoreApplication::processEvents();
        if (depth < 2) {
            ++depth;
            pickFirst(d);
            if (d->isVisible())
                pressStoringButtons(d);
            --depth;
        }
        d->hide();
    });
    PrintTemplates::setPresenter(&m_printer);
    auto *guard = new QTimer(this);
    connect(guard, &QTimer::timeout, this, [this] {
        if (QThread::currentThread()->loopLevel() == 0)
            return;
        if (QWidget *w = QApplication::activeModalWidget()) {
            m_modalLoops << QString::fromLatin1(w->metaObject()->className());
            if (auto *d = qobject_cast<QDialog *>(w))
                d->reject();
            else
                w->close();
        }
    });
    guard->start(20);
}

void TestNumberBoxCrawl::cleanupTestCase()
{
    FormRegistry::setModalRunner(nullptr);
    PrintTemplates::setPresenter(nullptr);
    Session::clear();
    qInstallMessageHandler(qtHandler);
    m_tdb.reset();
}

// The modes keep their last value, as in the program; the next form starts
// from none.
void TestNumberBoxCrawl::cleanup()
{
    for (const FormModes &m : formModes())
        *m.mode = 0;
    for (const Opener &o : openers())
        *o.mode = 0;
}

bool TestNumberBoxCrawl::freshShop(QString *error)
{
    t_dm->disconnectDatabase();
    for (const char *suffix : {"", "-wal", "-shm", "-journal"})
        QFile::remove(m_tdb->path() + QLatin1String(suffix));
    if (!QFile::copy(m_template, m_tdb->path())) {
        *error = QStringLiteral("cannot copy the shop");
        return false;
    }
    QFile(m_tdb->path()).setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    if (!m_tdb->reconnect()) {
        *error = m_tdb->error();
        return false;
    }
    openSharedQueries();
    return true;
}

QDialog *TestNumberBoxCrawl::open(const QString &form, int *mode, int value)
{
    if (mode)
        *mode = value;
    QDialog *d = FormRegistry::create(form, nullptr);
    if (!d)
        return nullptr;
    d->setAttribute(Qt::WA_DeleteOnClose, false);
    d->show();
    QApplication::setActiveWindow(d);
    QCoreApplication::processEvents();
    return d;
}

void TestNumberBoxCrawl::everyNumberBox_data()
{
    QTest::addColumn<QString>("form");
    QTest::addColumn<int>("modeIndex");
    QTest::addColumn<int>("value");
    for (const QString &name : FormRegistry::names()) {
        bool listed = false;
        for (int i = 0; i < formModes().size(); ++i) {
            if (QLatin1String(formModes().at(i).form) != name)
                continue;
            listed = true;
            for (int v : formModes().at(i).values)
                QTest::newRow(qPrintable(QStringLiteral("%1 %2").arg(name).arg(v))) << name << i << v;
        }
        if (!listed)
            QTest::newRow(qPrintable(name)) << name << -1 << 0;
    }
}

void TestNumberBoxCrawl::everyNumberBox()
{
    QFETCH(QString, form);
    QFETCH(int, modeIndex);
    QFETCH(int, value);
    int *mode = modeIndex >= 0 ? formModes().at(modeIndex).mode : nullptr;
    QString error;
    QVERIFY2(freshShop(&error), qPrintable(error));
    Dialogs::Script script;
    m_modalLoops.clear();

    std::unique_ptr<QDialog> list;
    for (const Opener &o : openers())
        if (form == QLatin1String(o.form))
            list.reset(open(QLatin1String(o.opener), o.mode, o.value));
    std::unique_ptr<QDialog> dialog(open(form, mode, value));
    QVERIFY(dialog);
    bool stores = false;
    QList<NumberBox> found = numberBoxes(dialog.get(), &stores);
    if (!stores)
        QSKIP("stores nothing");
    // A form without number boxes is stored once as filled: what it writes
    // of numbers is read back all the same.
    if (found.isEmpty())
        found << NumberBox();

    QStringList offences;
    QStringList unreached;
    int serial = 0;
    const Cells shop = m_file.read();
    Cells cells = shop;
    qint64 changes = m_file.changes();

    for (const NumberBox &target : found) {
        QSet<QString> numberColumns;  // where a plain value in this box writes numbers
        QSet<QString> nullColumns;    // and where it writes NULL in some row
        const bool noBox = target.name.isEmpty();
        QStringList texts = crawlTexts();
        texts.prepend(QStringLiteral("1"));
        if (noBox)
            texts = QStringList{QStringLiteral("-")};
        for (const QString &text : texts) {
            const bool plain = text == QLatin1String("1");
            bool opened = false;
            if (!dialog || !dialog->isVisible() || (!noBox && !dialog->findChild<QWidget *>(target.name))) {
                dialog.reset(open(form, mode, value));
                QVERIFY(dialog);
                opened = true;
            }
            QWidget *box = fillAroundBox(dialog.get(), target, &serial, opened || plain);
            if (!box && !noBox) {
                unreached << target.name + QStringLiteral(" (gone)");
                break;
            }
            QString how = QStringLiteral("stored as filled");
            if (!noBox) {
                typeOver(box, text);
                how = QStringLiteral("typed");
                if (boxText(box) != halfWidth(text)) {
                    if (!qobject_cast<QLineEdit *>(box))
                        continue;  // a spin box refused it
                    // Typing was refused: the box can still get the text from
                    // code or a paste, and must read it as strictly.
                    static_cast<QLineEdit *>(box)->setText(text);
                    how = QStringLiteral("set");
                }
            }
            const int said = script.shown.size();
            pressStoringButtons(dialog.get());
            const qint64 now = m_file.changes();
            if (now == changes) {
                if (plain) {
                    QStringList m;
                    for (int i = said; i < script.shown.size(); ++i)
                        m << script.shown.at(i).text.simplified();
                    unreached << target.name + " [" + m.join(" / ") + "]";
                }
                continue;
            }
            changes = now;
            const Cells after = m_file.read();
            QStringList said_;
            for (int i = said; i < script.shown.size(); ++i)
                said_ << script.shown.at(i).text.simplified();
            const QString messages = said_.isEmpty() ? QString() : QStringLiteral("[%1]").arg(said_.join(" / "));
            for (auto it = after.constBegin(); it != after.constEnd(); ++it) {
                const auto was = cells.constFind(it.key());
                const QVariant before = was == cells.constEnd() ? QVariant() : was.value();
                if (was != cells.constEnd() && before == it.value() && before.isNull() == it.value().isNull())
                    continue;
                const QString tableColumn = it.key().section('|', 0, 0);
                if (plain) {
                    if (!it.value().isNull())
                        numberColumns << tableColumn;
                    else
                        nullColumns << tableColumn;
                    continue;
                }
                const Column *c = m_file.column(tableColumn);
                const bool numberExpected = numberColumns.contains(tableColumn) && !nullColumns.contains(tableColumn);
                const bool money = !stockCountHeader(tableColumn, it.key().section('|', 1));
                const QString wrong = fault(*c, tableColumn, it.value(), before, numberExpected, money);
                if (wrong.isEmpty())
                    continue;
                const QString shown = noBox ? QString()
                                      : text.size() > 12 ? QStringLiteral("%1…(%2)").arg(text.left(4)).arg(text.size())
                                                         : QStringLiteral("\"%1\"").arg(text);
                const QString line = QStringLiteral("%1: box %2 (%3), %4 %5: %6 %7 %8")
                                         .arg(QString::fromLatin1(QTest::currentDataTag()), noBox ? QStringLiteral("-") : target.name,
                                              target.caption, how, shown, tableColumn, wrong, messages);
                if (!offences.contains(line))
                    offences << line;
            }
            // Each attempt meets the shop as it was: what one text left
            // behind (a line added, a document half done) is not counted
            // against the next.
            dialog.reset();
            QVERIFY2(freshShop(&error), qPrintable(error));
            cells = shop;
            changes = m_file.changes();
        }
    }
    for (const QString &u : unreached)
        qInfo("%s: box %s stores nothing with a plain value", qPrintable(QTest::currentDataTag()), qPrintable(u));
    QVERIFY2(m_modalLoops.isEmpty(), qPrintable(QStringLiteral("modal loops: ") + m_modalLoops.join(", ")));
    for (const QString &o : offences)
        qWarning("%s", qPrintable(o));
    QVERIFY2(offences.isEmpty(), qPrintable(QStringLiteral("%1 wrong values stored (listed above)").arg(offences.size())));
}

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    TestNumberBoxCrawl test;
    // Every offence is listed, however many there are.
    QStringList args = app.arguments();
    args << QStringLiteral("-maxwarnings") << QStringLiteral("0");
    return QTest::qExec(&test, args);
}
#include "tst_numberboxcrawl.moc"
