/*
 * Builds a QMenu of design and print actions for a list of templates. Both constructors fill
 * m_entries and then call build(), which stores each template's actions in m_design and m_print by
 * entry index. A triggered action calls designTemplate or printTemplate. Each of these asks the
 * dataset provider for the dataset at that moment, fetches all its rows and hands over to
 * DesignTemplate or PrintTemplate.
 */
#include "platform/printmenu.h"

#include "platform/formwait.h"

#include <QCursor>

PrintMenu::PrintMenu(const QList<Entry> &entries, DatasetProvider data, QWidget *parent, Items items)
    : QMenu(parent), m_entries(entries), m_data(std::move(data))
{
    build(items);
}

PrintMenu::PrintMenu(const QStringList &templateNames, DatasetProvider data, QWidget *parent, Items items)
    : QMenu(parent), m_data(std::move(data))
{
    for (const QString &name : templateNames)
        m_entries << Entry{name, name};
    build(items);
}

QString PrintMenu::designCaption(const QString &title)
{
    return QLatin1Char('<') + title + QStringLiteral(">设计");
}

QString PrintMenu::printCaption(const QString &title)
{
    return QLatin1Char('<') + title + QStringLiteral(">打印");
}

// One template: its design item, a separator, its print item (or print
// first); templates are separated from each other too.
void PrintMenu::build(Items items)
{
    // Separators between templates are added only when each template has two items; a menu of
    // single items stays a plain list.
    const bool paired = items == Items::DesignAndPrint || items == Items::PrintAndDesign;
    for (int i = 0; i < m_entries.size(); ++i) {
        if (i > 0 && paired)
            addSeparator();
        auto addDesign = [&] {
            QAction *a = addAction(designCaption(m_entries.at(i).title));
            // The lambda captures the index by value, so each action keeps its own entry after the
            // loop moves on; designTemplate still checks that index against the entries.
            connect(a, &QAction::triggered, this, [this, i] { designTemplate(i); });
            m_design << a;
        };
        auto addPrint = [&] {
            QAction *a = addAction(printCaption(m_entries.at(i).title));
            connect(a, &QAction::triggered, this, [this, i] { printTemplate(i); });
            m_print << a;
        };
        if (items == Items::PrintOnly) {
            addPrint();
        } else if (items == Items::DesignOnly) {
            addDesign();
        } else if (items == Items::PrintAndDesign) {
            addPrint();
            addSeparator();
            addDesign();
        } else {
            addDesign();
            addSeparator();
            addPrint();
        }
    }
}

// QList::value gives null for an index out of range, so designAction(0) on a PrintOnly menu is
// null, not undefined.
QAction *PrintMenu::designAction(int entry) const { return m_design.value(entry); }

QAction *PrintMenu::printAction(int entry) const { return m_print.value(entry); }

QList<TemplateColumn> PrintMenu::columns() const { return m_columns ? m_columns() : QList<TemplateColumn>(); }

void PrintMenu::designTemplate(int entry)
{
    if (entry < 0 || entry >= m_entries.size())
        return;
    // A missing provider gives a null dataset, which is passed on to FetchAllRows as it is; when
    // FetchAllRows returns false, nothing is designed or printed.
    Dataset *data = m_data ? m_data() : nullptr;
    if (!FetchAllRows(data, parentWidget()))
        return;
    DesignTemplate(parentWidget(), data, m_entries.at(entry).templateName, columns());
}

void PrintMenu::printTemplate(int entry)
{
    if (entry < 0 || entry >= m_entries.size())
        return;
    Dataset *data = m_data ? m_data() : nullptr;
    if (!FetchAllRows(data, parentWidget()))
        return;
    PrintTemplate(parentWidget(), data, m_entries.at(entry).templateName, columns());
}

void PrintMenu::popupAtCursor() { popup(QCursor::pos()); }
