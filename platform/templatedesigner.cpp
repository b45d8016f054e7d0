/*
 * Lets the operator edit a print template in the report designer and save it back to its path. The
 * constructor builds the designer from the template's root element, over a source made from
 * `data`. It adds a tool bar of save, close, item and designer actions, relabelled from a table
 * where known, and a splitter holding the design surface and a property editor. The editor follows
 * the designer's selected item: on each change of selection its known captions are replaced and
 * the set is handed over, and the destructor detaches it. Closing with unsaved changes asks
 * whether to save first.
 */
#include "platform/templatedesigner.h"

#include "platform/datasetreportsource.h"
#include "platform/dialogs.h"
#include "platform/printtemplates.h"
#include "platform/windowsize.h"

#include <KPropertyEditorView>
#include <KPropertySet>
#include <KReportDesigner>

#include <QAction>
#include <QActionGroup>
#include <QFont>
#include <QHBoxLayout>
#include <QHash>
#include <QScrollArea>
#include <QSplitter>
#include <QToolBar>
#include <QVBoxLayout>

namespace {

// KReport's own Chinese texts are incomplete: the tool bar and the property
// editor get ours.
QString itemText(const QString &objectName)
{
    // Keyed by action object name and built once. A name not listed gives an empty text, which
    // callers take as "keep the designer's own text".
    static const QHash<QString, QString> texts{
        {QStringLiteral("org.kde.kreport.label"), QStringLiteral("标签")},
        {QStringLiteral("org.kde.kreport.field"), QStringLiteral("字段")},
        {QStringLiteral("org.kde.kreport.text"), QStringLiteral("文本")},
        {QStringLiteral("org.kde.kreport.image"), QStringLiteral("图片")},
        {QStringLiteral("org.kde.kreport.checkbox"), QStringLiteral("复选框")},
        {QStringLiteral("org.kde.kreport.line"), QStringLiteral("线条")},
        {QStringLiteral("org.kde.kreport.barcode"), QStringLiteral("条码")},
        {QStringLiteral("edit_cut"), QStringLiteral("剪切")},
        {QStringLiteral("edit_copy"), QStringLiteral("复制")},
        {QStringLiteral("edit_paste"), QStringLiteral("粘贴")},
        {QStringLiteral("edit_delete"), QStringLiteral("删除")},
        {QStringLiteral("section_edit"), QStringLiteral("区段")},
        {QStringLiteral("item_raise"), QStringLiteral("上移一层")},
        {QStringLiteral("item_lower"), QStringLiteral("下移一层")},
    };
    return texts.value(objectName);
}

QString propertyCaption(const QByteArray &name)
{
    // Keyed by property name. An unlisted property gives an empty caption and keeps the caption it
    // already has.
    static const QHash<QByteArray, QString> captions{
        {"name", QStringLiteral("名称")},
        {"item-data-source", QStringLiteral("数据源")},
        {"caption", QStringLiteral("标题")},
        {"value", QStringLiteral("值")},
        {"font", QStringLiteral("字体")},
        {"horizontal-align", QStringLiteral("水平对齐")},
        {"vertical-align", QStringLiteral("垂直对齐")},
        {"background-color", QStringLiteral("背景色")},
        {"foreground-color", QStringLiteral("前景色")},
        {"background-opacity", QStringLiteral("背景不透明度")},
        {"line-weight", QStringLiteral("线宽")},
        {"line-color", QStringLiteral("线条颜色")},
        {"line-style", QStringLiteral("线型")},
        {"word-wrap", QStringLiteral("自动换行")},
        {"can-grow", QStringLiteral("自动伸展")},
        {"barcode-format", QStringLiteral("条码类型")},
        {"barcode-max-length", QStringLiteral("条码最大长度")},
        {"position", QStringLiteral("位置")},
        {"size", QStringLiteral("大小")},
        {"title", QStringLiteral("报表标题")},
        {"page-size", QStringLiteral("纸张")},
        {"print-orientation", QStringLiteral("方向")},
        {"page-unit", QStringLiteral("单位")},
        {"margin-top", QStringLiteral("上边距")},
        {"margin-bottom", QStringLiteral("下边距")},
        {"margin-left", QStringLiteral("左边距")},
        {"margin-right", QStringLiteral("右边距")},
        {"height", QStringLiteral("高度")},
        {"custom-page-size", QStringLiteral("自定义纸张")},
        {"grid-snap", QStringLiteral("对齐网格")},
        {"grid-visible", QStringLiteral("显示网格")},
        {"grid-divisions", QStringLiteral("网格细分")},
        {"script", QStringLiteral("脚本")},
        {"startposition", QStringLiteral("起点")},
        {"endposition", QStringLiteral("终点")},
    };
    return captions.value(name);
}

} // namespace

