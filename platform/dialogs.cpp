/*
 * Routes every message box, file dialog, folder browser and print dialog through one set of
 * functions. While a Script is registered in activeScript, each call records what it would show
 * and takes its answer from the script's queues, and no window opens. message first settles the
 * caption with captionOver. It then either hands the Shown record to scripted, or builds a
 * QMessageBox through createMessageBox, widened so its title bar fits, and maps the pressed button
 * to an Answer. File dialogs turn a "label|patterns" filter into Qt's form through qtFileFilter
 * before they open.
 */
#include "platform/dialogs.h"
#include "platform/messagebox.h"

#include <QApplication>
#include <QFileDialog>
#include <QGridLayout>
#include <QMessageBox>
#include <QPrintDialog>
#include <QPrinter>
#include <QRegularExpression>
#include <QScreen>
#include <QSpacerItem>

#include <memory>

namespace Dialogs {

// The Script being answered. It is set by the newest Script's constructor and cleared only by that
// same object's destructor.
static Script *activeScript = nullptr;

// A newer Script replaces an older one. The older one is not registered again when the newer one
// ends.
Script::Script() { activeScript = this; }

Script::~Script()
{
    // An older Script destroyed while a newer one is registered leaves the newer one in place.
    if (activeScript == this)
        activeScript = nullptr;
}

QStringList Script::texts() const
{
    QStringList out;
    for (const Shown &s : shown)
        out << s.text;
    return out;
}

QString applicationTitle()
{
    return QStringLiteral("Merovan进销存");
}

static Answer scripted(const Shown &box)
{
    // Callers check activeScript before calling, so s is never null here.
    Script *s = activeScript;
    // The box is recorded before it is answered, so texts() and lastText() also see boxes that
    // onMessage answered.
    s->shown << box;
    Answer a;
    // The Answer written by onMessage is used only when it returns true. A false answer leaves the
    // box to the queue.
    if (s->onMessage && s->onMessage(box, &a))
        return a;
    if (!s->answers.isEmpty())
        return s->answers.takeFirst();
    // With no onMessage answer and an empty queue, a YesNoCancel box gets Yes and an OkCancel box
    // gets Ok.
    return (box.buttons == Buttons::YesNo || box.buttons == Buttons::YesNoCancel) ? Answer::Yes : Answer::Ok;
}

int titleBarWidth(const QString &caption, const QFont &font)
{
    // Title bars set the caption in a bold face beside the window's icon and
    // its buttons.
    QFont title = font;
    title.setBold(true);
    constexpr int iconAndButtons = 130;
    // A caption 200 pixels wide in bold gives 330.
    return QFontMetrics(title).horizontalAdvance(caption) + iconAndButtons;
}

QMessageBox *createMessageBox(QWidget *parent, const QString &text, const QString &caption, Icon icon,
                              Buttons buttons)
{
    QMessageBox::Icon qicon = QMessageBox::NoIcon;
    switch (icon) {
    case Icon::None: break;
    case Icon::Information: qicon = QMessageBox::Information; break;
    case Icon::Warning: qicon = QMessageBox::Warning; break;
    case Icon::Critical: qicon = QMessageBox::Critical; break;
    case Icon::Question: qicon = QMessageBox::Question; break;
    }
    QMessageBox::StandardButtons qbuttons = QMessageBox::Ok;
    switch (buttons) {
    case Buttons::Ok: qbuttons = QMessageBox::Ok; break;
    case Buttons::OkCancel: qbuttons = QMessageBox::Ok | QMessageBox::Cancel; break;
    case Buttons::YesNo: qbuttons = QMessageBox::Yes | QMessageBox::No; break;
    case Buttons::YesNoCancel: qbuttons = QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel; break;
    }
    // The caller owns the returned box; message deletes it through a unique_ptr.
    auto *box = new QMessageBox(qicon, caption, text, qbuttons, parent);
    // A short text would leave the box narrower than its title bar needs, and
    // the window manager would cut the caption ("Me… 存"). QMessageBox sizes
    // itself to its layout's least width, which this empty row raises. A
    // caption wider than the screen is shortened with "…" to fit it.
    const QScreen *screen = parent ? parent->screen() : QGuiApplication::primaryScreen();
    // A screen with an available width of 1920 gives a limit of 1880. Without any screen the limit
    // is 1000.
    const int limit = screen ? screen->availableGeometry().width() - 40 : 1000;
    if (titleBarWidth(caption, box->font()) > limit) {
        QFont title = box->font();
        title.setBold(true);
        // room is the limit less the fixed part alone, since an empty caption measures just the
        // 130. A limit of 1880 leaves 1750 for the caption.
        const int room = limit - titleBarWidth(QString(), box->font());
        box->setWindowTitle(QFontMetrics(title).elidedText(caption, Qt::ElideRight, room));
    }
    // The spacer is added only when the box's layout is a grid; otherwise the box keeps its own
    // width.
    if (auto *grid = qobject_cast<QGridLayout *>(box->layout())) {
        // Measured on the title as it now stands, the elided one included, and capped at the
        // limit.
        const int width = qMin(titleBarWidth(box->windowTitle(), box->font()), limit);
        // The spacer goes on a new last row spanning every column. With a height of 0, it raises
        // only the least width.
        grid->addItem(new QSpacerItem(width, 0, QSizePolicy::Minimum, QSizePolicy::Fixed), grid->rowCount(), 0, 1,
                      grid->columnCount());
    }
    return box;
}

QString captionOver(QWidget *parent, const QString &caption)
{
    // Only the application's title is replaced, and only over a parent.
    if (caption != applicationTitle() || !parent)
        return caption;
    // window() makes a box over a child widget take its top-level window's title. trimmed() makes
    // a blank title count as none.
    const QString own = parent->window()->windowTitle().trimmed();
    return own.isEmpty() ? caption : own;
}

Answer message(QWidget *parent, const QString &text, const QString &caption, Icon icon, Buttons buttons)
{
    // The caption is settled before the script branch, so a Script records the caption a real box
    // would show.
    const Shown shown{text, captionOver(parent, caption), icon, buttons};
    if (activeScript)
        return scripted(shown);

    std::unique_ptr<QMessageBox> box(createMessageBox(parent, text, shown.caption, icon, buttons));
    switch (box->exec()) {
    case QMessageBox::Yes: return Answer::Yes;
    case QMessageBox::No: return Answer::No;
    case QMessageBox::Cancel: return Answer::Cancel;
    // Any other result, Ok included, reads as Ok for boxes that have Ok. For Yes/No boxes it reads
    // as Cancel.
    default: return buttons == Buttons::Ok || buttons == Buttons::OkCancel ? Answer::Ok : Answer::Cancel;
    }
}

void showMessage(const QString &text, QWidget *parent)
{
    message(parent, text, applicationTitle(), Icon::None, Buttons::Ok);
}

bool askYesNo(QWidget *parent, const QString &text, const QString &caption)
{
    return message(parent, text, caption, Icon::Question, Buttons::YesNo) == Answer::Yes;
}

bool askOkCancel(QWidget *parent, const QString &text, const QString &caption)
{
    return message(parent, text, caption, Icon::Question, Buttons::OkCancel) == Answer::Ok;
}

static QString scriptedPath(const QString &caption, const QString &folder, const QString &filter)
{
    // The caption, folder and filter are appended at the same index of their three lists. Queued
    // paths are then taken in order.
    activeScript->fileCaptions << caption;
    activeScript->fileFolders << folder;
    activeScript->fileFilters << filter;
    return activeScript->paths.isEmpty() ? QString() : activeScript->paths.takeFirst();
}

QString qtFileFilter(const QString &filter, bool *labelsOnly)
{
    if (labelsOnly)
        *labelsOnly = false;
    // A filter without "|" is taken as Qt's own form and returned unchanged, with labelsOnly left
    // false.
    if (!filter.contains(QLatin1Char('|')))
        return filter;
    // "label|patterns|label|patterns": each pair becomes "label (patterns)";
    // the dialog hides the added patterns, so the label shows as written.
    const QStringList parts = filter.split(QLatin1Char('|'));
    QStringList filters;
    // Pairs are read two parts at a time, so a trailing label without patterns is dropped.
    // "Data|*.mdb; *.*" gives "Data (*.mdb *)".
    for (int i = 0; i + 1 < parts.size(); i += 2) {
        QStringList patterns;
        for (const QString &p : parts[i + 1].split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
            const QString pattern = p.trimmed();
            patterns << (pattern == QLatin1String("*.*") ? QStringLiteral("*") : pattern);
        }
        filters << parts[i] + QStringLiteral(" (") + patterns.join(QLatin1Char(' ')) + QLatin1Char(')');
    }
    if (labelsOnly)
        *labelsOnly = true;
    // Several pairs are joined by ";;", Qt's separator between filters.
    return filters.join(QStringLiteral(";;"));
}

static QFileDialog::Options optionsFor(const QString &filter, QString *qtFilter)
{
    bool labelsOnly = false;
    *qtFilter = qtFileFilter(filter, &labelsOnly);
    // Patterns are hidden only when they were added here, so the labels show exactly as given.
    return labelsOnly ? QFileDialog::HideNameFilterDetails : QFileDialog::Options();
}

QString openFile(QWidget *parent, const QString &caption, const QString &folder, const QString &filter)
{
    if (activeScript)
        return scriptedPath(caption, folder, filter);
    QString qtFilter;
    const QFileDialog::Options options = optionsFor(filter, &qtFilter);
    return QFileDialog::getOpenFileName(parent, caption, folder, qtFilter, nullptr, options);
}

QString saveFile(QWidget *parent, const QString &caption, const QString &folder, const QString &filter,
                 QString *selectedFilter, const QString &defaultSuffix)
{
    if (activeScript)
        return scriptedPath(caption, folder, filter);
    QString qtFilter;
    const QFileDialog::Options options = optionsFor(filter, &qtFilter);
    if (defaultSuffix.isEmpty())
        return QFileDialog::getSaveFileName(parent, caption, folder, qtFilter, selectedFilter, options);
    // The static function cannot add a suffix before its overwrite question.
    QFileDialog dialog(parent, caption, folder);
    dialog.setOptions(options);
    dialog.setNameFilter(qtFilter);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setDefaultSuffix(defaultSuffix);
    // A chosen filter's own extension wins over the default.
    QObject::connect(&dialog, &QFileDialog::filterSelected, &dialog, [&dialog, defaultSuffix](const QString &f) {
        const QRegularExpressionMatch m = QRegularExpression(QStringLiteral("\\*\\.(\\w+)")).match(f);
        dialog.setDefaultSuffix(m.hasMatch() ? m.captured(1) : defaultSuffix);
    });
    // The caller's previous filter is preselected. It must equal one filter of qtFilter as
    // written.
    if (selectedFilter && !selectedFilter->isEmpty())
        dialog.selectNameFilter(*selectedFilter);
    // On cancel, or with no file chosen, the result is empty and *selectedFilter is left as it
    // was.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return QString();
    if (selectedFilter)
        *selectedFilter = dialog.selectedNameFilter();
    return dialog.selectedFiles().constFirst();
}

QString folder(QWidget *parent, const QString &caption, const QString &start)
{
    if (activeScript)
        return scriptedPath(caption, start, QString());
    return QFileDialog::getExistingDirectory(parent, caption, start);
}

QString printer(QWidget *parent)
{
    if (activeScript)
        return activeScript->printers.isEmpty() ? QString() : activeScript->printers.takeFirst();
    QPrinter chosen;
    QPrintDialog dialog(&chosen, parent);
    dialog.setWindowTitle(QStringLiteral("打印"));
    if (dialog.exec() != QDialog::Accepted)
        return QString();
    return chosen.printerName();
}

} // namespace Dialogs
