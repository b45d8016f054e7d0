#pragma once
#include "platform/printtemplates.h"

#include <QList>
#include <QMenu>
#include <QString>
#include <functional>

class Dataset;

// The pop-up of a form's "打印" button: per template "<title>设计" (the
// designer) and "<title>打印" (print or preview as config.ini says; nothing
// without config.ini). The title in the captions and the template's file
// name usually agree but need not, so an entry carries both. The dataset is
// asked for when an item is chosen, so the items print what the form shows
// at that moment.
class PrintMenu : public QMenu
{
    Q_OBJECT
public:
    // DesignAndPrint pairs each template's design item, a separator and its
    // print item; PrintAndDesign lists the print item first.
    enum class Items { DesignAndPrint, PrintAndDesign, PrintOnly, DesignOnly };

    struct Entry
    {
        QString title;         // the text between the angle brackets
        QString templateName;  // prints/<templateName>.kreport
    };

    using DatasetProvider = std::function<Dataset *()>;
    using ColumnsProvider = std::function<QList<TemplateColumn>()>;

    PrintMenu(const QList<Entry> &entries, DatasetProvider data, QWidget *parent = nullptr,
              Items items = Items::DesignAndPrint);
    // Entries whose title is also the template's name.
    PrintMenu(const QStringList &templateNames, DatasetProvider data, QWidget *parent = nullptr,
              Items items = Items::DesignAndPrint);

    // The columns of a generated template (when the file is missing); all of
    // the dataset's fields when not set.
    void setColumnsProvider(ColumnsProvider columns) { m_columns = std::move(columns); }

    static QString designCaption(const QString &title);  // "<" + title + ">设计"
    static QString printCaption(const QString &title);   // "<" + title + ">打印"

    QList<Entry> entries() const { return m_entries; }
    QAction *designAction(int entry) const;  // null when the menu has no design items
    QAction *printAction(int entry) const;   // null when the menu has no print items

    void designTemplate(int entry);
    void printTemplate(int entry);

    // Shows the menu at the mouse position, as the "打印" buttons do.
    void popupAtCursor();

private:
    void build(Items items);
    QList<TemplateColumn> columns() const;

    QList<Entry> m_entries;
    DatasetProvider m_data;
    ColumnsProvider m_columns;
    QList<QAction *> m_design;
    QList<QAction *> m_print;
};