TemplateDesigner::TemplateDesigner(const QString &path, const QDomDocument &tpl, const Dataset *data,
                                   const QString &name, QWidget *parent)
    : QDialog(parent), m_path(path)
{
    setWindowTitle(QStringLiteral("报表设计 - %1").arg(name));
    setWindowFlags(windowFlags() | Qt::WindowMaximizeButtonHint);
    resize(1100, 750);
    // The size is kept within the screen area of the parent, or of the dialog itself when it has
    // no parent.
    WindowSize::keep(this, [this] { return WindowSize::screenArea(parentWidget() ? parentWidget() : this); });

    m_designer = new KReportDesigner(this, tpl.documentElement());
    m_designer->setDataSource(new DatasetReportSource(data));

    auto *layout = new QVBoxLayout(this);

    m_itemBar = new QToolBar(this);
    m_itemBar->setObjectName(QStringLiteral("itemBar"));
    m_itemBar->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    auto *save = m_itemBar->addAction(QStringLiteral("保存"));
    save->setObjectName(QStringLiteral("actSave"));
    // The returned bool is dropped here: a failed save has already shown its message.
    connect(save, &QAction::triggered, this, &TemplateDesigner::save);
    auto *close = m_itemBar->addAction(QStringLiteral("关闭"));
    close->setObjectName(QStringLiteral("actClose"));
    // Close goes through reject() like Escape does, so unsaved changes are always offered for
    // saving.
    connect(close, &QAction::triggered, this, &TemplateDesigner::reject);
    m_itemBar->addSeparator();

    auto *group = new QActionGroup(this);
    // The item actions belong to one QActionGroup, which is exclusive by default, so only one item
    // kind is checked at a time.
    const QList<QAction *> items = KReportDesigner::itemActions(group);
    for (QAction *a : items) {
        const QString text = itemText(a->objectName());
        if (!text.isEmpty()) {
            a->setText(text);
            a->setToolTip(text);
        }
    }
    m_itemBar->addActions(items);
    // The same action objects sit on the tool bar and are plugged into the designer, so choosing
    // one on the bar is what the designer acts on.
    m_designer->plugItemActions(items);
    m_itemBar->addSeparator();
    // Every designer action is added; only those listed in itemText are relabelled.
    for (QAction *a : m_designer->designerActions()) {
        const QString text = itemText(a->objectName());
        if (!text.isEmpty()) {
            a->setText(text);
            a->setToolTip(text);
        }
        m_itemBar->addAction(a);
    }
    layout->addWidget(m_itemBar);

    auto *splitter = new QSplitter(this);
    auto *scroll = new QScrollArea(splitter);
    scroll->setWidget(m_designer);
    m_properties = new KPropertyEditorView(splitter);
    m_properties->setObjectName(QStringLiteral("propertyEditor"));
    splitter->addWidget(scroll);
    splitter->addWidget(m_properties);
    // Extra width goes to the design surface, not the property editor.
    splitter->setStretchFactor(0, 1);
    splitter->setSizes({800, 300});
    layout->addWidget(splitter, 1);

    connect(m_designer, &KReportDesigner::propertySetChanged, this, &TemplateDesigner::onPropertySetChanged);
    connect(m_designer, &KReportDesigner::itemInserted, this, &TemplateDesigner::onItemInserted);
    // Called once by hand so the editor shows the designer's initial set before any selection
    // signal arrives.
    onPropertySetChanged();
    // Loading and wiring up touch properties; the template is as on disk.
    m_designer->setModified(false);
}

