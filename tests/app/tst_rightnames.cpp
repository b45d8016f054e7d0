#include <QtTest>

#include <QDialog>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QSet>

#include "app/categorytree.h"
#include "app/formregistry.h"
#include "app/mainmenu.h"
#include "app/rights.h"
#include "app/session.h"
#include "documents/f_xg.h"
#include "pos/f_mecx.h"
#include "finance/f_yf_hz.h"
#include "platform/dialogs.h"
#include "reports/movementreports.h"
#include "testdatabase.h"

// Every right the program checks is a right of the rights table: the names
// the rights editor grants (a name outside it can never be granted, so what
// it guards is out of every operator's reach, administrator included). The
// names are read from the sources where they stand as text at a check, and
// from the program's own tables where a check takes its name from one.
namespace {

struct Site
{
    QString file;  // relative to the source root
    int line = 0;
    QString text;  // the argument as written, or the name found
    QString where() const { return QStringLiteral("%1:%2: %3").arg(file).arg(line).arg(text); }
};

QString sourceRoot()
{
    return QDir(QStringLiteral(TESTS_SOURCE_DIR "/..")).absolutePath();
}

// The program's folders: the numbered list under "## Layers" of the
// architecture notes, as the layer check reads it.
QStringList programFolders()
{
    QFile f(sourceRoot() + QStringLiteral("/docs/ARCHITECTURE.md"));
    if (!f.open(QIODevice::ReadOnly))
        return {};
    const QStringList lines = QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'));
    const QRegularExpression item(QStringLiteral("^\\s*\\d+\\.\\s+`([A-Za-z0-9_]+)/`"));
    QStringList folders;
    bool inLayers = false;
    for (const QString &line : lines) {
        if (line.startsWith(QLatin1String("## "))) {
            inLayers = line.trimmed() == QLatin1String("## Layers");
            continue;
        }
        const QRegularExpressionMatch m = item.match(line);
        if (inLayers && m.hasMatch())
            folders << m.captured(1);
    }
    return folders;
}

// The text with its comments blanked out (line breaks kept, so positions
// still give line numbers); string and character literals stay.
QString withoutComments(const QString &text)
{
    QString out = text;
    const int n = text.size();
    for (int i = 0; i < n; ++i) {
        const QChar c = text.at(i);
        if (c == QLatin1Char('"') || c == QLatin1Char('\'')) {
            for (++i; i < n && text.at(i) != c; ++i) {
                if (text.at(i) == QLatin1Char('\\'))
                    ++i;
            }
        } else if (c == QLatin1Char('/') && i + 1 < n && text.at(i + 1) == QLatin1Char('/')) {
            for (; i < n && text.at(i) != QLatin1Char('\n'); ++i)
                out[i] = QLatin1Char(' ');
        } else if (c == QLatin1Char('/') && i + 1 < n && text.at(i + 1) == QLatin1Char('*')) {
            for (; i < n && !(text.at(i) == QLatin1Char('*') && i + 1 < n && text.at(i + 1) == QLatin1Char('/')); ++i) {
                if (text.at(i) != QLatin1Char('\n'))
                    out[i] = QLatin1Char(' ');
            }
            if (i + 1 < n) {
                out[i] = out[i + 1] = QLatin1Char(' ');
                ++i;
            }
        }
    }
    return out;
}

// The argument number `index` of the call whose "(" stands at `open`; empty
// when the call has fewer arguments.
QString argumentOf(const QString &text, int open, int index)
{
    int depth = 0;
    int start = open + 1;
    int current = 0;
    for (int i = open; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c == QLatin1Char('"') || c == QLatin1Char('\'')) {
            for (++i; i < text.size() && text.at(i) != c; ++i) {
                if (text.at(i) == QLatin1Char('\\'))
                    ++i;
            }
            continue;
        }
        if (c == QLatin1Char('(') || c == QLatin1Char('[') || c == QLatin1Char('{')) {
            ++depth;
        } else if (c == QLatin1Char(')') || c == QLatin1Char(']') || c == QLatin1Char('}')) {
            if (--depth == 0)
                return current == index ? text.mid(start, i - start).simplified() : QString();
        } else if (c == QLatin1Char(',') && depth == 1) {
            if (current == index)
                return text.mid(start, i - start).simplified();
            ++current;
            start = i + 1;
        }
    }
    return QString();
}

// The calls that take a right's name, and which argument it is. Besides the
// checks themselves: the report skeleton's drill-down, and the counter
// screens' openers that check the right they are given.
struct Callee
{
    const char *name;
    int argument;
};
const Callee Callees[] = {
    {"CheckRight", 0},     {"Rights::require", 0}, {"Rights::holds", 2}, {"Rights::refusal", 0},
    {"setDrillDown", 0},   {"rightThenOpen", 0},   {"openWithRight", 0},
};

