#pragma once
#include <QDialog>
#include <QDomDocument>

class Dataset;
class KPropertyEditorView;
class KReportDesigner;
class QToolBar;

// The template designer window: KReport's designer on one template with the
// dataset's fields as data sources, a tool bar of the items it can insert
// (label, field, text, image, check box, line, barcode) and of the edit
// actions, the property editor of the selected item, and "保存" / "关闭".
// New text items get the CJK font and new barcodes a maximum length of 13;
// saving writes the template file.
class TemplateDesigner : public QDialog
{
    Q_OBJECT
public:
    TemplateDesigner(const QString &path, const QDomDocument &tpl, const Dataset *data, const QString &name,
                     QWidget *parent = nullptr);
    ~TemplateDesigner() override;

    KReportDesigner *designer() const { return m_designer; }
    KPropertyEditorView *propertyEditor() const { return m_properties; }
    QToolBar *itemBar() const { return m_itemBar; }
    QString path() const { return m_path; }

    // The template as it would be saved.
    QDomDocument currentTemplate() const;
    bool isModified() const;
    // Writes the file; a failure is shown to the operator. True when written.
    bool save();

public slots:
    void reject() override;   // "关闭", Esc and the window's close button: asks to save changes

private:
    void onItemInserted(const QString &entity);
    void onPropertySetChanged();

    QString m_path;
    KReportDesigner *m_designer = nullptr;
    KPropertyEditorView *m_properties = nullptr;
    QToolBar *m_itemBar = nullptr;
};