TemplateDesigner::~TemplateDesigner()
{
    // The editor must let go of the designer's property sets before they go.
    m_properties->changeSet(nullptr);
}

QDomDocument TemplateDesigner::currentTemplate() const
{
    QDomDocument doc;
    // The XML declaration comes first so the saved text starts with it.
    doc.appendChild(doc.createProcessingInstruction(QStringLiteral("xml"),
                                                    QStringLiteral("version=\"1.0\" encoding=\"UTF-8\"")));
    // A deep import copies the designer's elements into `doc`, leaving the designer's own document
    // untouched.
    doc.appendChild(doc.importNode(m_designer->document(), true));
    // Loading a template resets every barcode's maximum length to 5.
    PrintTemplates::normalise(doc);
    return doc;
}

bool TemplateDesigner::isModified() const { return m_designer->isModified(); }

bool TemplateDesigner::save()
{
    QString error;
    // On failure the modified flag stays set, so a later close still asks to save.
    if (!PrintTemplates::save(currentTemplate(), m_path, &error)) {
        Dialogs::message(this, error, QStringLiteral("温馨提示"), Dialogs::Icon::Warning);
        return false;
    }
    // Cleared only after a successful write.
    m_designer->setModified(false);
    return true;
}

void TemplateDesigner::reject()
{
    // An unmodified template closes at once, without a question.
    if (isModified()) {
        switch (Dialogs::message(this, QStringLiteral("模板已修改，是否保存？"), QStringLiteral("小提示"),
                                 Dialogs::Icon::Question, Dialogs::Buttons::YesNoCancel)) {
        case Dialogs::Answer::Yes:
            // A failed save keeps the dialog open with its edits.
            if (!save())
                return;
            break;
        case Dialogs::Answer::No:
            break;
        // Cancel, or dismissing the question, keeps the dialog open.
        default:
            return;
        }
    }
    QDialog::reject();
}

// A new item is selected and its properties are the designer's current set.
void TemplateDesigner::onItemInserted(const QString &)
{
    KPropertySet *set = m_designer->selectedItemPropertySet();
    // No item is selected, so there is nothing to adjust.
    if (!set)
        return;
    if (set->contains("font")) {
        // Only the family is replaced; the size and style the designer chose stay.
        QFont font = set->property("font").value().value<QFont>();
        font.setFamily(QString::fromLatin1(PrintTemplates::CjkFontFamily));
        set->property("font").setValue(font);
    }
    // Only a smaller value is raised. For example, 5 becomes PrintTemplates::BarcodeMaxLength,
    // while a larger value stays as it is.
    if (set->contains("barcode-max-length")
        && set->property("barcode-max-length").value().toInt() < PrintTemplates::BarcodeMaxLength)
        set->property("barcode-max-length").setValue(PrintTemplates::BarcodeMaxLength);
    // These property changes are edits of the template, so it must count as modified.
    m_designer->setModified(true);
}

void TemplateDesigner::onPropertySetChanged()
{
    KPropertySet *set = m_designer->selectedItemPropertySet();
    if (set) {
        // Every property of the set is visited, but only those listed in propertyCaption are
        // renamed.
        for (KPropertySetIterator it(*set); it.current(); ++it) {
            const QString caption = propertyCaption(it.current()->name());
            if (!caption.isEmpty())
                it.current()->setCaption(caption);
        }
    }
    // A null set, meaning nothing is selected, empties the editor.
    m_properties->changeSet(set);
}