// A check whose name is not written at the call: where it comes from. The
// test reads those names from the program's tables, or (for the forwarding
// calls above) from their own calls.
const char *const FromTables[][2] = {
    {"app/categorytree.cpp", "table.maintenanceRight()"},         // the trees' maintenance rights
    {"app/f_reportbase.cpp", "m_drillRight"},                     // setDrillDown's calls
    {"app/mainmenu.cpp", "item.right"},                           // the menu's items
    {"documents/orderform.cpp", "m_history.right"},               // the order forms' history
    {"documents/f_xg.cpp", "discountRight()"},                    // Tt_xg::discountRight
    {"pos/f_mecx.cpp", "right()"},                                // Tt_mecx::right
    {"pos/f_mecx.cpp", "right())"},                               // Tt_mecx::right, in its refusal
    {"pos/login.cpp", "Tt_mecx::right()"},                        // Tt_mecx::right
    {"pos/login.cpp", "QString::fromUtf8(right)"},                // rightThenOpen's calls
    {"pos/f_sale_ls_th.cpp", "right"},                            // openWithRight's calls
    {"finance/settlementform.cpp", "m_info.historyRight"},        // the settlement forms' history
    {"finance/f_yf_hz.cpp", "m_info.detailRight"},                // the partner summaries
    {"reports/movementreports.cpp", "QString::fromUtf8(kind.detailRight)"},  // the movement reports
};

bool fromTables(const QString &file, const QString &argument)
{
    for (const auto &known : FromTables) {
        if (file == QLatin1String(known[0]) && argument == QString::fromUtf8(known[1]))
            return true;
    }
    return false;
}

struct Scan
{
    QList<Site> names;       // a right's name written at a check or in a refusal text
    QList<Site> unresolved;  // a check whose name the test cannot read
    int files = 0;
};

Scan scanSources()
{
    Scan scan;
    const QRegularExpression literal(
        QStringLiteral("^(?:(?:QStringLiteral|QString::fromUtf8|QLatin1String|QString|u)\\s*\\(\\s*)?\"([^\"]*)\"\\s*\\)?$"));
    const QRegularExpression constant(
        QStringLiteral("^(?:(?:QString::fromUtf8|QLatin1String|QString|u)\\s*\\(\\s*)?([A-Za-z_]\\w*)\\s*\\)?$"));
    const QRegularExpression declaration(QStringLiteral("^(?:const\\s+)?[\\w:<>]+\\s*[&*]\\s*\\w+$"));
    const QRegularExpression refusal(QStringLiteral("您没有\\[([^\\]\"]+)\\]权限"));

    for (const QString &folder : programFolders()) {
        QDirIterator it(sourceRoot() + QLatin1Char('/') + folder, {QStringLiteral("*.cpp"), QStringLiteral("*.h")},
                        QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            const QString file = QDir(sourceRoot()).relativeFilePath(path);
            if (file == QLatin1String("app/rights.cpp") || file == QLatin1String("app/rights.h"))
                continue;  // the checks themselves
            QFile f(path);
            if (!f.open(QIODevice::ReadOnly))
                continue;
            ++scan.files;
            const QString text = withoutComments(QString::fromUtf8(f.readAll()));
            const auto lineOf = [&text](int pos) { return text.left(pos).count(QLatin1Char('\n')) + 1; };

            for (const Callee &callee : Callees) {
                const QRegularExpression call(QStringLiteral("(?<![\\w:])%1\\s*\\(")
                                                  .arg(QRegularExpression::escape(QLatin1String(callee.name))));
                auto calls = call.globalMatch(text);
                while (calls.hasNext()) {
                    const QRegularExpressionMatch m = calls.next();
                    const int open = m.capturedEnd() - 1;
                    const QString argument = argumentOf(text, open, callee.argument);
                    const Site site{file, lineOf(m.capturedStart()), argument};
                    if (argument.isEmpty() || declaration.match(argument).hasMatch()
                        || argument.startsWith(QLatin1String("const ")))
                        continue;  // a declaration or definition of the function, not a call
                    const QRegularExpressionMatch lit = literal.match(argument);
                    if (lit.hasMatch()) {
                        scan.names << Site{file, site.line, lit.captured(1)};
                        continue;
                    }
                    // A constant of the file: `Name = "..."`.
                    const QRegularExpressionMatch c = constant.match(argument);
                    if (c.hasMatch()) {
                        const QRegularExpression definition(
                            QStringLiteral("\\b%1\\s*=\\s*\"([^\"]*)\"").arg(c.captured(1)));
                        const QRegularExpressionMatch d = definition.match(text);
                        if (d.hasMatch()) {
                            scan.names << Site{file, site.line, d.captured(1)};
                            continue;
                        }
                    }
                    if (!fromTables(file, argument))
                        scan.unresolved << site;
                }
            }
            auto refusals = refusal.globalMatch(text);
            while (refusals.hasNext()) {
                const QRegularExpressionMatch m = refusals.next();
                scan.names << Site{file, lineOf(m.capturedStart()), m.captured(1)};
            }
        }
    }
    return scan;
}

