#include "platform/dialogs.h"

#include <QtTest>

class TestDialogs : public QObject
{
    Q_OBJECT
private slots:
    void scriptRecordsAndAnswers()
    {
        Dialogs::Script script;
        script.answer(Dialogs::Answer::No);
        QVERIFY(!Dialogs::askYesNo(nullptr, "确定要删除吗？", "提示"));
        QVERIFY(Dialogs::askYesNo(nullptr, "再问一次", "提示"));  // queue empty: Yes
        Dialogs::showMessage("操作成功");
        QCOMPARE(script.shown.size(), 3);
        QCOMPARE(script.shown.at(0).caption, QString("提示"));
        QCOMPARE(script.shown.at(0).icon, Dialogs::Icon::Question);
        QCOMPARE(script.shown.at(0).buttons, Dialogs::Buttons::YesNo);
        QCOMPARE(script.lastText(), QString("操作成功"));
        QCOMPARE(script.lastCaption(), QString("Merovan进销存"));
    }

    void fileDialogsTakeQueuedPaths()
    {
        Dialogs::Script script;
        script.choosePath("/tmp/a.xls");
        QCOMPARE(Dialogs::saveFile(nullptr, "导出为", "/tmp", "*.xls"), QString("/tmp/a.xls"));
        QCOMPARE(Dialogs::openFile(nullptr, "打开", "/tmp", "*.xls"), QString());  // cancelled
        QCOMPARE(script.fileCaptions, QStringList({"导出为", "打开"}));
    }
};

QTEST_MAIN(TestDialogs)
#include "tst_dialogs.moc"