// The refusals a form shows when the operator holds no right at all: the
// names they give.
QStringList refusedNames(const Dialogs::Script &script)
{
    const QRegularExpression refusal(QStringLiteral("^您没有\\[(.+)\\]权限"));
    QStringList names;
    for (const QString &text : script.texts()) {
        const QRegularExpressionMatch m = refusal.match(text);
        names << (m.hasMatch() ? m.captured(1) : QStringLiteral("(no refusal: %1)").arg(text));
    }
    return names;
}

} // namespace

class TestRightNames : public QObject
{
    Q_OBJECT

private slots:
    void cleanup()
    {
        FormRegistry::setModalRunner(nullptr);
        Session::clear();
    }

    // Every name written at a check in the sources, and every right a refusal
    // text names, is a right of the table; no check takes its name from
    // somewhere the test does not read.
    void namesInTheSourcesAreRights()
    {
        const QStringList rightList = Rights::leafNames();
        const QSet<QString> rights(rightList.begin(), rightList.end());
        const Scan scan = scanSources();
        QVERIFY2(scan.files > 300, qPrintable(QString::number(scan.files)));
        QVERIFY2(scan.names.size() > 60, qPrintable(QString::number(scan.names.size())));
        QStringList unknown;
        for (const Site &s : scan.names) {
            if (!rights.contains(s.text))
                unknown << s.where();
        }
        QVERIFY2(unknown.isEmpty(), qPrintable("not a right of the table:\n" + unknown.join('\n')));
        QStringList unresolved;
        for (const Site &s : scan.unresolved)
            unresolved << s.where();
        QVERIFY2(unresolved.isEmpty(),
                 qPrintable("a right check whose name this test cannot read (add where the name comes from):\n"
                            + unresolved.join('\n')));
    }

    // The checks that take their names from the program's tables.
    void namesInTheTablesAreRights()
    {
        const QStringList rightList = Rights::leafNames();
        QStringList names;
        for (const MainMenu::Item &item : MainMenu::items()) {
            if (!item.right.isEmpty())
                names << item.right;
        }
        QVERIFY(names.size() > 50);
        for (const CategoryTable &t : {CategoryTable::goodsClasses(), CategoryTable::partnerClasses(),
                                       CategoryTable::departments(), CategoryTable::warehouses(),
                                       CategoryTable::reasons()})
            names << t.maintenanceRight();
        names << Tt_xg::discountRight();
        names << Tt_mecx::right();
        for (const char *form : {"Tt_yf_hz", "Tt_ys_hz"}) {
            const PartnerSummaryInfo *info = partnerSummaryInfo(QLatin1String(form));
            QVERIFY(info);
            names << info->detailRight;
        }
        for (const MovementReportKind &kind : MovementReportKinds())
            names << QString::fromUtf8(kind.detailRight);

        // The order and settlement forms' history buttons, asked as an
        // operator who holds no right: their refusals name what they check.
        TestDatabase tdb;
        QVERIFY2(tdb.ok(), qPrintable(tdb.error()));
        Session::start(99, QStringLiteral("无权限"), QString(), QString());
        FormRegistry::setModalRunner([](QDialog *) {});
        const struct
        {
            const char *form;
            const char *button;
            int refusals;
        } history[] = {{"Tt_buy_dd", "btn15", 1}, {"Tt_sale_dd", "btn15", 1}, {"Tt_yfjs_detail", "btn5", 1},
                       {"Tt_ysjs_detail", "btn5", 1}};
        for (const auto &h : history) {
            std::unique_ptr<QDialog> form(FormRegistry::create(QLatin1String(h.form), nullptr));
            QVERIFY2(form, h.form);
            form->show();
            if (auto *partner = form->findChild<QLineEdit *>(QStringLiteral("cxtxtdt1")))
                partner->setText(QStringLiteral("华联"));
            auto *button = form->findChild<QPushButton *>(QLatin1String(h.button));
            QVERIFY2(button, h.button);
            Dialogs::Script script;
            button->click();
            const QStringList refused = refusedNames(script);
            QVERIFY2(refused.size() == h.refusals, qPrintable(QString(h.form) + ": " + script.texts().join('|')));
            names << refused;
            form->close();
        }

        QStringList unknown;
        for (const QString &name : names) {
            if (!rightList.contains(name))
                unknown << name;
        }
        QVERIFY2(unknown.isEmpty(), qPrintable("not a right of the table: " + unknown.join(", ")));
    }

};

QTEST_MAIN(TestRightNames)
#include "tst_rightnames.moc"
